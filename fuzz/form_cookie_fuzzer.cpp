// The URL-encoded form and Cookie header decoders on any bytes: every name
// and value they give is well-formed UTF-8.
#include <string_view>

#include "dispatch/request_binding.h"
#include "fuzz/fuzz_support.h"

using zelvo::fuzz::Check;
using zelvo::fuzz::IsUtf8;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const auto& pairs : {zelvo::ParseUrlEncoded(text), zelvo::ParseCookieHeader(text)}) {
    for (const auto& [name, value] : pairs) {
      Check(IsUtf8(name), "a decoded name is UTF-8");
      Check(IsUtf8(value), "a decoded value is UTF-8");
    }
  }
  return 0;
}
