#include "server/request_reader.h"

#include <iterator>

#include "server/request_framing.h"

namespace zelvo {
namespace {

namespace beast = boost::beast;

}  // namespace

RequestReader::RequestReader(const Limits& limits) : limits_(limits) { Reset(); }

size_t RequestReader::ReadBufferBytes(const Limits& limits) {
  // Room for a whole header, and beside it enough to read bodies in
  // reasonable pieces.
  return static_cast<size_t>(limits.max_header_bytes) + 16384;
}

void RequestReader::Reset() {
  parser_.emplace();
  parser_->header_limit(limits_.max_header_bytes);
  parser_->body_limit(limits_.max_body_bytes);
  start_line_bytes_ = 0;
  header_given_ = false;
  refusal_ = http::status::bad_request;
}

bool RequestReader::Started() const { return parser_ && parser_->got_some() && !parser_->is_done(); }

const HttpRequest* RequestReader::Header() const {
  return parser_ && parser_->is_header_done() ? &parser_->get() : nullptr;
}

HttpRequest RequestReader::Take() {
  HttpRequest request = parser_->release();
  parser_.reset();
  return request;
}

RequestReader::Progress RequestReader::Parse(beast::flat_buffer& buffer) {
  if (!parser_) return Refuse(http::status::bad_request);
  for (;;) {
    if (parser_->is_header_done() && !header_given_) {
      header_given_ = true;
      if (CheckHeader() == Progress::kRefused) return Progress::kRefused;
      parser_->eager(true);
      if (!parser_->is_done()) return Progress::kHeaderDone;
    }
    if (parser_->is_done()) {
      // Trailer fields of a chunked body joined the header fields; together
      // they keep to the header's limit.
      if (start_line_bytes_ + FieldBytes(parser_->get()) > limits_.max_header_bytes) {
        return Refuse(http::status::request_header_fields_too_large);
      }
      DropTrailers();
      return Progress::kComplete;
    }
    if (buffer.size() == 0) return Progress::kNeedMore;
    beast::error_code error;
    const size_t used = parser_->put(buffer.data(), error);
    buffer.consume(used);
    if (error == http::error::need_more) {
      if (buffer.size() < ReadBufferBytes(limits_)) return Progress::kNeedMore;
      // A line that does not end within the whole buffer: a header, a chunk
      // line or trailers larger than any the limits allow.
      return Refuse(HeaderTooLarge(buffer));
    }
    if (error) return OnError(error, buffer);
    if (used == 0) return Progress::kNeedMore;
  }
}

RequestReader::Progress RequestReader::CheckHeader() {
  HttpRequest& header = parser_->get();
  if (header.target().size() > limits_.max_target_bytes) {
    return Refuse(http::status::uri_too_long);
  }
  if (const auto fault = FramingFault(header)) return Refuse(*fault);
  start_line_bytes_ = header.method_string().size() + header.target().size() + 12;
  // Only a chunked body has trailers; its header is kept aside to be restored.
  header_fields_.clear();
  if (parser_->chunked()) {
    for (const auto& field : header) header_fields_.emplace_back(field.name_string(), field.value());
  }
  UseOriginForm(header);
  return Progress::kHeaderDone;
}

// The parser adds trailer fields to the header's. None of them may stand
// as a header field (a trailer "Host" or "Content-Length" would change what
// the request means), and the pages read none, so they are dropped.
void RequestReader::DropTrailers() {
  HttpRequest& request = parser_->get();
  if (static_cast<size_t>(std::distance(request.begin(), request.end())) == header_fields_.size() ||
      !parser_->chunked()) {
    return;
  }
  for (auto field = request.begin(); field != request.end();) field = request.erase(field);
  for (const auto& [name, value] : header_fields_) request.insert(name, value);
}

RequestReader::Progress RequestReader::OnError(beast::error_code error,
                                               const beast::flat_buffer& buffer) {
  if (error == http::error::body_limit) return Refuse(http::status::payload_too_large);
  if (error == http::error::header_limit) return Refuse(HeaderTooLarge(buffer));
  return Refuse(http::status::bad_request);
}

http::status RequestReader::HeaderTooLarge(const beast::flat_buffer& buffer) const {
  const auto too_long = [&](size_t target) {
    return target > limits_.max_target_bytes ? http::status::uri_too_long
                                             : http::status::request_header_fields_too_large;
  };
  if (parser_->is_header_done()) return http::status::request_header_fields_too_large;
  if (const size_t target = parser_->get().target().size()) return too_long(target);
  // The parser consumes nothing of a request line it cannot finish: the
  // buffer begins with the method.
  const std::string_view line(static_cast<const char*>(buffer.data().data()), buffer.size());
  const size_t space = line.find(' ');
  if (space == std::string_view::npos) return http::status::request_header_fields_too_large;
  const std::string_view target = line.substr(space + 1);
  const size_t end = target.find_first_of(" \r\n");
  return too_long(end == std::string_view::npos ? target.size() : end);
}

RequestReader::Progress RequestReader::Refuse(http::status status) {
  refusal_ = status;
  return Progress::kRefused;
}

}  // namespace zelvo
