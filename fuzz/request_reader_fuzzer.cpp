// The request reader on any bytes, fed in pieces of a size the input
// chooses, under small limits: it never reads past them, never crashes, and
// what it completes keeps to them.
#include <boost/beast/core/flat_buffer.hpp>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "server/request_reader.h"

using zelvo::fuzz::Check;

// Feeds the input to one RequestReader piece by piece and checks each request it completes. The
// first byte picks the piece size, 1 to 64 (130 gives 1 + 130 % 64 = 3), and the rest is the
// stream. Each turn parses what the buffer holds, and only kNeedMore goes on to copy another
// piece, so pipelined requests are drained before more is fed. The run ends on a refusal or when
// the reader wants more than the input has.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = 1 + data[0] % 64;
  ++data;
  --size;
  zelvo::Limits limits{};
  limits.max_connections = limits.max_connections_per_address = limits.max_sending_per_address = 1;
  limits.max_header_bytes = 512;
  limits.max_target_bytes = 128;
  limits.max_body_bytes = 256;
  limits.request_timeout = std::chrono::seconds(1);

  zelvo::RequestReader reader(limits);
  boost::beast::flat_buffer buffer(zelvo::RequestReader::ReadBufferBytes(limits));
  size_t fed = 0;
  for (int steps = 0; steps < 100000; ++steps) {
    switch (reader.Parse(buffer)) {
      case zelvo::RequestReader::Progress::kComplete: {
        const zelvo::HttpRequest request = reader.Take();
        Check(request.body().size() <= limits.max_body_bytes, "body within its limit");
        Check(request.target().size() <= limits.max_target_bytes, "target within its limit");
        Check(request.count(zelvo::http::field::host) <= 1, "at most one Host");
        reader.Reset();  // the next pipelined request
        continue;
      }
      case zelvo::RequestReader::Progress::kRefused:
        return 0;
      case zelvo::RequestReader::Progress::kHeaderDone:
        Check(reader.Header() != nullptr, "a header once it is done");
        continue;
      case zelvo::RequestReader::Progress::kNeedMore:
        break;
    }
    // With a full buffer n would be 0, and the loop would turn without feeding anything.
    Check(buffer.size() < buffer.max_size(), "room to read more");
    if (fed == size) return 0;
    const size_t n = std::min({piece, size - fed, buffer.max_size() - buffer.size()});
    auto room = buffer.prepare(n);
    std::memcpy(room.data(), data + fed, n);
    buffer.commit(n);
    fed += n;
  }
  // Reached only when the step bound runs out.
  Check(false, "the reader makes progress");
  return 0;
}
