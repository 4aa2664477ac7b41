// Turning away a connection the server has no room for: it gets a 503
// answer with "Connection: close" and "Retry-After", and is closed. Nothing
// is read from it.
#ifndef ZELVO_SERVER_REFUSAL_H_
#define ZELVO_SERVER_REFUSAL_H_

#include <boost/asio/ip/tcp.hpp>
#include <chrono>

namespace zelvo {

// Asynchronous; the write is given up after timeout.
void RefuseConnection(boost::asio::ip::tcp::socket socket, std::chrono::seconds timeout);

}  // namespace zelvo

#endif  // ZELVO_SERVER_REFUSAL_H_
