#include "server/connection_set.h"

#include <vector>

#include "server/http_session.h"

namespace zelvo {

bool ConnectionSet::Add(const std::shared_ptr<HttpSession>& session) {
  std::lock_guard lock(mutex_);
  if (stopping_) return false;
  sessions_.emplace(session.get(), session);
  return true;
}

void ConnectionSet::Remove(const HttpSession* session) {
  std::lock_guard lock(mutex_);
  sessions_.erase(session);
}

size_t ConnectionSet::size() const {
  std::lock_guard lock(mutex_);
  return sessions_.size();
}

void ConnectionSet::StopAll() {
  std::vector<std::shared_ptr<HttpSession>> open;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (const auto& [key, weak] : sessions_) {
      if (auto session = weak.lock()) open.push_back(std::move(session));
    }
  }
  for (const auto& session : open) session->Stop();
}

}  // namespace zelvo
