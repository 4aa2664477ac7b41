// collect: fills the catalogue from the collection interfaces of video
// resource sites, page by page of their detail lists
// (GET URL?ac=detail&pg=N[&h=HOURS]).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <regex>
#include <stdexcept>
#include <thread>

#include "dispatch/page_dispatch.h"
#include "tools/catalogue/catalogue_location.h"
#include "tools/catalogue/category_map.h"
#include "tools/catalogue/collect_item.h"
#include "tools/catalogue/collect_progress.h"
#include "tools/catalogue/collect_store.h"
#include "tools/catalogue/commands.h"
#include "tools/catalogue/http_fetch.h"
#include "tools/catalogue/poster_folder.h"

namespace zelvo {

namespace {

struct Source {
  std::string name;
  std::string url;
};

// The command line writes straight into these members, so the initial values are the defaults that
// --help shows. The times are held in seconds here and reach fetch as milliseconds in RunCollect.
struct CollectOptions {
  CatalogueLocation catalogue;
  std::vector<std::string> sources;  // NAME=URL
  int hours = 0;
  std::string type_map;
  std::string play_from;
  std::string posters;
  bool dry_run = false;
  bool resume = false;
  double delay_seconds = 1;
  double timeout_seconds = 30;
  double retry_pause_seconds = 2;
  FetchOptions fetch;
};

std::chrono::milliseconds Milliseconds(double seconds) {
  // The cast cuts off fractions of a millisecond: 0.5 gives 500, and 0.0004 gives 0.
  return std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
}

// Splits at the first '=', so the address may contain more of them: "a=b?x=1" gives the name "a"
// and the address "b?x=1". Without any '=' both parts stay empty and the test below rejects the
// text.
Source ParseSource(const std::string& text) {
  static const std::regex kName("[A-Za-z0-9_.-]{1,64}");
  const size_t equals = text.find('=');
  Source source;
  if (equals != std::string::npos) {
    source.name = text.substr(0, equals);
    source.url = text.substr(equals + 1);
  }
  if (!std::regex_match(source.name, kName) || source.url.empty()) {
    throw std::runtime_error("--source " + text +
                             ": give NAME=URL, NAME of letters, digits, '.', '_' or '-'");
  }
  return source;
}

// Empty pieces are dropped, so "a,,b" gives a and b, and an empty text gives an empty list. Spaces
// are kept as part of a name.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= text.size()) {
    // min turns "no further comma" into the end of the text, so the last piece is handled like the
    // others; start then becomes size + 1 and ends the loop.
    const size_t comma = std::min(text.find(',', start), text.size());
    if (comma > start) names.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return names;
}

// action: "detail" for the items with everything, "list" for the short
// list that always carries the category list.
std::string PageAddress(const Source& source, const char* action, int page, int hours) {
  std::string url = source.url;
  // An address that already has a query is extended with '&', so its own parameters are kept.
  url += url.find('?') == std::string::npos ? '?' : '&';
  url += std::string("ac=") + action + "&pg=" + std::to_string(page);
  if (hours > 0) url += "&h=" + std::to_string(hours);
  return url;
}

// A number the interface may send as a number or as text.
int JsonInteger(const nlohmann::json& page, const char* key, int otherwise) {
  const std::string text = JsonText(page, key);
  try {
    size_t used = 0;
    const long value = std::stol(text, &used);
    // used must reach the end of the text, so "12" is taken while "12a" gives otherwise, as do
    // negative numbers and those above 1000000. stol reports both no digits and overflow with
    // exceptions derived from logic_error.
    if (used == text.size() && value >= 0 && value <= 1000000) return static_cast<int>(value);
  } catch (const std::logic_error&) {
  }
  return otherwise;
}

// One page of the interface, parsed; throws std::runtime_error saying what
// is wrong with it.
nlohmann::json FetchPage(const Source& source, const char* action, int page,
                         const CollectOptions& options) {
  const std::string address = PageAddress(source, action, page, options.hours);
  nlohmann::json json;
  try {
    json = nlohmann::json::parse(FetchText(address, options.fetch));
  } catch (const nlohmann::json::parse_error& e) {
    throw std::runtime_error("GET " + address + ": the answer is not valid JSON (" + e.what() +
                             ")");
  }
  // The checks build on each other: the key lookups below need an object, and CollectSource reads
  // "list" from a const value, where nlohmann's operator[] requires the key to exist.
  if (!json.is_object())
    throw std::runtime_error("GET " + address + ": the answer is not a JSON object");
  if (JsonText(json, "code") != "1") {
    throw std::runtime_error(
        "GET " + address + ": the source answered code " +
        (JsonText(json, "code").empty() ? "(none)" : JsonText(json, "code")) +
        (JsonText(json, "msg").empty() ? "" : " (" + JsonText(json, "msg") + ")"));
  }
  if (!json.contains("list") || !json["list"].is_array()) {
    throw std::runtime_error("GET " + address + ": the answer has no \"list\" of items");
  }
  return json;
}

// A page without a "class" array gives an empty map, which CollectSource takes as a sign to keep
// the names it already has.
std::map<std::string, std::string> CategoryNames(const nlohmann::json& page) {
  std::map<std::string, std::string> names;
  if (const auto it = page.find("class"); it != page.end() && it->is_array()) {
    for (const auto& entry : *it) {
      if (entry.is_object()) names[JsonText(entry, "type_id")] = JsonText(entry, "type_name");
    }
  }
  return names;
}

// Whether an item names its category by type_id alone.
bool NeedsCategoryNames(const nlohmann::json& items) {
  return std::any_of(items.begin(), items.end(), [](const nlohmann::json& item) {
    return item.is_object() && JsonText(item, "type_name").empty() &&
           !JsonText(item, "type_id").empty();
  });
}

// An item that will be written: its movie, its category in the catalogue
// and the path of its poster in the site, when one is kept.
struct Accepted {
  CollectedMovie movie;
  std::string category;
  // nullopt means that posters are not being kept in this run; an empty string means that they
  // are, but this movie has none.
  std::optional<std::string> domurl;
};

// The items of a page the catalogue takes; the others counted and named.
std::vector<Accepted> Accept(const Source& source, const nlohmann::json& items,
                             const ItemContext& context, const CategoryMap& categories,
                             CollectProgress& progress, CollectCounts& counts) {
  std::vector<Accepted> accepted;
  for (const auto& item : items) {
    // Counted before anything can turn the item away, so bad and unmapped items are part of the
    // total.
    ++counts.items;
    ItemReading reading = ReadItem(item, context);
    if (!reading.movie) {
      ++counts.bad;
      progress.Skipped(source.name, reading.vod_id, reading.problem);
      continue;
    }
    auto category = categories.Find(source.name, reading.movie->category);
    if (!category) {
      // Counted by category name instead of noted item by item, so a large unmapped category does
      // not flood the messages.
      ++counts.unmapped[reading.movie->category];
      continue;
    }
    // The movie is moved out of reading here, so the category lookup above has to come first.
    accepted.push_back({std::move(*reading.movie), std::move(*category), std::nullopt});
  }
  return accepted;
}

// Fetches the posters before the page's transaction, which they would
// otherwise hold open. A poster that cannot be kept leaves the movie
// without one.
void KeepPosters(const Source& source, PosterFolder& posters, std::vector<Accepted>& accepted,
                 CollectProgress& progress) {
  for (Accepted& item : accepted) {
    // Set before the attempt, so that a missing address and a failed download both leave the empty
    // path and not nullopt.
    item.domurl = "";
    if (item.movie.poster_url.empty()) continue;
    try {
      item.domurl = posters.Keep(source.name, item.movie.vod_id, item.movie.poster_url);
    } catch (const std::exception& e) {
      progress.Note(source.name + " vod_id " + item.movie.vod_id + " poster not kept: " + e.what());
    }
  }
}

// Collects every page of one source; throws when the source fails, after
// the pages written so far.
void CollectSource(const Source& source, const CollectOptions& options, CollectStore& store,
                   const CategoryMap& categories, PosterFolder* posters, CollectProgress& progress,
                   CollectCounts& counts) {
  int page = 1;
  if (options.resume) {
    if (const auto written = store.ResumePage(source.name)) {
      // ResumePage gives the last page written, so 7 there means starting at 8. Without a record
      // the source starts at page 1.
      page = *written + 1;
      progress.Note(source.name + ": resuming at page " + std::to_string(page));
    }
  }
  // Lives across the pages on purpose: category names learned from one page serve later pages that
  // do not carry them.
  ItemContext context;
  context.play_from = SplitList(options.play_from);
  for (bool first = true;; first = false, ++page) {
    // The pause comes before a further page, so there is none ahead of the first request or after
    // the last page.
    if (!first) std::this_thread::sleep_for(Milliseconds(options.delay_seconds));
    const nlohmann::json json = FetchPage(source, "detail", page, options);
    const nlohmann::json& items = json["list"];
    // Without a usable pagecount the current page stands in for it, which makes last true below:
    // the source is then read for this one page.
    const int pagecount = JsonInteger(json, "pagecount", page);
    if (auto names = CategoryNames(json); !names.empty()) context.category_names = std::move(names);
    // The extra request is made just when an item gives a type_id with no name and no names are
    // known so far.
    if (context.category_names.empty() && NeedsCategoryNames(items)) {
      context.category_names = CategoryNames(FetchPage(source, "list", 1, options));
    }
    // An empty page ends the source even if pagecount promises more. The test is >=, so resuming
    // at page 8 of 7 also stops after one request.
    const bool last = page >= pagecount || items.empty();

    // Kept apart from the source's totals, so that a page which fails half way adds nothing to
    // them.
    CollectCounts page_counts;
    page_counts.pages = 1;
    std::vector<Accepted> accepted =
        Accept(source, items, context, categories, progress, page_counts);
    if (posters) KeepPosters(source, *posters, accepted, progress);
    // All requests for this page are done by now, so no network wait falls between BeginPage and
    // EndPage.
    store.BeginPage(source.name);
    for (const Accepted& item : accepted) {
      switch (store.Write(source.name, item.movie, item.category, item.domurl)) {
        case CollectStore::Outcome::kNew:
          ++page_counts.added;
          break;
        case CollectStore::Outcome::kUpdated:
          ++page_counts.updated;
          break;
        case CollectStore::Outcome::kRemoved:
          ++page_counts.removed;
          break;
      }
    }
    store.EndPage(source.name, page, last);

    // Counted only once the page is written.
    counts.Add(page_counts);
    // max keeps the total shown from falling below the current page when the source reports a
    // smaller pagecount.
    progress.Page(source.name, page, std::max(pagecount, page), counts);
    if (last) return;
  }
}

void RunCollect(CollectOptions& options) {
  std::vector<Source> sources;
  // Parsing comes first, so a malformed --source stops the run before the catalogue is opened or
  // anything is fetched.
  for (const std::string& text : options.sources) sources.push_back(ParseSource(text));
  options.fetch.timeout = Milliseconds(options.timeout_seconds);
  options.fetch.retry_pause = Milliseconds(options.retry_pause_seconds);

  std::unique_ptr<PosterFolder> posters;
  // In a dry run the pointer stays null, CollectSource skips the posters, and --config is not
  // demanded for them.
  if (!options.posters.empty() && !options.dry_run) {
    if (options.catalogue.config.empty()) {
      throw std::runtime_error("--posters needs --config, whose [site] root the posters go under");
    }
    posters = std::make_unique<PosterFolder>(LoadSiteSettings(options.catalogue.config).site_root,
                                             options.posters, options.fetch);
  }

  // Declared before store, which works on this handle, so that the handle is destroyed after it.
  const std::unique_ptr<DatabaseHandle> db = options.catalogue.Open();
  CollectStore store(*db, options.dry_run);
  // The category names are copied into the map here, once for the run, and serve all the sources.
  const CategoryMap categories(store.Categories(), options.type_map);
  CollectProgress progress(std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1, options.dry_run);

  std::vector<std::string> failed;
  for (const Source& source : sources) {
    CollectCounts counts;
    try {
      CollectSource(source, options, store, categories, posters.get(), progress, counts);
    } catch (const std::exception& e) {
      // A failing source is noted and remembered, and the next one still gets its turn. Its
      // summary is printed too, with the pages written before the failure.
      progress.Note(source.name + ": " + e.what());
      failed.push_back(source.name);
    }
    progress.Summary(source.name, counts);
  }
  // Thrown after the loop, so the command reports failure if even one source stopped early,
  // without holding up the others.
  if (!failed.empty()) {
    std::string names;
    for (const std::string& name : failed) names += (names.empty() ? "" : ", ") + name;
    throw std::runtime_error("collect: stopped early for " + names +
                             "; the pages written are kept, and --resume goes on from there");
  }
}

}  // namespace

