// Hides the catalogue password in a text bound for a log.
//
// The password is hidden where it stands as a value: the value of every
// "pwd=" or "password=" field of a connection string quoted in the text
// (whatever that value is), and the password itself where a message quotes
// it between quotes, braces or brackets. Its letters elsewhere are left
// alone, so a one-letter password or one that is also a word of the
// messages ("learning") never blanks the rest of a line.
#ifndef ZELVO_PLATFORM_PASSWORD_MASK_H_
#define ZELVO_PLATFORM_PASSWORD_MASK_H_

#include <string>
#include <string_view>

namespace zelvo {

inline constexpr std::string_view kPasswordMask = "***";

std::string MaskPassword(std::string_view text, std::string_view password);

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_PASSWORD_MASK_H_
