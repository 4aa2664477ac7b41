/*
 * Counts what a collect run did and shows it to the operator. The bar, the skipped items and the
 * notes go to err_, the summary to out_, so the two can be redirected apart. Page leaves its line
 * unfinished and records that in bar_shown_; the other printing methods call ClearBar first, or
 * their text would run on from the bar.
 */
#include "tools/catalogue/collect_progress.h"

#include <algorithm>
#include <ostream>

namespace zelvo {

namespace {

constexpr int kBarWidth = 24;

}  // namespace

int CollectCounts::skipped() const {
  int total = bad + removed;
  for (const auto& [category, count] : unmapped) total += count;
  return total;
}

void CollectCounts::Add(const CollectCounts& other) {
  pages += other.pages;
  items += other.items;
  added += other.added;
  updated += other.updated;
  bad += other.bad;
  removed += other.removed;
  // A category not yet in this map starts at 0, so its count is simply taken over.
  for (const auto& [category, count] : other.unmapped) unmapped[category] += count;
}

CollectProgress::CollectProgress(std::ostream& out, std::ostream& err, bool bar, bool dry_run)
    : out_(out), err_(err), bar_(bar), dry_run_(dry_run) {}

void CollectProgress::ClearBar() {
  // Without a drawn bar no escape sequence is written, which keeps a redirected err_ plain text.
  if (!bar_shown_) return;
  err_ << "\r\x1b[K" << std::flush;
  bar_shown_ = false;
}

void CollectProgress::Page(const std::string& source, int page, int pagecount,
                           const CollectCounts& counts) {
  if (!bar_) return;
  // Multiplies before dividing to keep the fraction: page 3 of 10 gives 72 / 10 = 7 marks. The cap
  // at 24 keeps the dots' count from going negative when page exceeds pagecount.
  const int filled = pagecount > 0 ? std::min(kBarWidth, page * kBarWidth / pagecount) : 0;
  err_ << "\r\x1b[K" << source << " [" << std::string(filled, '#')
       << std::string(kBarWidth - filled, '.') << "] page " << page << "/" << pagecount
       << "  items " << counts.items << "  new " << counts.added << "  updated " << counts.updated
       << "  skipped " << counts.skipped() << std::flush;
  bar_shown_ = true;
}

void CollectProgress::Skipped(const std::string& source, const std::string& vod_id,
                              const std::string& why) {
  ClearBar();
  err_ << "zelvo-catalogue: collect: " << source << " vod_id "
       << (vod_id.empty() ? "(none)" : vod_id) << " skipped: " << why << "\n";
}

void CollectProgress::Note(const std::string& text) {
  ClearBar();
  err_ << "zelvo-catalogue: collect: " << text << "\n";
}

void CollectProgress::Summary(const std::string& source, const CollectCounts& counts) {
  ClearBar();
  out_ << source << ": " << counts.pages << (counts.pages == 1 ? " page, " : " pages, ")
       << counts.items << " items: " << counts.added << " new, " << counts.updated << " updated, "
       << counts.skipped() << " skipped";
  std::string reasons;
  // Joins the reasons with "; ". With 2 bad, 1 removed and unmapped A 3, B 1, the line says 7
  // skipped, then (2 bad; 1 removed from the catalogue; 4 in unmapped categories: A 3, B 1).
  auto reason = [&](const std::string& text) { reasons += (reasons.empty() ? "" : "; ") + text; };
  if (counts.bad) reason(std::to_string(counts.bad) + " bad");
  if (counts.removed) reason(std::to_string(counts.removed) + " removed from the catalogue");
  if (!counts.unmapped.empty()) {
    std::string categories;
    int total = 0;
    for (const auto& [category, count] : counts.unmapped) {
      categories += (categories.empty() ? "" : ", ") + category + " " + std::to_string(count);
      total += count;
    }
    reason(std::to_string(total) + " in unmapped categories: " + categories);
  }
  if (!reasons.empty()) out_ << " (" << reasons << ")";
  if (dry_run_) out_ << "; dry run, nothing written";
  out_ << "\n" << std::flush;
}

}  // namespace zelvo
