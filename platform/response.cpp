#include "platform/response.h"

#include <algorithm>

#include "values/gbk.h"
#include "values/utf8.h"

namespace zelvo {
namespace {

// A larger buffer (a page of every title) is let go rather than kept.
constexpr size_t kKeptBufferBytes = size_t{1} << 20;
// In the kGbk form, the text written is converted once it holds this much
// and the next write would make its buffer grow, instead of the buffer
// growing: so the buffer, which the thread keeps for its next response,
// stays within about twice this (every thread standing by for writing pages
// keeps one). Most pages write less in all, and convert once at the end.
constexpr size_t kPieceBytes = size_t{128} << 10;
// Once the GBK of a page passes kLargeAnswer (allmovie.asp on a large
// catalogue writes megabytes), room for kLargeAnswerRoom is taken at once,
// so that the answer is not copied each time it outgrows its buffer, and
// not held twice while it is. Blocks that large are mapped on their own (the
// server maps every block of 1 MiB or more), and only the part written to
// is in memory. Smaller answers grow as usual, in the heap, whose blocks
// are used again by the next page.
constexpr size_t kLargeAnswer = size_t{512} << 10;
constexpr size_t kLargeAnswerRoom = size_t{8} << 20;

// The buffer of the last response destroyed on this thread.
thread_local std::string kept_buffer;
// The room the last answer taken on this thread needed, up to kLargeAnswer.
thread_local size_t last_answer_room = 0;

}  // namespace

Response::Response(BodyForm form) : form_(form), body_(std::move(kept_buffer)) {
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
  if (value.is_text()) return Write(std::string_view(value.text_value()));
  Write(std::string_view(value.text()));
}

void Response::Write(std::string_view text) {
  if (ended_) return;
  ConvertPiece(text.size());
  body_ += text;
}

void Response::WriteGbk(std::string_view gbk) {
  if (ended_ || gbk.empty()) return;
  if (form_ != BodyForm::kGbk) {
    body_ += DecodeGbk(gbk);
    return;
  }
  // What was written before is converted first, so that the text goes
  // straight after it, copied once.
  Convert(body_.size());
  TakeRoom(converted_.size() + gbk.size());
  converted_ += gbk;
}

void Response::WriteShared(std::shared_ptr<const SharedBytes> gbk) {
  if (ended_ || gbk->size() == 0) return;
  if (form_ != BodyForm::kGbk) {
    body_ += DecodeGbk(gbk->view());
    return;
  }
  Convert(body_.size());
  shared_.push_back({converted_.size(), std::move(gbk)});
}

void Response::ConvertPiece(size_t more) {
  if (form_ != BodyForm::kGbk || body_.size() < kPieceBytes ||
      body_.size() + more <= body_.capacity()) {
    return;
  }
  // The text is cut before its last ASCII byte, which begins a character
  // in UTF-8.
  const auto ascii = std::find_if(body_.rbegin(), body_.rend(),
                                  [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  size_t cut = static_cast<size_t>(body_.rend() - ascii);
  if (ascii != body_.rend()) --cut;
  if (cut == 0) return;
  Convert(cut);
}

void Response::TakeRoom(size_t room) {
  room_needed_ = std::max(room_needed_, room);
  if (room > kLargeAnswer) {
    room = std::max(room, kLargeAnswerRoom);
  } else if (converted_.empty()) {
    // As much as the thread's last answer needed (often the same page
    // again, a fair guess at least), so that the GBK converted and written
    // later does not make what came before be copied as it grows.
    room = std::max(room, last_answer_room);
  }
  converted_.reserve(room);
}

void Response::Convert(size_t cut) {
  if (cut == 0) return;
  // No character is longer in GBK than in UTF-8.
  TakeRoom(converted_.size() + cut);
  AppendEncodedGbk(converted_, std::string_view(body_).substr(0, cut));
  body_.erase(0, cut);
}

AnswerBytes Response::TakeAnswer() {
  Convert(body_.size());
  last_answer_room = std::min(room_needed_, kLargeAnswer);
  AnswerBytes answer(std::move(converted_), std::move(shared_));
  converted_.clear();
  shared_.clear();
  return answer;
}

void Response::Redirect(std::string_view url) {
  if (ended_) return;
  redirect_ = std::string(url);
  body_.clear();
  converted_.clear();
  shared_.clear();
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
