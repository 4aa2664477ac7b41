// Request values that name a movie or an episode by number.
//
// Such a value reaches SQL text only as an integer: an optional sign and
// decimal digits, blanks (spaces, tabs) around them ignored, within the
// 32-bit signed range. Anything else (Empty, "", letters, a fraction, an
// exponent, a number out of range) is not one.
#ifndef ZELVO_HOST_REQUEST_INTEGER_H_
#define ZELVO_HOST_REQUEST_INTEGER_H_

#include <cstdint>
#include <optional>
#include <string>

#include "values/variant.h"

namespace zelvo {

// The integer value holds; nullopt when it is not one.
std::optional<int32_t> RequestInteger(const Variant& value);

// The integer written in decimal, without blanks, plus sign or leading zeros.
// Throws Failure 13 (type mismatch) when value is not an integer.
std::string IntegerDigits(const Variant& value);

}  // namespace zelvo

#endif  // ZELVO_HOST_REQUEST_INTEGER_H_
