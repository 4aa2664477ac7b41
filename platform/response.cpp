#include "platform/response.h"

#include "values/utf8.h"

namespace zelvo {
namespace {

// A larger buffer (a page of every title) is let go rather than kept.
constexpr size_t kKeptBufferBytes = size_t{1} << 20;

// The buffer of the last response destroyed on this thread.
thread_local std::string kept_buffer;

}  // namespace

Response::Response() : body_(std::move(kept_buffer)) {
  kept_buffer = std::string();
  body_.clear();
}

Response::~Response() {
  if (body_.capacity() > kKeptBufferBytes || body_.capacity() <= kept_buffer.capacity()) return;
  body_.clear();
  kept_buffer = std::move(body_);
}

void Response::Write(const Variant& value) {
  if (value.is_object()) throw Failure(13, "Type mismatch");
  if (ended_) return;
  if (value.is_text()) {
    body_ += value.text_value();
  } else {
    body_ += value.text();
  }
}

void Response::Write(std::string_view text) {
  if (!ended_) body_ += text;
}

void Response::Redirect(std::string_view url) {
  if (ended_) return;
  redirect_ = std::string(url);
  body_.clear();
  ended_ = true;
}

void Response::SetCookie(std::string_view name, std::string_view value) {
  for (auto& [key, v] : cookies_) {
    if (EqualsIgnoreCase(key, name)) {
      v = std::string(value);
      return;
    }
  }
  cookies_.emplace_back(std::string(name), std::string(value));
}

}  // namespace zelvo
