#include "server/answer_writer.h"

#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <boost/asio/error.hpp>
#include <boost/beast/core/buffers_range.hpp>
#include <cerrno>

namespace zelvo {
namespace {

// Pieces gathered into one send at most: a page's own bytes lie between a
// few shared pieces.
constexpr size_t kMaxGathered = 16;

// The header as Beast's serializer writes it.
std::string HeaderOf(const HttpResponse& answer) {
  http::response_serializer<AnswerBody> serializer(answer);
  serializer.split(true);
  std::string header;
  boost::beast::error_code error;
  while (!serializer.is_header_done() && !error) {
    serializer.next(error, [&](boost::beast::error_code&, const auto& buffers) {
      size_t size = 0;
      for (const auto buffer : boost::beast::buffers_range_ref(buffers)) {
        header.append(static_cast<const char*>(buffer.data()), buffer.size());
        size += buffer.size();
      }
      serializer.consume(size);
    });
  }
  return header;
}

bool InFile(const AnswerBytes::Piece& piece) { return piece.shared && piece.shared->file() >= 0; }

}  // namespace

AnswerWriter::AnswerWriter(const HttpResponse& answer) : header_(HeaderOf(answer)) {
  pieces_.push_back({header_, nullptr});
  for (const AnswerBytes::Piece& piece : answer.body().Pieces()) pieces_.push_back(piece);
}

bool AnswerWriter::WriteAtOnce(int socket, boost::system::error_code& error) {
  error = {};
  while (piece_ < pieces_.size()) {
    const long written = SendSome(socket);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return false;
      error.assign(errno, boost::system::system_category());
      return true;
    }
    if (written == 0) {
      error = boost::asio::error::eof;
      return true;
    }
    Advance(static_cast<size_t>(written));
  }
  return true;
}

long AnswerWriter::SendSome(int socket) {
  const AnswerBytes::Piece& first = pieces_[piece_];
  if (InFile(first)) {
    off_t from = static_cast<off_t>(offset_);
    return ::sendfile(socket, first.shared->file(), &from, Unsent(piece_).size());
  }
  // The pieces up to the next one in a file go in one send, marked as
  // having more to come when one does, so that the kernel does not push
  // out a short segment before it.
  iovec gathered[kMaxGathered];
  size_t count = 0;
  size_t next = piece_;
  for (; next < pieces_.size() && count < kMaxGathered && !InFile(pieces_[next]); ++next) {
    const std::string_view bytes = Unsent(next);
    gathered[count++] = {const_cast<char*>(bytes.data()), bytes.size()};
  }
  msghdr message{};
  message.msg_iov = gathered;
  message.msg_iovlen = count;
  const int more = next < pieces_.size() ? MSG_MORE : 0;
  return ::sendmsg(socket, &message, MSG_NOSIGNAL | more);
}

std::string_view AnswerWriter::Unsent(size_t piece) const {
  return pieces_[piece].bytes.substr(piece == piece_ ? offset_ : 0);
}

void AnswerWriter::Advance(size_t written) {
  while (written > 0) {
    const size_t left = Unsent(piece_).size();
    if (written < left) {
      offset_ += written;
      return;
    }
    written -= left;
    ++piece_;
    offset_ = 0;
  }
}

std::vector<boost::asio::const_buffer> AnswerWriter::Rest() const {
  std::vector<boost::asio::const_buffer> rest;
  for (size_t i = piece_; i < pieces_.size(); ++i) {
    const std::string_view bytes = Unsent(i);
    rest.emplace_back(bytes.data(), bytes.size());
  }
  return rest;
}

}  // namespace zelvo
