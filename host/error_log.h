// The error log QuillonLog.Log: one line per logged failure, appended.
//
// Line layout: the local date and time (short date, one blank, long time,
// the time written also at 0:00:00), four spaces, the message, CRLF. Each line opens, appends to and closes the file
// on its own, so writers on different threads need no coordination.
#ifndef ZELVO_HOST_ERROR_LOG_H_
#define ZELVO_HOST_ERROR_LOG_H_

#include <filesystem>
#include <string>
#include <string_view>

#include "values/date.h"

namespace zelvo {

inline constexpr const char* kLogFileName = "QuillonLog.Log";

// Appends one line holding message. A line that cannot be written is lost
// and never fails toward its caller; the first failure of each kind (with its
// reason) is reported on standard error.
void WriteLogLine(std::string_view message) noexcept;

// The line WriteLogLine appends for message at the time `when`, the
// password masked, CRLF included.
std::string LogLine(const Date& when, std::string_view message);

// The folder the log is written to: the one set last, else the folder the
// component library was loaded from.
std::filesystem::path LogDirectory();
void SetLogDirectory(std::filesystem::path directory);

// The database password, which must never reach the log: masked where a
// message holds it as a value (see platform/password_mask.h).
void SetLogSecret(std::string secret);

}  // namespace zelvo

#endif  // ZELVO_HOST_ERROR_LOG_H_
