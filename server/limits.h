// What one connection, and one client address, may ask of the server, from
// the [server] settings (whose ranges the settings reader checks).
#ifndef ZELVO_SERVER_LIMITS_H_
#define ZELVO_SERVER_LIMITS_H_

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "host/settings.h"

namespace zelvo {

struct Limits {
  size_t max_connections;              // open connections; more are refused with 503
  size_t max_connections_per_address;  // open connections of one client address
  size_t max_sending_per_address;      // connections of one address still sending a request
  uint32_t max_header_bytes;           // request line and header fields; more is 431
  uint32_t max_target_bytes;           // request target; more is 414
  uint64_t max_body_bytes;             // request body; more is 413
  std::chrono::seconds request_timeout;  // to send one whole request, and to take one answer

  static Limits From(const Settings& settings) {
    return {static_cast<size_t>(settings.max_connections),
            static_cast<size_t>(settings.max_connections_per_address),
            static_cast<size_t>(settings.max_sending_per_address),
            static_cast<uint32_t>(settings.max_header_bytes),
            static_cast<uint32_t>(settings.max_target_bytes),
            static_cast<uint64_t>(settings.max_body_bytes),
            std::chrono::seconds(settings.request_timeout_seconds)};
  }
};

}  // namespace zelvo

#endif  // ZELVO_SERVER_LIMITS_H_
