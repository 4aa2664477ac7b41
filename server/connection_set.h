// The open connections of a server, so that the server can refuse more than
// its limit and reach every one of them when it shuts down. Thread-safe.
#ifndef ZELVO_SERVER_CONNECTION_SET_H_
#define ZELVO_SERVER_CONNECTION_SET_H_

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>

namespace zelvo {

class HttpSession;

class ConnectionSet {
 public:
  // Adds session and returns true, unless StopAll was called already.
  bool Add(const std::shared_ptr<HttpSession>& session);

  // Called by a session as it is destroyed.
  void Remove(const HttpSession* session);

  size_t size() const;

  // From now on Add refuses; every session in the set is asked to finish its
  // request in flight, if any, and close.
  void StopAll();

 private:
  mutable std::mutex mutex_;
  std::map<const HttpSession*, std::weak_ptr<HttpSession>> sessions_;
  bool stopping_ = false;
};

}  // namespace zelvo

#endif  // ZELVO_SERVER_CONNECTION_SET_H_