void AddCollectCommand(CLI::App& app) {
  // Shared with the callback, because CLI11 writes into these members during parsing, after this
  // function has returned.
  auto options = std::make_shared<CollectOptions>();
  CLI::App* collect = app.add_subcommand(
      "collect", "Fill the catalogue from the collection interfaces of video resource sites");
  collect->footer(
      "Each source is read page by page (URL?ac=detail&pg=N); each page is written in one\n"
      "transaction. A movie collected again is updated in place: its episodes are replaced,\n"
      "while hits, canlook, best and the other values an operator sets are kept.");
  options->catalogue.AddTo(*collect);
  collect
      ->add_option("--source", options->sources,
                   "A source as NAME=URL of its interface; repeatable")
      ->required();
  // The range starts at 1, so 0 remains the mark for an option not given, and PageAddress then
  // leaves out the h parameter.
  collect->add_option("--hours", options->hours, "Only what changed in the last HOURS hours")
      ->check(CLI::Range(1, 100000));
  collect->add_option("--type-map", options->type_map, "TOML file mapping the sources' categories")
      ->check(CLI::ExistingFile);
  collect->add_option("--play-from", options->play_from,
                      "Play sources to take episodes from, by preference (comma-separated); "
                      "default: each item's first");
  collect->add_option("--posters", options->posters,
                      "Keep the posters in this folder under the site root (needs --config); "
                      "without it collect leaves domurl alone");
  collect->add_flag("--dry-run", options->dry_run, "Read and check everything, write nothing");
  collect->add_flag("--resume", options->resume,
                    "Go on after the last page an unfinished run wrote");
  collect->add_option("--delay", options->delay_seconds, "Seconds to wait between pages")
      ->capture_default_str()
      ->check(CLI::Range(0.0, 3600.0));
  collect->add_option("--timeout", options->timeout_seconds, "Seconds one request may take")
      ->capture_default_str()
      ->check(CLI::Range(0.1, 3600.0));
  collect
      ->add_option("--retries", options->fetch.retries, "Further attempts after a failed request")
      ->capture_default_str()
      ->check(CLI::Range(0, 20));
  collect
      ->add_option("--retry-pause", options->retry_pause_seconds,
                   "Seconds before the first retry; doubled for each next")
      ->capture_default_str()
      ->check(CLI::Range(0.0, 3600.0));
  collect->add_option("--max-bytes", options->fetch.max_bytes, "Largest answer accepted, in bytes")
      ->capture_default_str()
      ->check(CLI::Range(size_t{1024}, size_t{1} << 30));
  collect->add_option("--user-agent", options->fetch.user_agent, "User-Agent sent to the sources")
      ->capture_default_str();
  collect
      ->add_option("--ca-file", options->fetch.ca_file,
                   "More trusted certificate authorities (PEM) for HTTPS sources")
      ->check(CLI::ExistingFile);
  // Runs once parsing has filled the options; RunCollect takes them by non-const reference because
  // it completes the fetch times.
  collect->callback([options] { RunCollect(*options); });
}

}  // namespace zelvo
