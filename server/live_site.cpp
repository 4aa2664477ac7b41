/*
 * Holds the current site behind a mutex and replaces it whole on a reload. Reload reads the
 * settings, builds a new Site from them, reopens the log and only then swaps the pointer, so each
 * failure it catches returns with the old site in place.
 */
#include "server/live_site.h"

#include <system_error>

#include "platform/stderr_report.h"

namespace zelvo {

LiveSite::LiveSite(std::filesystem::path config, Settings settings, AccessLog& log)
    : config_(std::move(config)), log_(log), site_(std::make_shared<const Site>(std::move(settings))) {}

std::shared_ptr<const Site> LiveSite::Current() const {
  std::lock_guard lock(mutex_);
  // The lock covers only the copy of the pointer; that copy keeps a replaced site alive until its
  // last user lets go.
  return site_;
}

bool LiveSite::Reload() {
  Settings settings;
  try {
    settings = LoadSiteSettings(config_);
  } catch (const SettingsError& e) {
    Report(std::string("refused the changed configuration, the running one stays:\n") + e.what());
    return false;
  }
  const std::shared_ptr<const Site> current = Current();
  const Settings& running = current->settings();
  // Compared here because settings is moved into the new Site further down.
  const bool bound_at_start =
      settings.listen != running.listen || settings.admin_listen != running.admin_listen ||
      settings.threads != running.threads || settings.io_threads != running.io_threads;
  // The new site first (its pages loaded from the registry), then the log:
  // whatever fails leaves the running site and its log as they were.
  std::shared_ptr<const Site> site;
  try {
    // Copied out before the move, since the log is reopened only once the new site has been made.
    const std::filesystem::path access_log = settings.access_log;
    const bool access_log_json = settings.access_log_json;
    site = std::make_shared<const Site>(std::move(settings));
    log_.Reopen(access_log, access_log_json);
  } catch (const std::exception& e) {
    if (site) ApplyComponentSettings(running);  // the new site was made, the log was not
    Report(std::string("refused the changed configuration, the running one stays: ") + e.what());
    return false;
  }
  if (bound_at_start) Report("the listening addresses and thread counts change at the next start");
  {
    std::lock_guard lock(mutex_);
    // current still holds the old site, so the swap does not destroy it while the mutex is held.
    site_ = std::move(site);
  }
  Report("reloaded the configuration " + config_.string());
  return true;
}

void LiveSite::ReopenLogs() {
  const std::shared_ptr<const Site> current = Current();
  const Settings& settings = current->settings();
  try {
    log_.Reopen(settings.access_log, settings.access_log_json);
    Report("reopened the logs");
  } catch (const std::system_error& e) {
    Report(std::string("kept the access log as it was: ") + e.what());
  }
}

}  // namespace zelvo
