#include "platform/log_index_header.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace zelvo {
namespace {

// The whole header as SQLite sizes it (two copies and the checkpoint's
// counts); a log index shorter than that was never set up.
constexpr off_t kIndexHeaderBytes = 136;

}  // namespace

std::optional<LogIndexHeader> LogIndexHeader::Map(const std::string& database_path) {
  const int fd = open((database_path + "-shm").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  void* mapped = MAP_FAILED;
  if (fstat(fd, &st) == 0 && st.st_size >= kIndexHeaderBytes) {
    mapped = mmap(nullptr, kBytes, PROT_READ, MAP_SHARED, fd, 0);
  }
  close(fd);  // the mapping stays
  if (mapped == MAP_FAILED) return std::nullopt;
  return LogIndexHeader(static_cast<const unsigned char*>(mapped));
}

LogIndexHeader::~LogIndexHeader() = default;

void LogIndexHeader::Unmap::operator()(const unsigned char* p) const {
  munmap(const_cast<unsigned char*>(p), kBytes);
}

LogIndexHeader::Bytes LogIndexHeader::Read() const {
  Bytes bytes;
  // Another process writes this memory: the copy is taken once, and what
  // the caller read before it (as a moment) stays before it.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  std::memcpy(bytes.data(), mapped_.get(), kBytes);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  return bytes;
}

}  // namespace zelvo
