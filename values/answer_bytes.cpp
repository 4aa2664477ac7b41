/*
 * Pieces merges the own bytes and the inserts into runs in sending order, and Flat joins those
 * runs.
 */
#include "values/answer_bytes.h"

#include <utility>

namespace zelvo {

AnswerBytes::AnswerBytes(std::string own, std::vector<Insert> inserts)
    : own_(std::move(own)), inserts_(std::move(inserts)) {}

size_t AnswerBytes::size() const {
  size_t size = own_.size();
  for (const Insert& insert : inserts_) size += insert.bytes->size();
  return size;
}

void AnswerBytes::clear() {
  own_.clear();
  inserts_.clear();
}

// The runs are views into own_ and the held inserts, so use them only while this object is alive
// and unchanged.
std::vector<AnswerBytes::Piece> AnswerBytes::Pieces() const {
  std::vector<Piece> pieces;
  const std::string_view own(own_);
  size_t done = 0;
  for (const Insert& insert : inserts_) {
    // Own "abcd" with two inserts at 1 gives "a", both inserts, then "bcd": the second finds done
    // at 1 and adds no own run.
    if (insert.at > done) pieces.push_back({own.substr(done, insert.at - done), nullptr});
    done = insert.at;
    if (insert.bytes->size() > 0) pieces.push_back({insert.bytes->view(), insert.bytes.get()});
  }
  if (own.size() > done) pieces.push_back({own.substr(done), nullptr});
  return pieces;
}

bool AnswerBytes::HasFilePiece() const {
  for (const Insert& insert : inserts_) {
    if (insert.bytes->file() >= 0) return true;
  }
  return false;
}

std::string AnswerBytes::Flat() const {
  std::string flat;
  flat.reserve(size());
  for (const Piece& piece : Pieces()) flat += piece.bytes;
  return flat;
}

}  // namespace zelvo
