// The configuration reader on any file: it either reads settings whose
// numbers keep to their ranges or refuses the file with a SettingsError
// that names it; nothing else escapes.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "dispatch/page_dispatch.h"
#include "fuzz/fuzz_support.h"
#include "host/settings.h"

using zelvo::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string file = "/tmp/zelvo-settings-fuzz-" + std::to_string(getpid()) + ".toml";
  static const bool removed_at_exit = std::atexit([] { std::remove(file.c_str()); }) == 0;
  (void)removed_at_exit;
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  try {
    const zelvo::Settings s = zelvo::LoadSiteSettings(file);
    Check(s.threads <= 1024 && s.io_threads <= 64, "thread counts in range");
    Check(s.max_connections >= 1 && s.max_header_bytes >= 256 && s.max_header_bytes <= 65535,
          "limits in range");
    Check(s.request_timeout_seconds >= 1 && s.request_timeout_seconds <= 3600, "time-out in range");
  } catch (const zelvo::SettingsError& e) {
    Check(std::string(e.what()).rfind(file, 0) == 0, "the error names the file");
  }
  return 0;
}
