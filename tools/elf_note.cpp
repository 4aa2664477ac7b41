/*
 * Looks up one note in an ELF file by reading its bytes, without running any code from it.
 * ReadElfNote checks the header, walks the program headers to the PT_NOTE segments and steps
 * through their notes until owner and type match. At copies each structure out of the file's
 * bytes.
 */
#include "tools/elf_note.h"

#include <elf.h>

#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace zelvo {
namespace {

template <class T>
T At(const std::string& bytes, uint64_t offset, const std::filesystem::path& file) {
  // Subtracting after the first test avoids an overflow in offset plus size. With 100 bytes, a
  // 4-byte value at 96 fits and an 8-byte one throws.
  if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) {
    throw ElfError(file.string() + ": truncated ELF file");
  }
  T value;
  // Copied because the offset may not be aligned for T.
  std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

// Rounds up to a multiple: 5 with alignment 4 gives 8, and 8 stays 8.
uint64_t Aligned(uint64_t n, uint64_t alignment) { return (n + alignment - 1) / alignment * alignment; }

}  // namespace

std::optional<std::string> ReadElfNote(const std::filesystem::path& file, std::string_view owner,
                                       uint32_t type) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ElfError("cannot read " + file.string());
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

  const auto header = At<Elf64_Ehdr>(bytes, 0, file);
  // Structures are copied without swapping bytes, so the file must have this machine's byte order.
  constexpr unsigned char kOwnOrder =
      std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_ident[EI_DATA] != kOwnOrder) {
    throw ElfError(file.string() + " is not a 64-bit ELF file of this machine");
  }
  for (uint16_t i = 0; i < header.e_phnum; ++i) {
    const auto segment =
        At<Elf64_Phdr>(bytes, header.e_phoff + uint64_t{i} * header.e_phentsize, file);
    if (segment.p_type != PT_NOTE) continue;
    const uint64_t alignment = segment.p_align == 8 ? 8 : 4;
    for (uint64_t at = segment.p_offset; at + sizeof(Elf64_Nhdr) <= segment.p_offset + segment.p_filesz;) {
      const auto note = At<Elf64_Nhdr>(bytes, at, file);
      const uint64_t name_at = at + sizeof(Elf64_Nhdr);
      const uint64_t desc_at = name_at + Aligned(note.n_namesz, alignment);
      if (desc_at + note.n_descsz > bytes.size()) throw ElfError(file.string() + ": bad note");
      // The owner's name is stored with its terminating NUL.
      const std::string_view name(bytes.data() + name_at, note.n_namesz ? note.n_namesz - 1 : 0);
      if (note.n_type == type && name == owner) return bytes.substr(desc_at, note.n_descsz);
      at = desc_at + Aligned(note.n_descsz, alignment);
    }
  }
  return std::nullopt;
}

}  // namespace zelvo
