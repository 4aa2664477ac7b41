// The body type of the site's HTTP answers: AnswerBytes, written by Beast's
// serializer as a run of buffers over its pieces, own and shared, as they
// are kept (a connection may send shared pieces from their files instead).
#ifndef ZELVO_DISPATCH_ANSWER_BODY_H_
#define ZELVO_DISPATCH_ANSWER_BODY_H_

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/optional.hpp>
#include <cstdint>
#include <utility>
#include <vector>

#include "values/answer_bytes.h"

namespace zelvo {

struct AnswerBody {
  using value_type = AnswerBytes;

  static std::uint64_t size(const value_type& body) { return body.size(); }

  class writer {
   public:
    using const_buffers_type = std::vector<boost::asio::const_buffer>;

    template <bool isRequest, class Fields>
    writer(const boost::beast::http::header<isRequest, Fields>&, const value_type& body)
        : body_(body) {}

    void init(boost::beast::error_code& error) { error = {}; }

    // All of the body at once.
    boost::optional<std::pair<const_buffers_type, bool>> get(boost::beast::error_code& error) {
      error = {};
      if (done_) return boost::none;
      done_ = true;
      const_buffers_type buffers;
      for (const AnswerBytes::Piece& piece : body_.Pieces()) {
        buffers.emplace_back(piece.bytes.data(), piece.bytes.size());
      }
      return std::make_pair(std::move(buffers), false);
    }

   private:
    const value_type& body_;
    bool done_ = false;
  };
};

}  // namespace zelvo

#endif  // ZELVO_DISPATCH_ANSWER_BODY_H_
