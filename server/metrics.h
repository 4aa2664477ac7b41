// The server's counters for /metrics, in the Prometheus text format
// (version 0.0.4): requests by page and status, a latency histogram per
// page, bytes sent, catalogue failures by kind, open connections and pool
// handles in use. A page is its file name ("movie.asp"); site files and
// requests refused before they reached the site count as "other".
// Thread-safe.
#ifndef ZELVO_SERVER_METRICS_H_
#define ZELVO_SERVER_METRICS_H_

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace zelvo {

class Metrics {
 public:
  // Upper bounds of the latency buckets, in seconds (+Inf beyond).
  static constexpr std::array<double, 11> kBuckets = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                      0.1,   0.25,   0.5,   1,    2.5};

  // One answered request.
  void Observe(const std::string& page, unsigned status, uint64_t body_bytes,
               std::chrono::nanoseconds request_time);

  // The exposition, with the gauges read now.
  std::string Text(size_t open_connections) const;

 private:
  struct Latency {
    std::array<uint64_t, kBuckets.size()> buckets{};  // not cumulative
    uint64_t count = 0;
    double sum = 0;
  };

  mutable std::mutex mutex_;
  std::map<std::pair<std::string, unsigned>, uint64_t> requests_;
  std::map<std::string, Latency> latency_;
  uint64_t bytes_ = 0;
};

}  // namespace zelvo

#endif  // ZELVO_SERVER_METRICS_H_
