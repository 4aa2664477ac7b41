// The failure numbers the data-access objects report, as the platform's
// data-access layer numbered them.
#ifndef ZELVO_PLATFORM_DATA_FAILURES_H_
#define ZELVO_PLATFORM_DATA_FAILURES_H_

#include <cstdint>

namespace zelvo {

inline constexpr int32_t kWrongArguments = 3001;
inline constexpr int32_t kNoCurrentRecord = 3021;
inline constexpr int32_t kNotSupported = 3251;
inline constexpr int32_t kNoSuchField = 3265;
inline constexpr int32_t kObjectClosed = 3704;
inline constexpr int32_t kObjectOpen = 3705;
// The database could not be reached or opened (0x80004005).
inline constexpr int32_t kCannotConnect = -2147467259;
// The database refused a statement (0x80040E14).
inline constexpr int32_t kStatementFailed = -2147217900;

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_DATA_FAILURES_H_
