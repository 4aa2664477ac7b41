// The response object of the page's call: buffered until the page ends.
//
// Text is collected as UTF-8 and sent as GBK. A response made for sending
// (BodyForm::kGbk) converts what was written to GBK in pieces while the page
// writes, so that a long page (every title of the catalogue) is never held
// whole in both forms. After End or Redirect nothing more is collected.
// The buffer the text goes into is kept by the thread when the response is
// destroyed, with its capacity, for the thread's next response: a page
// does not grow tens of kilobytes from nothing, faulting them in, each time.
#ifndef ZELVO_PLATFORM_RESPONSE_H_
#define ZELVO_PLATFORM_RESPONSE_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "values/answer_bytes.h"
#include "values/variant.h"

namespace zelvo {

// How a response holds its body until the page ends.
enum class BodyForm {
  kText,  // all of it as UTF-8, in body()
  kGbk,   // as GBK, but for the text written last
};

class Response : public Object {
 public:
  explicit Response(BodyForm form = BodyForm::kText);
  ~Response() override;
  Response(const Response&) = delete;
  Response& operator=(const Response&) = delete;

  // Appends the value's text; Empty and Null write nothing. Fails (13) for an
  // object reference.
  void Write(const Variant& value);
  void Write(std::string_view text);
  // Appends text already in GBK (EncodeGbk's bytes), which the kGbk form
  // sends as it stands; the kText form decodes it. For long runs of markup
  // that a page puts together, which then need no conversion.
  void WriteGbk(std::string_view gbk);
  // Appends GBK bytes shared with other answers, as WriteGbk does; the kGbk
  // form holds them as they are, without a copy, to be sent from where
  // they are kept.
  void WriteShared(std::shared_ptr<const SharedBytes> gbk);

  // Ends the response: later writes are dropped.
  void End() { ended_ = true; }

  // Sends the visitor to a relative or absolute address instead of the body
  // written so far, and ends the response.
  void Redirect(std::string_view url);

  // Sets a cookie that lasts until the browser closes.
  void SetCookie(std::string_view name, std::string_view value);

  // The HTTP status the page asks for, as the platform's Status property
  // sets it: 200 unless the page says otherwise. The body is sent with it
  // as written.
  void SetStatus(int code) { status_ = code; }
  int status() const { return status_; }

  bool ended() const { return ended_; }
  // The text written, as UTF-8: all of it in the kText form; in the kGbk
  // form only what is not yet converted.
  const std::string& body() const { return body_; }
  // The whole body in GBK, in either form; the body is empty afterwards.
  AnswerBytes TakeAnswer();
  // The same as one string, shared bytes copied in.
  std::string TakeGbk() { return TakeAnswer().Flat(); }
  const std::optional<std::string>& redirect() const { return redirect_; }
  const std::vector<std::pair<std::string, std::string>>& cookies() const { return cookies_; }

 private:
  // Converts the text written up to its last ASCII byte, once there is
  // enough of it and `more` bytes written after it would make the buffer
  // grow (kGbk form only).
  void ConvertPiece(size_t more);
  // Makes room for `room` bytes of GBK in all; for the whole of a large
  // answer at once once it passes half a megabyte, mapped, so that it is
  // not copied as it grows.
  void TakeRoom(size_t room);
  // Converts body_ up to cut into converted_, and leaves the rest. cut is
  // before a character of the UTF-8 text or at its end.
  void Convert(size_t cut);

  const BodyForm form_;
  bool ended_ = false;
  int status_ = 200;
  std::string body_;
  std::string converted_;  // GBK of what was written before body_
  std::vector<AnswerBytes::Insert> shared_;  // among converted_
  size_t room_needed_ = 0;  // the most converted_ was asked to hold
  std::optional<std::string> redirect_;
  std::vector<std::pair<std::string, std::string>> cookies_;
};

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_RESPONSE_H_
