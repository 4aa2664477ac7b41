// GBK decoding and encoding on any bytes: decoding gives well-formed UTF-8,
// and the percent-encoded form of that text (as links carry it) decodes to
// the same text again.
#include <string>

#include "fuzz/fuzz_support.h"
#include "values/gbk.h"

using zelvo::fuzz::Check;
using zelvo::fuzz::IsUtf8;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string text = zelvo::DecodeGbk(bytes);
  Check(IsUtf8(text), "decoded GBK is UTF-8");
  const std::string again = zelvo::DecodeGbk(zelvo::EncodeGbk(text));
  Check(IsUtf8(again), "decoded again is UTF-8");
  Check(zelvo::PercentDecodeGbk(zelvo::PercentEncodeGbk(text), false) == text,
        "percent-encoding round trip");
  Check(IsUtf8(zelvo::PercentDecodeGbk(bytes, true)), "percent-decoded GBK is UTF-8");
  if (IsUtf8(bytes)) {
    zelvo::EncodeGbk(bytes);
    Check(IsUtf8(zelvo::HtmlEncode(bytes)), "HTML-encoded UTF-8 stays UTF-8");
  }
  return 0;
}
