// zelvo-serve: serves the site's pages and files over HTTP until SIGINT or
// SIGTERM, then finishes the requests in flight and exits 0. A bad
// configuration is reported on standard error with every error it holds and
// exits kConfigurationErrorExit; an address that cannot be bound exits 1;
// both before anything is served. `--check` only validates the
// configuration and tries the catalogue, like `nginx -t`.
#include <malloc.h>
#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <boost/system/system_error.hpp>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "dispatch/catalogue_probe.h"
#include "dispatch/index_check.h"
#include "dispatch/page_dispatch.h"
#include "host/settings.h"
#include "platform/group_commit.h"
#include "platform/stderr_report.h"
#include "server/access_log.h"
#include "server/cpu_budget.h"
#include "server/http_server.h"
#include "server/limits.h"
#include "server/listen_address.h"
#include "server/live_site.h"

namespace {

// Each connection holds a descriptor; allow as many as the hard limit does.
void RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

// The largest answers (allmovie.asp writes every title: megabytes) are
// built whole in memory. A block of 1 MiB or more is mapped for itself and
// goes back to the system when freed; by default glibc raises that size to
// the largest block freed so far, and from then on keeps such blocks in its
// heaps, up to one answer for every page thread.
//
// Setting that size also fixes the free memory a heap keeps at its end at
// 128 KiB, less than one answer of a listing on a large catalogue (280 KB
// for newmovie.asp on 30,000 movies). Each such answer freed was then given
// back, which stops every thread of the process to drop the pages from its
// address tables, and the next answer faulted them in again, zeroed: a
// heap keeps up to 1 MiB free at its end now.
void GiveLargeBlocksBack() {
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 20);
}

// Each thread that allocates takes a heap of its own, up to eight per CPU,
// and each heap keeps what it is left with at its end (above). With the
// page threads standing by for the pages that write (server/page_threads.h)
// that made some forty heaps, each holding a megabyte and more of free
// memory once the largest answers had passed. No more threads than CPUs run
// at once, so as many heaps as CPUs serve as fast: zelvo-serve stayed 12 MiB
// smaller under allmovie.asp on 30,000 movies.
void OneHeapPerCpu(unsigned cpus) { mallopt(M_ARENA_MAX, static_cast<int>(cpus)); }

std::string Url(const boost::asio::ip::tcp::endpoint& endpoint) {
  std::ostringstream url;
  url << "http://";
  if (endpoint.address().is_v6()) {
    url << "[" << endpoint.address().to_string() << "]";
  } else {
    url << endpoint.address().to_string();
  }
  url << ":" << endpoint.port() << "/";
  return url.str();
}

// --check: 0 when the configuration is sound and the catalogue answers.
int Check(const std::string& config) {
  const zelvo::Settings settings = zelvo::LoadSiteSettings(config);
  zelvo::ParseListenAddress(settings.listen);
  if (!settings.admin_listen.empty()) zelvo::ParseListenAddress(settings.admin_listen);
  std::cerr << "zelvo-serve: the configuration " << settings.file.string() << " is sound\n";
  const zelvo::PageDispatch pages(settings);  // every routed class from the registry
  std::cerr << "zelvo-serve: the page classes are registered and load\n";
  if (const std::string why = zelvo::ProbeCatalogue(settings); !why.empty()) {
    std::cerr << "zelvo-serve: the catalogue does not answer: " << why << "\n";
    return 1;
  }
  std::cerr << "zelvo-serve: the catalogue answers\n";
  for (const std::string& warning : zelvo::MissingIndexWarnings(settings)) zelvo::Report(warning);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Serves the site's pages and files over HTTP.", "zelvo-serve"};
  app.set_version_flag("--version", "zelvo-serve " ZELVO_VERSION);
  std::string config, listen, address;
  bool check = false;
  app.add_option("--config", config, "configuration file (TOML)")->required();
  app.add_option("--listen", listen,
                 "HOST:PORT to listen on instead of [server] listen; port 0 picks a free port");
  app.add_flag("--check", check,
               "only check the configuration and try the catalogue; exit 0 when both are sound");
  CLI11_PARSE(app, argc, argv);
  zelvo::SetReportProgram("zelvo-serve");
  // A log on a pipe whose reader went away, or a connection the client
  // closed while an answer is sent to it from a file, must fail as a write,
  // not end the server.
  std::signal(SIGPIPE, SIG_IGN);

  try {
    if (check) return Check(config);
    const zelvo::Settings settings = zelvo::LoadSiteSettings(config);
    address = listen.empty() ? settings.listen : listen;
    const auto endpoint = zelvo::ParseListenAddress(address);
    const zelvo::Limits limits = zelvo::Limits::From(settings);
    const unsigned cpus = zelvo::UsableCpus();
    const auto [threads, io_threads] = zelvo::CountThreads(
        cpus,
        settings.backend == zelvo::Backend::kOdbc ? zelvo::PageWork::kWaits
                                                  : zelvo::PageWork::kComputes,
        settings.threads, settings.io_threads);

    RaiseDescriptorLimit();
    GiveLargeBlocksBack();
    OneHeapPerCpu(cpus);
    zelvo::AccessLog log(settings.access_log, settings.access_log_json);
    zelvo::LiveSite site(config, settings, log);
    for (const std::string& warning : zelvo::MissingIndexWarnings(settings)) zelvo::Report(warning);
    if (!std::filesystem::is_directory(settings.site_root)) {
      std::cerr << "zelvo-serve: warning: the site root " << settings.site_root
                << " is not a folder; only the pages are served\n";
    }
    zelvo::GroupCommitService commits(
        {.busy_timeout = std::chrono::milliseconds(settings.write_busy_timeout_ms),
         .wal_limit_bytes = settings.wal_limit_bytes});
    std::optional<boost::asio::ip::tcp::endpoint> admin;
    if (!settings.admin_listen.empty()) admin = zelvo::ParseListenAddress(settings.admin_listen);
    zelvo::HttpServer server(site, endpoint, limits, log, threads, io_threads, admin);
    zelvo::Report("listening on " + Url(server.local_endpoint()) + " with " +
                  std::to_string(threads) + " threads");
    if (const auto bound = server.admin_endpoint()) {
      zelvo::Report("admin on " + Url(*bound) + " (/healthz, /metrics)");
    }
    server.Run();
    zelvo::Report("stopped");
    return 0;
  } catch (const zelvo::SettingsError& e) {
    std::cerr << "zelvo-serve: " << e.what() << "\n";
    return zelvo::kConfigurationErrorExit;
  } catch (const boost::system::system_error& e) {
    std::cerr << "zelvo-serve: cannot listen on " << address << ": " << e.code().message()
              << "\n";
  } catch (const std::exception& e) {
    std::cerr << "zelvo-serve: " << e.what() << "\n";
  }
  return 1;
}
