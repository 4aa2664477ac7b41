// A one-line progress display on standard error, shown only when standard
// error is a terminal and the work is large enough to wait for.
#ifndef ZELVO_TOOLS_CATALOGUE_PROGRESS_H_
#define ZELVO_TOOLS_CATALOGUE_PROGRESS_H_

#include <cstdint>
#include <string>

namespace zelvo {

class Progress {
 public:
  // total: the amount of work (bytes, rows); below `worth` nothing is shown.
  Progress(std::string what, uint64_t total, uint64_t worth = 1 << 20);
  ~Progress();  // ends the line

  void Update(uint64_t done);

 private:
  std::string what_;
  uint64_t total_;
  bool shown_;
  int last_percent_ = -1;
};

}  // namespace zelvo

#endif  // ZELVO_TOOLS_CATALOGUE_PROGRESS_H_
