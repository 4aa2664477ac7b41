/*
 * Downloads posters and stores them under the site root. The constructor checks and creates the
 * folder and tightens the download limit once, and each Keep then fetches an image, recognises its
 * type from its bytes and writes it through a temporary file. The returned path is built from the
 * folder name as given, without the site root.
 */
#include "tools/catalogue/poster_folder.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace zelvo {

namespace {

// 4 << 20 is 4,194,304 bytes, or 4 MiB.
constexpr size_t kPosterBytes = 4 << 20;

// The file extension of an image by its signature; empty for anything else.
std::string ImageExtension(const std::string& bytes) {
  auto starts = [&](std::string_view signature) { return bytes.starts_with(signature); };
  if (starts("\xFF\xD8\xFF")) return "jpg";
  if (starts("\x89PNG\r\n\x1A\n")) return "png";
  if (starts("GIF87a") || starts("GIF89a")) return "gif";
  // RIFF also begins other formats, such as WAV, so the name at bytes 8 to 11 decides. The size is
  // tested first so that those bytes exist.
  if (starts("RIFF") && bytes.size() >= 12 && bytes.compare(8, 4, "WEBP") == 0) return "webp";
  return "";
}

bool IsSafeFolder(const std::string& folder) {
  // An absolute path must be refused because joining it to site_root with "/" would discard the
  // root.
  if (folder.empty() || folder.front() == '/' || folder.size() > 200) return false;
  if (!std::all_of(folder.begin(), folder.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' ||
               c == '/';
      })) {
    return false;
  }
  // Compares whole path components, so "a/../b" is refused while "a..b" is allowed.
  for (const auto& part : std::filesystem::path(folder)) {
    if (part == "..") return false;
  }
  return true;
}

}  // namespace

PosterFolder::PosterFolder(const std::filesystem::path& site_root, const std::string& folder,
                           const FetchOptions& options)
    : options_(options) {
  if (!IsSafeFolder(folder)) {
    throw std::runtime_error("--posters " + folder +
                             ": give a folder under the site root, of letters, digits, '_', '-', "
                             "'.' and '/'");
  }
  // One trailing slash is dropped because Keep adds its own: "posters/" becomes "posters".
  folder_ = folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
  dir_ = site_root / folder_;
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  if (ec)
    throw std::runtime_error("Cannot make the poster folder " + dir_.string() + ": " +
                             ec.message());
  // Lowers the limit in this object's own copy; a smaller limit set by the caller stays.
  options_.max_bytes = std::min(options_.max_bytes, kPosterBytes);
}

std::string PosterFolder::Keep(const std::string& source, const std::string& vod_id,
                               const std::string& url) {
  const Fetched poster = Fetch(url, options_);
  const std::string extension = ImageExtension(poster.body);
  if (extension.empty()) throw std::runtime_error("the poster at " + url + " is not an image");
  const std::string name = source + "-" + vod_id + "." + extension;
  const std::filesystem::path file = dir_ / name;
  // In the same folder as the final file, so the rename stays within one file system and readers
  // never meet a half-written poster. The process number keeps two running commands from sharing a
  // temporary file.
  const std::filesystem::path part = dir_ / ("." + name + "." + std::to_string(::getpid()));
  {
    // The inner block closes the stream before the file is renamed.
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(poster.body.data(), static_cast<std::streamsize>(poster.body.size()));
    if (!out.flush()) throw std::runtime_error("Cannot write " + part.string());
  }
  std::error_code ec;
  std::filesystem::rename(part, file, ec);
  if (ec) {
    std::filesystem::remove(part, ec);
    throw std::runtime_error("Cannot write " + file.string());
  }
  return folder_ + "/" + name;
}

}  // namespace zelvo
