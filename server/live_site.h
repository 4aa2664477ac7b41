// The site a running server answers with, and the signals that change it:
// SIGHUP re-reads the configuration file and reopens the logs, SIGUSR1 only
// reopens the logs.
//
// A request takes the current site when it starts and keeps it to its end,
// so a reload never disturbs a request in flight or drops a connection; the
// requests after it are answered by the new site. A configuration with an
// error is refused whole: its errors go to the server log (standard error)
// and the running site stays. What is bound at start (the listening
// addresses, the thread counts, the connection limits) stays until the next
// start.
#ifndef ZELVO_SERVER_LIVE_SITE_H_
#define ZELVO_SERVER_LIVE_SITE_H_

#include <filesystem>
#include <memory>
#include <mutex>

#include "host/settings.h"
#include "server/access_log.h"
#include "server/site.h"

namespace zelvo {

class LiveSite {
 public:
  // settings were read from config; log must outlive the LiveSite.
  LiveSite(std::filesystem::path config, Settings settings, AccessLog& log);

  std::shared_ptr<const Site> Current() const;

  // Re-reads the configuration file and reopens the logs; returns whether
  // the new configuration is in force.
  bool Reload();

  // Reopens the access log file (the error log is opened for each line).
  void ReopenLogs();

 private:
  const std::filesystem::path config_;
  AccessLog& log_;
  mutable std::mutex mutex_;
  std::shared_ptr<const Site> site_;
};

}  // namespace zelvo

#endif  // ZELVO_SERVER_LIVE_SITE_H_
