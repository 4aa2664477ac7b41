// Time to answer each page in-process (Site::Handle) on the demo catalogue:
// the page object's whole life, the queries and the GBK conversion.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "schema/catalogue_schema.h"
#include "schema/demo_catalogue.h"
#include "server/site.h"
#include "values/date.h"

namespace {

zelvo::Site& DemoSite() {
  static std::unique_ptr<zelvo::Site> site = [] {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("zelvo-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string db = (dir / "demo.db").string();
    zelvo::CreateCatalogue(db);
    zelvo::FillDemoCatalogue(db, zelvo::Date::Now());
    const auto config = dir / "bench.toml";
    std::ofstream(config) << "[catalogue]\nsqlserver = \"\"\nsqluid = \"\"\nsqlpwd = \"\"\n"
                          << "sqldatabase = \"" << db << "\"\n"
                          << "[site]\nsiteurl = \"http://127.0.0.1/\"\n"
                          << "adscripturl = \"http://127.0.0.1/js_ad/\"\n"
                          << "softsiteurl = \"http://127.0.0.1/soft/\"\n"
                          << "[component]\nlogdir = \"" << dir.string() << "\"\n";
    return std::make_unique<zelvo::Site>(zelvo::LoadSiteSettings(config));
  }();
  return *site;
}

void BM_Page(benchmark::State& state, const char* target) {
  zelvo::Site& site = DemoSite();
  zelvo::HttpRequest request(zelvo::http::verb::get, target, 11);
  request.set(zelvo::http::field::host, "127.0.0.1");
  const zelvo::Peer peer;
  size_t bytes = 0;
  for (auto _ : state) {
    auto response = site.Handle(request, peer);
    bytes = response.body().size();
    benchmark::DoNotOptimize(response);
  }
  state.counters["body_bytes"] = static_cast<double>(bytes);
}

BENCHMARK_CAPTURE(BM_Page, home, "/default.asp");
BENCHMARK_CAPTURE(BM_Page, allmovie, "/allmovie.asp");
BENCHMARK_CAPTURE(BM_Page, class_all, "/class.asp");
BENCHMARK_CAPTURE(BM_Page, class_page3, "/class.asp?typeid=%B6%AF%D7%F7%C6%AC&page=3");
BENCHMARK_CAPTURE(BM_Page, tjmovie, "/tjmovie.asp");
BENCHMARK_CAPTURE(BM_Page, newmovie, "/newmovie.asp?page=2");
BENCHMARK_CAPTURE(BM_Page, movie, "/movie.asp?id=12");
BENCHMARK_CAPTURE(BM_Page, look, "/look.asp?id1=12&id2=20");
BENCHMARK_CAPTURE(BM_Page, search, "/search.asp?keyword=%B0%AE&typeid=%C6%AC%C3%FB");

}  // namespace
