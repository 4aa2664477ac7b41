/*
 * Splits the text at its last colon, checks the port and lets Asio read the host, which must be a
 * numeric address: a name such as localhost is refused, not looked up.
 */
#include "server/listen_address.h"

#include <charconv>
#include <string>

namespace zelvo {

boost::asio::ip::tcp::endpoint ParseListenAddress(std::string_view text) {
  const auto fail = [&]() -> boost::asio::ip::tcp::endpoint {
    throw std::invalid_argument("bad listen address \"" + std::string(text) +
                                "\": expected HOST:PORT, e.g. 127.0.0.1:8080");
  };
  // The last colon is the one before the port: "[::1]:8080" splits into "[::1]" and "8080".
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return fail();
  std::string_view host = text.substr(0, colon);
  const std::string_view port_text = text.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string_view::npos) {
    return fail();  // an IPv6 host must be bracketed
  }
  unsigned port = 0;
  const auto [end, error] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
  // from_chars stops at the first non-digit without an error, so end is checked too: "80x" is
  // refused, as is 70000.
  if (port_text.empty() || error != std::errc() || end != port_text.data() + port_text.size() ||
      port > 65535) {
    return fail();
  }
  boost::system::error_code bad;
  const auto address = boost::asio::ip::make_address(std::string(host), bad);
  if (bad) return fail();
  return {address, static_cast<unsigned short>(port)};
}

}  // namespace zelvo
