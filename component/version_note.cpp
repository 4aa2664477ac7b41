// The version note (see version_info.h). Written in assembly so that it is
// a real note section, which the linker puts in the file's note segment.
asm(R"(
  .pushsection .note.zelvo_qx.version, "a", @note
  .balign 4
  .long 2f - 1f
  .long 4f - 3f
  .long 1
1:
  .asciz "zelvo_qx"
2:
  .balign 4
3:
  .asciz "FixedFileVersion=1.0.0.0"
  .asciz "FixedProductVersion=1.0.0.0"
  .asciz "FileVersion=1.00"
  .asciz "ProductVersion=1.00"
  .asciz "ProductName=zelvo_qx"
  .asciz "InternalName=zelvo_qx"
  .asciz "OriginalFilename=zelvo_qx.dll"
  .asciz "OLESelfRegister="
4:
  .balign 4
  .popsection
)");
