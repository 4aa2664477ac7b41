// The address the server listens on, as the configuration and the command
// line spell it: "HOST:PORT" with a numeric IPv4 host, or "[IPv6]:PORT".
// Port 0 asks the system for a free port.
#ifndef ZELVO_SERVER_LISTEN_ADDRESS_H_
#define ZELVO_SERVER_LISTEN_ADDRESS_H_

#include <boost/asio/ip/tcp.hpp>
#include <stdexcept>
#include <string_view>

namespace zelvo {

// Throws std::invalid_argument naming the text when it is not such an address.
boost::asio::ip::tcp::endpoint ParseListenAddress(std::string_view text);

}  // namespace zelvo

#endif  // ZELVO_SERVER_LISTEN_ADDRESS_H_
