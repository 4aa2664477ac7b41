/*
 * Turns one JSON item of a source into a movie record, or into the reason it cannot become one.
 * ReadItem tests the id, the title, the category and the play list in that order and stops at the
 * first that fails; poster, actors, area, content and time cannot refuse an item. Values are
 * fetched through JsonText, and free text then goes through the cleaning of collect_text.h.
 * ReadEpisodes cuts the play list into sources, then episodes, then addresses. Nothing is kept
 * from one item to the next.
 */
#include "tools/catalogue/collect_item.h"

#include <algorithm>
#include <cctype>

#include "tools/catalogue/collect_text.h"
#include "values/utf8.h"

namespace zelvo {

namespace {

// What the catalogue keeps of each text, in characters.
constexpr size_t kTitleChars = 200;
constexpr size_t kActorsChars = 500;
constexpr size_t kAreaChars = 50;
constexpr size_t kContentChars = 20000;
// As wide as the vod_id column of collect_origin. A longer id is refused, not cut, since two ids
// cut alike would count as one movie.
constexpr size_t kIdBytes = 64;
constexpr size_t kAddressBytes = 2048;
constexpr size_t kMaxEpisodes = 5000;

// Gives at least one part, an empty one for empty text, so element 0 exists for the callers. The
// parts are views into text, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    const size_t at = text.find(separator, start);
    parts.push_back(
        text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + separator.size();
  }
}

std::string_view Trim(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// An address the pages can carry inside a quoted attribute and a player
// can open: "scheme://..." with nothing that ends an attribute or a tag.
bool IsSafeAddress(std::string_view address) {
  if (address.empty() || address.size() > kAddressBytes) return false;
  const size_t colon = address.find("://");
  if (colon == std::string_view::npos || colon == 0) return false;
  for (const char c : address.substr(0, colon)) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
      return false;
  }
  return std::none_of(address.begin(), address.end(), [](char c) {
    // Bytes from 0x80 up pass, so an address may hold unescaped UTF-8.
    const auto u = static_cast<unsigned char>(c);
    return u <= ' ' || u == 0x7F || c == '"' || c == '\'' || c == '<' || c == '>' || c == '\\' ||
           c == '`';
  });
}

bool IsWebAddress(std::string_view address) {
  const std::string lower = AsciiLower(address.substr(0, 8));
  return IsSafeAddress(address) && (lower.starts_with("http://") || lower.starts_with("https://"));
}

// The episodes of the chosen play source, or the problem with the play list.
std::optional<std::vector<std::string>> ReadEpisodes(const nlohmann::json& item,
                                                     const ItemContext& context,
                                                     std::string& problem) {
  const std::string from = JsonText(item, "vod_play_from");
  const std::string urls = JsonText(item, "vod_play_url");
  if (Trim(urls).empty()) {
    problem = "no play list (vod_play_url)";
    return std::nullopt;
  }
  const auto names = Split(from, "$$$");
  const auto lists = Split(urls, "$$$");
  // A blank vod_play_from is let through without a count, and the first list is then used unless
  // play_from asks for a name.
  if (!Trim(from).empty() && names.size() != lists.size()) {
    problem = "malformed play list: " + std::to_string(names.size()) + " play sources named, " +
              std::to_string(lists.size()) + " given";
    return std::nullopt;
  }
  size_t chosen = 0;
  if (!context.play_from.empty()) {
    // Searches in the order of play_from, so the caller's preference decides, not the item's
    // order: wanted b, a against a$$$b chooses b.
    const auto wanted = std::find_first_of(
        context.play_from.begin(), context.play_from.end(), names.begin(), names.end(),
        [](const std::string& a, std::string_view b) { return a == Trim(b); });
    if (wanted == context.play_from.end()) {
      problem = "none of the play sources wanted is offered (it has " + from + ")";
      return std::nullopt;
    }
    // Needs no bound, as the search above has already found a name equal to *wanted. The index
    // then picks the list at the same position.
    for (chosen = 0; Trim(names[chosen]) != *wanted; ++chosen) {
    }
  }

  std::vector<std::string> episodes;
  for (std::string_view entry : Split(lists[chosen], "#")) {
    entry = Trim(entry);
    if (entry.empty()) continue;
    const size_t dollar = entry.find('$');
    const std::string_view address =
        Trim(dollar == std::string_view::npos ? entry : entry.substr(dollar + 1));
    if (!IsSafeAddress(address)) {
      problem = "malformed play list: episode " + std::to_string(episodes.size() + 1) +
                " has no usable address";
      return std::nullopt;
    }
    // Tested before adding, so 5000 episodes pass and one more refuses the whole item.
    if (episodes.size() == kMaxEpisodes) {
      problem = "more than " + std::to_string(kMaxEpisodes) + " episodes";
      return std::nullopt;
    }
    episodes.emplace_back(address);
  }
  if (episodes.empty()) {
    problem = "malformed play list: no episode";
    return std::nullopt;
  }
  return episodes;
}

}  // namespace

std::string JsonText(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end()) return "";
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return it->dump();
  if (it->is_number()) return it->dump();
  return "";
}

ItemReading ReadItem(const nlohmann::json& item, const ItemContext& context) {
  ItemReading reading;
  if (!item.is_object()) {
    reading.problem = "the item is not a JSON object";
    return reading;
  }
  // Trim returns a view into the temporary string, so the copy has to be made within this same
  // statement.
  reading.vod_id = std::string(Trim(JsonText(item, "vod_id")));
  if (reading.vod_id.empty()) {
    reading.problem = "no vod_id";
    return reading;
  }
  if (reading.vod_id.size() > kIdBytes ||
      !std::all_of(reading.vod_id.begin(), reading.vod_id.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
      })) {
    reading.problem = "the vod_id is not a short run of letters and digits";
    // The refused id stays in the reading so a report can name the item, but with markup and
    // control characters removed and its length cut.
    reading.vod_id = FirstCodePoints(PlainLine(reading.vod_id, kIdBytes), kIdBytes);
    return reading;
  }

  CollectedMovie movie;
  movie.vod_id = reading.vod_id;
  movie.title = PlainLine(JsonText(item, "vod_name"), kTitleChars);
  if (movie.title.empty()) {
    reading.problem = "no name (vod_name)";
    return reading;
  }
  movie.category = PlainLine(JsonText(item, "type_name"), kTitleChars);
  if (movie.category.empty()) {
    // The type_id may arrive as 6 or "6"; JsonText makes both the key "6". This lookup serves only
    // when type_name is empty after cleaning.
    const auto named = context.category_names.find(std::string(Trim(JsonText(item, "type_id"))));
    if (named != context.category_names.end()) movie.category = named->second;
  }
  if (movie.category.empty()) {
    reading.problem = "no category (type_name, type_id)";
    return reading;
  }
  auto episodes = ReadEpisodes(item, context, reading.problem);
  if (!episodes) return reading;
  movie.episodes = std::move(*episodes);

  const std::string poster(Trim(JsonText(item, "vod_pic")));
  if (IsWebAddress(poster)) movie.poster_url = poster;
  movie.actors = PlainLine(JsonText(item, "vod_actor"), kActorsChars);
  movie.area = PlainLine(JsonText(item, "vod_area"), kAreaChars);
  movie.content = DescriptionMarkup(JsonText(item, "vod_content"), kContentChars);
  movie.time = Date::Parse(Trim(JsonText(item, "vod_time"))).value_or(Date::Now());
  // Set only once every test has passed, so a reading holds either a movie or a problem, not both.
  reading.movie = std::move(movie);
  return reading;
}

}  // namespace zelvo
