/*
 * Finds a lock of this process by comparing the kernel's lock table with the file's inode, process
 * id and start byte.
 */
#include "tests/support/process_locks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace zelvo {

bool ProcessLocksByte(const std::filesystem::path& file, long at) {
  struct stat st {};
  if (stat(file.c_str(), &st) != 0) return false;
  std::ifstream locks("/proc/locks");
  // The device field ends in the inode; the colon keeps inode 42 from matching 142.
  const std::string inode = ":" + std::to_string(st.st_ino);
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string number, kind, mode, type, pid, device;
    long start = -1;
    fields >> number >> kind >> mode >> type >> pid >> device >> start;
    // A waiting lock's line has "->" in the place of kind, so only locks already held count.
    if (kind == "POSIX" && pid == std::to_string(getpid()) && device.ends_with(inode) &&
        start == at) {
      return true;
    }
  }
  return false;
}

}  // namespace zelvo
