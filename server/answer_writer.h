// Writes one answer to a connection's non-blocking socket: the header, then
// the body's pieces in order, a shared piece kept in a file sent from the
// file's pages (sendfile) rather than copied into the socket's own.
//
// WriteAtOnce writes as much as the socket takes without waiting; what it
// leaves is Rest(), for an ordinary asynchronous write, which copies. The
// process must ignore SIGPIPE: sendfile, unlike send, has no flag to keep a
// connection the client closed from raising it.
#ifndef ZELVO_SERVER_ANSWER_WRITER_H_
#define ZELVO_SERVER_ANSWER_WRITER_H_

#include <boost/asio/buffer.hpp>
#include <boost/system/error_code.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "dispatch/http_types.h"
#include "values/answer_bytes.h"

namespace zelvo {

class AnswerWriter {
 public:
  // answer must outlive the writer.
  explicit AnswerWriter(const HttpResponse& answer);
  AnswerWriter(const AnswerWriter&) = delete;
  AnswerWriter& operator=(const AnswerWriter&) = delete;

  // True when the whole answer is written, or when the socket failed (error
  // says how); false when the socket takes no more for now.
  bool WriteAtOnce(int socket, boost::system::error_code& error);

  // What is not yet written, in order.
  std::vector<boost::asio::const_buffer> Rest() const;

 private:
  // Sends from pieces_[piece_] on; the bytes the socket took, or -1.
  long SendSome(int socket);
  void Advance(size_t written);
  // What is not yet written of pieces_[piece], which is not before piece_.
  std::string_view Unsent(size_t piece) const;

  std::string header_;
  std::vector<AnswerBytes::Piece> pieces_;  // the header first
  size_t piece_ = 0;   // the first piece not all written
  size_t offset_ = 0;  // how much of it is
};

}  // namespace zelvo

#endif  // ZELVO_SERVER_ANSWER_WRITER_H_
