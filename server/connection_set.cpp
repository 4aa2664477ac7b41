/*
 * Keeps a table of sessions and a table of per-address counts in step under one mutex. Add and
 * Remove change both tables, SetSending only the counts, and StopAll bars admission before it
 * gathers the sessions to stop.
 */
#include "server/connection_set.h"

#include <vector>

#include "server/http_session.h"

namespace zelvo {

ConnectionSet::Admission ConnectionSet::Add(const std::shared_ptr<HttpSession>& session,
                                            const std::string& address, const Limits& limits) {
  std::lock_guard lock(mutex_);
  if (stopping_) return Admission::kStopping;
  AddressCount& count = addresses_[address];
  if (sessions_.size() >= limits.max_connections ||
      count.open >= limits.max_connections_per_address ||
      count.sending >= limits.max_sending_per_address) {
    // The lookup above made a zero entry for an unknown address; a refusal must not leave it
    // behind.
    if (count.open == 0) addresses_.erase(address);
    return Admission::kFull;
  }
  ++count.open;
  sessions_.emplace(session.get(), session);
  return Admission::kAdmitted;
}

void ConnectionSet::Remove(const HttpSession* session, const std::string& address) {
  std::lock_guard lock(mutex_);
  // A session that was refused was never entered, so its removal must not lower its address's
  // count.
  if (sessions_.erase(session) == 0) return;
  const auto it = addresses_.find(address);
  if (it != addresses_.end() && --it->second.open == 0) addresses_.erase(it);
}

void ConnectionSet::SetSending(const std::string& address, bool sending) {
  std::lock_guard lock(mutex_);
  const auto it = addresses_.find(address);
  if (it == addresses_.end()) return;
  if (sending) {
    ++it->second.sending;
  } else if (it->second.sending > 0) {
    --it->second.sending;
  }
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
  // Done outside the lock: releasing the last pointer here can destroy a session, whose Remove
  // takes the same mutex.
  for (const auto& session : open) session->Stop();
}

}  // namespace zelvo
