/*
 * Keeps running totals as requests are answered and turns them into one text on demand. Observe
 * updates the request, latency and byte totals, and Text prints them under the same mutex, so a
 * request is seen in all of them or in none. Catalogue failures and pool handles are asked of
 * their own modules while the text is built, and the caller passes in the connection count.
 */
#include "server/metrics.h"

#include <cstdio>

#include "platform/catalogue_failures.h"
#include "platform/handle_pool.h"

namespace zelvo {
namespace {

// Seventeen significant digits bring a double back unchanged when parsed, so the bound 0.1 prints
// as 0.10000000000000001. The longest result fits the 32 bytes.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

void Header(std::string& out, std::string_view name, std::string_view type,
            std::string_view help) {
  out += "# HELP ";
  out += name;
  out += ' ';
  out += help;
  out += "\n# TYPE ";
  out += name;
  out += ' ';
  out += type;
  out += '\n';
}

}  // namespace

void Metrics::Observe(const std::string& page, unsigned status, uint64_t body_bytes,
                      std::chrono::nanoseconds request_time) {
  const double seconds = std::chrono::duration<double>(request_time).count();
  std::lock_guard lock(mutex_);
  // The first answer for a pair creates its entry at zero, so unseen pairs have no line in Text.
  ++requests_[{page, status}];
  Latency& latency = latency_[page];
  // Only the first bound that is not exceeded counts the request: 0.003 s goes to the 0.005
  // bucket. Above 2.5 s no bucket does, and only count and sum record it.
  for (size_t i = 0; i < kBuckets.size(); ++i) {
    if (seconds <= kBuckets[i]) {
      ++latency.buckets[i];
      break;
    }
  }
  ++latency.count;
  latency.sum += seconds;
  bytes_ += body_bytes;
}

std::string Metrics::Text(size_t open_connections) const {
  std::string out;
  std::lock_guard lock(mutex_);
  // Page names are file names of the site's routes: no quote, backslash or
  // newline can reach a label.
  Header(out, "zelvo_requests_total", "counter", "Answered requests by page and status.");
  for (const auto& [key, count] : requests_) {
    out += "zelvo_requests_total{page=\"" + key.first + "\",status=\"" +
           std::to_string(key.second) + "\"} " + std::to_string(count) + "\n";
  }
  Header(out, "zelvo_request_duration_seconds", "histogram",
         "Time from the first byte of a request to the last byte of its answer.");
  for (const auto& [page, latency] : latency_) {
    // Buckets are stored apart but printed as running totals: stored 2, 0, 1 prints 2, 2, 3.
    uint64_t cumulative = 0;
    for (size_t i = 0; i < kBuckets.size(); ++i) {
      cumulative += latency.buckets[i];
      out += "zelvo_request_duration_seconds_bucket{page=\"" + page + "\",le=\"" +
             Number(kBuckets[i]) + "\"} " + std::to_string(cumulative) + "\n";
    }
    // Taken from count, not cumulative, so that requests slower than the last bound are included.
    out += "zelvo_request_duration_seconds_bucket{page=\"" + page + "\",le=\"+Inf\"} " +
           std::to_string(latency.count) + "\n";
    out += "zelvo_request_duration_seconds_sum{page=\"" + page + "\"} " + Number(latency.sum) +
           "\n";
    out += "zelvo_request_duration_seconds_count{page=\"" + page + "\"} " +
           std::to_string(latency.count) + "\n";
  }
  Header(out, "zelvo_response_body_bytes_total", "counter", "Body bytes of the answers sent.");
  out += "zelvo_response_body_bytes_total " + std::to_string(bytes_) + "\n";
  Header(out, "zelvo_catalogue_failures_total", "counter",
         "Catalogue failures met by the pages, by kind.");
  // mutex_ does not cover these counts, so they may move while the text is built.
  out += "zelvo_catalogue_failures_total{kind=\"connect\"} " +
         std::to_string(CatalogueFailures(CatalogueFailure::kConnect)) + "\n";
  out += "zelvo_catalogue_failures_total{kind=\"query\"} " +
         std::to_string(CatalogueFailures(CatalogueFailure::kQuery)) + "\n";
  Header(out, "zelvo_open_connections", "gauge", "Open client connections.");
  out += "zelvo_open_connections " + std::to_string(open_connections) + "\n";
  Header(out, "zelvo_catalogue_handles_in_use", "gauge", "Pooled catalogue handles lent to pages.");
  out += "zelvo_catalogue_handles_in_use " + std::to_string(HandlePool::Instance().InUse()) + "\n";
  return out;
}

}  // namespace zelvo
