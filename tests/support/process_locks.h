// The POSIX locks the kernel lists for this process (/proc/locks).
#ifndef ZELVO_TESTS_SUPPORT_PROCESS_LOCKS_H_
#define ZELVO_TESTS_SUPPORT_PROCESS_LOCKS_H_

#include <filesystem>

namespace zelvo {

// Whether this process holds a POSIX lock that starts at byte `at` of file.
bool ProcessLocksByte(const std::filesystem::path& file, long at);

}  // namespace zelvo

#endif  // ZELVO_TESTS_SUPPORT_PROCESS_LOCKS_H_
