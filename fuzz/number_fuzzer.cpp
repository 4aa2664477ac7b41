// The movie and episode id parser and the page-number parser on any text:
// an id that parses writes back as digits that parse to the same id; a page
// number is Empty or a whole number in the 16-bit range.
#include <string>

#include "fuzz/fuzz_support.h"
#include "host/request_integer.h"
#include "listing/page_number.h"

using zelvo::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const zelvo::Variant text(std::string(reinterpret_cast<const char*>(data), size));
  if (const auto id = zelvo::RequestInteger(text)) {
    const std::string digits = zelvo::IntegerDigits(text);
    Check(digits == std::to_string(*id), "the digits of the id");
    Check(zelvo::RequestInteger(zelvo::Variant(digits)) == id, "the digits read back");
  }
  const zelvo::Variant page = zelvo::ReadPageNumber(text);
  if (!page.is_empty()) {
    Check(page.kind() == zelvo::Variant::Kind::kInteger, "a page number is an integer");
    Check(page.integer_value() >= -32768 && page.integer_value() <= 32767, "within 16 bits");
  }
  return 0;
}
