// One movie of a source's detail page, read from its JSON item:
//   vod_id, vod_name, type_id, type_name, vod_pic, vod_actor, vod_area,
//   vod_content, vod_time, vod_remarks,
//   vod_play_from  the play sources' names, separated by "$$$"
//   vod_play_url   per play source, episodes separated by "#", each
//                  "label$address"
// Every text is made plain (collect_text.h) and cut to what the catalogue
// keeps. An item the catalogue cannot take (no vod_id, no name, no category,
// a play list that is malformed or lacks the chosen play source) gives the
// reason instead of a movie.
#ifndef ZELVO_TOOLS_CATALOGUE_COLLECT_ITEM_H_
#define ZELVO_TOOLS_CATALOGUE_COLLECT_ITEM_H_

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "values/date.h"

namespace zelvo {

struct CollectedMovie {
  std::string vod_id;
  std::string title;
  std::string category;    // the source's name of its category
  std::string poster_url;  // an http(s) address, or empty
  std::string actors;
  std::string area;
  std::string content;                // markup of escaped text and <br>
  Date time;                          // vod_time, or now when it is missing or unreadable
  std::vector<std::string> episodes;  // addresses of the chosen play source, in order
};

struct ItemReading {
  std::string vod_id;  // as far as it could be read; may be empty
  std::optional<CollectedMovie> movie;
  std::string problem;  // why there is no movie
};

// What an item is read against: the page's category names by type_id (its
// "class" list), and the play sources wanted, in order of preference (empty:
// the item's first).
struct ItemContext {
  std::map<std::string, std::string> category_names;
  std::vector<std::string> play_from;
};

ItemReading ReadItem(const nlohmann::json& item, const ItemContext& context);

// A JSON scalar as text: a string as it is, a number in decimal; empty for
// null, a missing key and anything else.
std::string JsonText(const nlohmann::json& object, const char* key);

}  // namespace zelvo

#endif  // ZELVO_TOOLS_CATALOGUE_COLLECT_ITEM_H_
