#include "listing/jump_menu.h"

#include <charconv>
#include <deque>
#include <iterator>
#include <map>
#include <mutex>
#include <utility>

#include "values/gbk.h"

namespace zelvo {
namespace {

// How many menus, and how many bytes of them, are remembered: a listing of
// each category and the listing of every movie, each at its number of
// pages, fit many times over (a thousand pages make about 80 KB).
constexpr size_t kRememberedMenus = 64;
constexpr size_t kRememberedBytes = size_t{4} << 20;

using Key = std::pair<std::string, int64_t>;

struct Remembered {
  std::mutex mutex;
  std::map<Key, std::shared_ptr<const SharedBytes>> menus;
  std::deque<Key> order;  // oldest first
  size_t bytes = 0;
};

Remembered& Menus() {
  static Remembered remembered;
  return remembered;
}

std::string MakeOptions(std::string_view address_start, int64_t pages) {
  // The options are ASCII but for two characters each, so they are put
  // together in GBK from the start.
  static const std::string kNumberStart = EncodeGbk(R"(">第)");
  static const std::string kNumberEnd = EncodeGbk("页</option>\r\n");
  const std::string option_start = EncodeGbk(R"(<option value=")" + std::string(address_start));
  std::string options;
  for (int64_t n = 1; n <= pages; ++n) {
    char digits[20];
    const std::string_view number(digits, std::to_chars(digits, std::end(digits), n).ptr - digits);
    options.append(option_start).append(number).append(kNumberStart);
    options.append(number).append(kNumberEnd);
  }
  return options;
}

}  // namespace

std::shared_ptr<const SharedBytes> JumpMenuOptions(std::string_view address_start, int64_t pages) {
  Remembered& remembered = Menus();
  Key key(address_start, pages);
  {
    std::lock_guard lock(remembered.mutex);
    if (const auto it = remembered.menus.find(key); it != remembered.menus.end()) return it->second;
  }
  auto options = std::make_shared<const SharedBytes>(MakeOptions(address_start, pages));
  std::lock_guard lock(remembered.mutex);
  if (options->size() > kRememberedBytes || remembered.menus.count(key)) return options;
  while (remembered.menus.size() >= kRememberedMenus ||
         remembered.bytes + options->size() > kRememberedBytes) {
    const auto oldest = remembered.menus.find(remembered.order.front());
    remembered.bytes -= oldest->second->size();
    remembered.menus.erase(oldest);
    remembered.order.pop_front();
  }
  remembered.bytes += options->size();
  remembered.menus.emplace(key, options);
  remembered.order.push_back(std::move(key));
  return options;
}

}  // namespace zelvo
