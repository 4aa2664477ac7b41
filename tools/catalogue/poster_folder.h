// Posters of collected movies, kept among the site's own files. The pages
// write a movie's `domurl` after the site's address, so a poster is shown
// only from the site itself: each is fetched from its source and stored as
// FOLDER/SOURCE-VOD_ID.EXT under the site root, and that path becomes the
// movie's `domurl`. Only JPEG, PNG, GIF and WebP images are kept, known by
// their first bytes whatever the answer declares.
#ifndef ZELVO_TOOLS_CATALOGUE_POSTER_FOLDER_H_
#define ZELVO_TOOLS_CATALOGUE_POSTER_FOLDER_H_

#include <filesystem>
#include <string>

#include "tools/catalogue/http_fetch.h"

namespace zelvo {

class PosterFolder {
 public:
  // folder: relative to site_root, of letters, digits and "_", "-", ".",
  // "/" only, never "..". Throws std::runtime_error for another.
  PosterFolder(const std::filesystem::path& site_root, const std::string& folder,
               const FetchOptions& options);

  // Fetches the poster at url for the movie vod_id of source and returns
  // the path relative to the site root; throws FetchError or
  // std::runtime_error saying why it was not kept.
  std::string Keep(const std::string& source, const std::string& vod_id, const std::string& url);

 private:
  std::filesystem::path dir_;
  std::string folder_;
  FetchOptions options_;
};

}  // namespace zelvo

#endif  // ZELVO_TOOLS_CATALOGUE_POSTER_FOLDER_H_
