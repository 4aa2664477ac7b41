// What a collect run tells its operator: per source a progress bar on a
// terminal (page, items, new, updated, skipped), a line for every item
// skipped for a fault of its own, and a summary at the end.
#ifndef ZELVO_TOOLS_CATALOGUE_COLLECT_PROGRESS_H_
#define ZELVO_TOOLS_CATALOGUE_COLLECT_PROGRESS_H_

#include <iosfwd>
#include <map>
#include <string>

namespace zelvo {

struct CollectCounts {
  int pages = 0;
  int items = 0;
  int added = 0;
  int updated = 0;
  int bad = 0;
  int removed = 0;                      // collected before, since removed by the operator
  std::map<std::string, int> unmapped;  // the source's category -> items skipped

  int skipped() const;
  // Adds the counts of a page (or of another run) to these.
  void Add(const CollectCounts& other);
};

class CollectProgress {
 public:
  // The bar is drawn on err only when it is a terminal (bar true).
  CollectProgress(std::ostream& out, std::ostream& err, bool bar, bool dry_run);

  void Page(const std::string& source, int page, int pagecount, const CollectCounts& counts);
  void Skipped(const std::string& source, const std::string& vod_id, const std::string& why);
  // Something that is not about one item, such as the run stopping.
  void Note(const std::string& text);
  void Summary(const std::string& source, const CollectCounts& counts);

 private:
  void ClearBar();

  std::ostream& out_;
  std::ostream& err_;
  bool bar_;
  bool dry_run_;
  bool bar_shown_ = false;
};

}  // namespace zelvo

#endif  // ZELVO_TOOLS_CATALOGUE_COLLECT_PROGRESS_H_
