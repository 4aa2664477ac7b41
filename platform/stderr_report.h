// Reporting the program's own trouble (a log that cannot be written, a
// catalogue write that waits) on standard error without flooding it.
// Thread-safe.
#ifndef ZELVO_PLATFORM_STDERR_REPORT_H_
#define ZELVO_PLATFORM_STDERR_REPORT_H_

#include <chrono>
#include <string>
#include <string_view>

namespace zelvo {

// Writes "<program>: <text>" and a newline on standard error: the events of
// the program's life (start, reload, stop), which are always written.
void Report(std::string_view text);

// Writes "<program>: <text>" and a newline on standard error the first time
// a kind is reported, and never again for that kind. Returns whether it
// wrote.
bool ReportOnce(std::string_view kind, std::string_view text);

// Writes the text when the kind was not reported within the last interval;
// the line then tells how many reports of the kind were held back since.
bool ReportAtMostEvery(std::string_view kind, std::chrono::steady_clock::duration interval,
                       std::string_view text);

// The program name the lines begin with ("zelvo-serve"); "zelvo" until set.
void SetReportProgram(std::string name);

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_STDERR_REPORT_H_
