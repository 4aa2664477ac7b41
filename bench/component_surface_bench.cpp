// What the component surface adds to each page request, without the page's
// own work: the page object made and released with the home page's three
// properties set, once directly from the class table (the floor) and once
// as zelvo-serve does it, through the class factory and the dispatch
// interface by name. AspClassInit itself is left out of both; its dispatch
// call is one more name lookup and invoke.
//   zelvo_bench --benchmark_filter=surface
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "component/abi_value.h"
#include "component/class_table.h"
#include "component/registration.h"
#include "dispatch/page_factory.h"

namespace {

const char* const kProperties[] = {"flashurl1", "flashurl2", "flashurl3"};

void BM_SurfaceDirectObject(benchmark::State& state) {
  const zelvo::PageClass& home = *zelvo::FindClassByName("zelvo_qx.Class6");
  for (auto _ : state) {
    auto page = home.create();
    for (const char* name : kProperties) page->Let(name, zelvo::Variant("movie.asp?id=1"));
    benchmark::DoNotOptimize(page);
  }
}
BENCHMARK(BM_SurfaceDirectObject)->Name("surface/direct-object");

const zelvo::PageFactory& HomeFactory() {
  static const auto factory = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zelvo-surface-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temp folder");
    zelvo::RegisterComponent(pattern);
    auto loaded = zelvo::PageFactory::Load(pattern, "zelvo_qx.Class6");
    std::filesystem::remove_all(pattern);
    return loaded;
  }();
  return *factory;
}

void BM_SurfaceThroughDispatch(benchmark::State& state) {
  const zelvo::PageFactory& factory = HomeFactory();
  const zelvo::Variant value("movie.asp?id=1");
  for (auto _ : state) {
    zelvo::InterfaceRef<zq_dispatch> page = factory.Create();
    for (const char* name : kProperties) {
      int32_t id = -1;
      page->vtbl->id_of_name(page.get(), name, &id);
      zelvo::AbiVariant arg(value);
      page->vtbl->invoke(page.get(), id, ZQ_INVOKE_LET, arg.get(), 1, nullptr, nullptr);
    }
    int32_t init = -1;
    page->vtbl->id_of_name(page.get(), "AspClassInit", &init);
    benchmark::DoNotOptimize(init);
  }
}
BENCHMARK(BM_SurfaceThroughDispatch)->Name("surface/through-dispatch");

}  // namespace
