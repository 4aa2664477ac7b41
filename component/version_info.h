// The component's version information, carried in the library file as an
// ELF note so that it can be read without loading the library
// (`readelf -n libzelvo_qx.so` shows it too).
//
// The note's owner is kVersionNoteOwner, its type kVersionNoteType; its
// description is a sequence of NUL-terminated "Key=value" entries:
//   FixedFileVersion=1.0.0.0, FixedProductVersion=1.0.0.0,
//   FileVersion=1.00, ProductVersion=1.00, ProductName=zelvo_qx,
//   InternalName=zelvo_qx, OriginalFilename=zelvo_qx.dll, OLESelfRegister=
// (the last one, with no value, marks the library as registering itself).
#ifndef ZELVO_COMPONENT_VERSION_INFO_H_
#define ZELVO_COMPONENT_VERSION_INFO_H_

#include <cstdint>

namespace zelvo {

inline constexpr const char* kVersionNoteOwner = "zelvo_qx";
inline constexpr uint32_t kVersionNoteType = 1;

}  // namespace zelvo

#endif  // ZELVO_COMPONENT_VERSION_INFO_H_
