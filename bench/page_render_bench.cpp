// Time to answer each of the eight pages in-process (Site::Handle: the page
// object's whole life, its queries and the GBK conversion of the answer) on
// benchmark catalogues of several sizes. Each catalogue is made once per run,
// when the first benchmark of its size starts, into a temp folder by
// bench/make-bench-catalogue: the generator's rows in zelvo's own schema, and
// the addresses the HTTP benchmark (bench/run) asks for on it. The pages'
// catalogue writes are committed by the writer thread, as in zelvo-serve.
//
//   build/bin/zelvo_bench                          3,000 and 30,000 movies
//   ZELVO_BENCH_SIZES="3000" build/bin/zelvo_bench --benchmark_filter=class
//   ZELVO_BENCH_THREADS="1 8"                      also on 8 threads at once
//   ZELVO_BENCH_ITERATIONS=50                      exactly 50 pages each
//   bench/count-instructions                       instructions per page (callgrind)
#include <benchmark/benchmark.h>
#include <unistd.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define RUNNING_ON_VALGRIND 0
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "component/registration.h"
#include "platform/group_commit.h"
#include "server/site.h"

namespace {

namespace fs = std::filesystem;

const char* const kPages[] = {"default", "allmovie", "class", "tjmovie",
                              "newmovie", "movie",    "look",  "search"};

// A catalogue of one size with the site that answers from it.
struct Catalogue {
  std::unique_ptr<zelvo::Site> site;
  std::map<std::string, std::string> targets;  // page name -> "/page.asp?query"
};

const fs::path& TempFolder() {
  static const fs::path folder = [] {
    std::string pattern = (fs::temp_directory_path() / "zelvo-bench.XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temp folder");
    return fs::path(pattern);
  }();
  return folder;
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

Catalogue MakeCatalogue(int movies) {
  const fs::path dir = TempFolder() / std::to_string(movies);
  const std::string command = "python3 " + Quoted(fs::path(ZELVO_SOURCE_DIR) / "bench" /
                                                   "make-bench-catalogue") +
                              " --movies " + std::to_string(movies) + " --catalogue-tool " +
                              Quoted(fs::path(ZELVO_BIN_DIR) / "zelvo-catalogue") + " " +
                              Quoted(dir);
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);

  Catalogue catalogue;
  std::ifstream lines(dir / "targets.txt");
  std::string page, target;
  while (std::getline(lines, page, '\t') && std::getline(lines, target)) {
    catalogue.targets[page] = target;
  }
  const fs::path config = dir / "bench.toml";
  std::ofstream(config) << "[catalogue]\nsqlserver = \"\"\nsqluid = \"\"\nsqlpwd = \"\"\n"
                        << "sqldatabase = \"" << (dir / "zelvo.db").string() << "\"\n"
                        << "[site]\nsiteurl = \"http://127.0.0.1/\"\n"
                        << "adscripturl = \"http://127.0.0.1/js_ad/\"\n"
                        << "softsiteurl = \"http://127.0.0.1/soft/\"\n"
                        << "[component]\nlogdir = \"" << dir.string() << "\"\n"
                        << "registry = \"" << (dir / "registry").string() << "\"\n";
  zelvo::RegisterComponent(dir / "registry");
  catalogue.site = std::make_unique<zelvo::Site>(zelvo::LoadSiteSettings(config));
  return catalogue;
}

// Made once, by the first of a benchmark's threads that asks.
Catalogue& CatalogueOf(int movies) {
  static std::mutex mutex;
  static std::map<int, Catalogue> made;
  std::lock_guard<std::mutex> lock(mutex);
  auto found = made.find(movies);
  if (found == made.end()) found = made.emplace(movies, MakeCatalogue(movies)).first;
  return found->second;
}

void BM_Page(benchmark::State& state, const std::string& name, const std::string& page,
             int movies) {
  Catalogue& catalogue = CatalogueOf(movies);
  const std::string& target = catalogue.targets.at(page);
  zelvo::HttpRequest request(zelvo::http::verb::get, target, 11);
  request.set(zelvo::http::field::host, "127.0.0.1");
  const zelvo::Peer peer;
  size_t bytes = 0;
  // Under callgrind the instructions of the measured pages alone are
  // written out, named after the benchmark: the page's statements are
  // prepared by one page before.
  const bool counting = RUNNING_ON_VALGRIND;
  if (counting) {
    catalogue.site->Handle(request, peer);
    CALLGRIND_ZERO_STATS;
  }
  for (auto _ : state) {
    auto response = catalogue.site->Handle(request, peer);
    bytes = response.body().size();
    benchmark::DoNotOptimize(response);
  }
  if (counting) CALLGRIND_DUMP_STATS_AT(name.c_str());
  state.SetItemsProcessed(state.iterations());  // pages/s, over all threads
  state.SetLabel(target);
  state.counters["body_bytes"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgThreads);
}

// The numbers an environment variable lists, or those of fallback.
std::vector<int> NumbersOf(const char* variable, const char* fallback) {
  const char* given = std::getenv(variable);
  std::istringstream words(given && *given ? given : fallback);
  std::vector<int> numbers;
  for (int number; words >> number;) numbers.push_back(number);
  return numbers;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<int> iterations = NumbersOf("ZELVO_BENCH_ITERATIONS", "0");
  for (int movies : NumbersOf("ZELVO_BENCH_SIZES", "3000 30000")) {
    for (const char* page : kPages) {
      const std::string name = "page/" + std::string(page) + ".asp/" + std::to_string(movies);
      auto* benchmark = benchmark::RegisterBenchmark(
          name.c_str(), [name, page = std::string(page), movies](benchmark::State& state) {
            BM_Page(state, name, page, movies);
          });
      benchmark->Unit(benchmark::kMillisecond)->UseRealTime();
      for (int threads : NumbersOf("ZELVO_BENCH_THREADS", "1")) benchmark->Threads(threads);
      if (!iterations.empty() && iterations[0] > 0) benchmark->Iterations(iterations[0]);
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  int status = 0;
  try {
    // As in zelvo-serve: the pages' writes go to the catalogue's writer,
    // and what a page remembers of its reads holds across others' commits.
    const zelvo::GroupCommitService commits({});
    benchmark::RunSpecifiedBenchmarks();
  } catch (const std::exception& e) {
    std::cerr << "zelvo_bench: " << e.what() << "\n";
    status = 1;
  }
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(TempFolder(), ignored);
  return status;
}
