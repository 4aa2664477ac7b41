#include "server/live_site.h"

#include <system_error>

#include "platform/stderr_report.h"

namespace zelvo {

LiveSite::LiveSite(std::filesystem::path config, Settings settings, AccessLog& log)
    : config_(std::move(config)), log_(log), site_(std::make_shared<const Site>(std::move(settings))) {}

std::shared_ptr<const Site> LiveSite::Current() const {
  std::lock_guard lock(mutex_);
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
  try {
    log_.Reopen(settings.access_log, settings.access_log_json);
  } catch (const std::system_error& e) {
    Report(std::string("refused the changed configuration, the running one stays: ") + e.what());
    return false;
  }
  if (settings.listen != running.listen || settings.admin_listen != running.admin_listen ||
      settings.threads != running.threads || settings.io_threads != running.io_threads) {
    Report("the listening addresses and thread counts change at the next start");
  }
  auto site = std::make_shared<const Site>(std::move(settings));
  {
    std::lock_guard lock(mutex_);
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
