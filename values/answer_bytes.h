// The body of an answer as it is sent: bytes of its own, with shared bytes
// (SharedBytes, held, never copied in) set among them.
#ifndef ZELVO_VALUES_ANSWER_BYTES_H_
#define ZELVO_VALUES_ANSWER_BYTES_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "values/shared_bytes.h"

namespace zelvo {

class AnswerBytes {
 public:
  // Shared bytes sent before the own byte at `at` (at its end when `at` is
  // its size). Inserts are in order of `at`.
  struct Insert {
    size_t at;
    std::shared_ptr<const SharedBytes> bytes;
  };
  // One run of the answer: own bytes (shared null) or one shared insert.
  struct Piece {
    std::string_view bytes;
    const SharedBytes* shared;
  };

  AnswerBytes() = default;
  // Own bytes only: `body() = "..."` as with a string.
  AnswerBytes(std::string own) : own_(std::move(own)) {}  // NOLINT(google-explicit-constructor)
  AnswerBytes(std::string own, std::vector<Insert> inserts);

  size_t size() const;
  bool empty() const { return size() == 0; }
  void clear();

  // The runs in the order they are sent, empty ones left out.
  std::vector<Piece> Pieces() const;
  // Whether a shared insert is kept in a file (SharedBytes::file).
  bool HasFilePiece() const;
  // All the bytes as one string.
  std::string Flat() const;

 private:
  std::string own_;
  std::vector<Insert> inserts_;
};

}  // namespace zelvo

#endif  // ZELVO_VALUES_ANSWER_BYTES_H_
