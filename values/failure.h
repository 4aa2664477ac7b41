// A failure as the platform's error object carries it: a number and a
// description. Every operation a page calls reports failure by throwing one.
#ifndef ZELVO_VALUES_FAILURE_H_
#define ZELVO_VALUES_FAILURE_H_

#include <cstdint>
#include <stdexcept>
#include <string>

namespace zelvo {

// Raised right after a page has ended its response early. No handler logs it.
inline constexpr int32_t kPageEndNumber = -13572468;  // 0xFF30E68C

class Failure : public std::runtime_error {
 public:
  Failure(int32_t number, const std::string& description)
      : std::runtime_error(description), number_(number) {}
  int32_t number() const { return number_; }
  const char* description() const { return what(); }

 private:
  int32_t number_;
};

// The page-end failure.
inline Failure PageEnd() { return Failure(kPageEndNumber, "Page ended"); }

}  // namespace zelvo

#endif  // ZELVO_VALUES_FAILURE_H_
