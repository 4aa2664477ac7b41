// The open connections of a server, counted in all and per client address,
// so that the server can refuse what its limits do not allow and reach every
// connection when it shuts down. Thread-safe.
//
// A connection counts as "sending" while part of a request has arrived and
// the rest has not: a client that sends slowly (or not at all after its
// first bytes) holds such a connection. One address may hold only so many,
// so a single client reconnecting slowly cannot take the server's slots
// from everyone else.
#ifndef ZELVO_SERVER_CONNECTION_SET_H_
#define ZELVO_SERVER_CONNECTION_SET_H_

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "server/limits.h"

namespace zelvo {

class HttpSession;

class ConnectionSet {
 public:
  enum class Admission { kAdmitted, kFull, kStopping };

  // Adds session, coming from address, when the limits leave room for it.
  Admission Add(const std::shared_ptr<HttpSession>& session, const std::string& address,
                const Limits& limits);

  // Called by a session as it is destroyed (after it stopped sending).
  void Remove(const HttpSession* session, const std::string& address);

  // A connection of address starts or stops sending a request.
  void SetSending(const std::string& address, bool sending);

  size_t size() const;

  // From now on Add refuses; every session in the set is asked to finish its
  // request in flight, if any, and close.
  void StopAll();

 private:
  struct AddressCount {
    size_t open = 0;
    size_t sending = 0;
  };

  mutable std::mutex mutex_;
  std::map<const HttpSession*, std::weak_ptr<HttpSession>> sessions_;
  std::unordered_map<std::string, AddressCount> addresses_;
  bool stopping_ = false;
};

}  // namespace zelvo

#endif  // ZELVO_SERVER_CONNECTION_SET_H_
