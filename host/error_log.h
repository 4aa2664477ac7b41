// The error log QuillonLog.Log: one line per logged failure, appended.
//
// Line layout: the local date and time in the general date form, four
// spaces, the message, CRLF. Each line opens, appends to and closes the file
// on its own, so writers on different threads need no coordination.
#ifndef ZELVO_HOST_ERROR_LOG_H_
#define ZELVO_HOST_ERROR_LOG_H_

#include <filesystem>
#include <string>
#include <string_view>

namespace zelvo {

inline constexpr const char* kLogFileName = "QuillonLog.Log";

// Appends one line holding message. A line that cannot be written is lost
// and never fails toward its caller; the first failure of each kind (with its
// reason) is reported on standard error.
void WriteLogLine(std::string_view message) noexcept;

// The folder the log is written to: the one set last, else the folder the
// component library was loaded from.
std::filesystem::path LogDirectory();
void SetLogDirectory(std::filesystem::path directory);

// A text that must never reach the log (the database password): every
// occurrence in a message is masked. An empty text masks nothing.
void SetLogSecret(std::string secret);

}  // namespace zelvo

#endif  // ZELVO_HOST_ERROR_LOG_H_
