// The options of the pager's jump menu: one per page, from 1 to the last,
// each naming its page's address, in GBK as the page writes them.
//
// Every page of a listing writes the same options, over a thousand on a
// large catalogue, so those asked for most recently are remembered, shared
// by the whole process and never changed once made: a page takes them
// instead of putting a thousand options together again. They depend on
// nothing but the address and the number of pages. Held as SharedBytes,
// a long menu is sent to each visitor from one sealed file. Thread-safe.
#ifndef ZELVO_LISTING_JUMP_MENU_H_
#define ZELVO_LISTING_JUMP_MENU_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "values/shared_bytes.h"

namespace zelvo {

// The options for pages 1 to `pages` (none for 0 or fewer), each
//   <option value="ADDRESS_START{n}">第{n}页</option>\r\n
// address_start is UTF-8 markup ("class.asp?typeid=%B6%AF&amp;page=").
std::shared_ptr<const SharedBytes> JumpMenuOptions(std::string_view address_start, int64_t pages);

}  // namespace zelvo

#endif  // ZELVO_LISTING_JUMP_MENU_H_
