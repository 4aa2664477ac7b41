// Notes of an ELF file, read from the file without loading it.
#ifndef ZELVO_TOOLS_ELF_NOTE_H_
#define ZELVO_TOOLS_ELF_NOTE_H_

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zelvo {

class ElfError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The description of the first note of owner and type in the file's note
// segments; nullopt when it has none. Throws ElfError when the file cannot
// be read or is not a 64-bit ELF file of this machine's byte order.
std::optional<std::string> ReadElfNote(const std::filesystem::path& file, std::string_view owner,
                                       uint32_t type);

}  // namespace zelvo

#endif  // ZELVO_TOOLS_ELF_NOTE_H_
