/*
 * Copies large bytes into a memory file, seals and maps it, then drops the heap copy; if a step
 * fails, the view still shows the heap copy.
 */
#include "values/shared_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace zelvo {
namespace {

// A write may take only part of the bytes, so the rest is offered again.
bool WriteAll(int file, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(file, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace

// view_ can be made from bytes_ because bytes_ is declared first.
SharedBytes::SharedBytes(std::string bytes) : bytes_(std::move(bytes)), view_(bytes_) {
  if (bytes_.size() < kFileBytes) return;
  const int file = ::memfd_create("zelvo-shared-bytes", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (file < 0) return;
  constexpr int kSeals = F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL;
  void* mapping = MAP_FAILED;
  // The file is mapped only once sealed: a writable mapping would keep the
  // write seal from being set.
  if (WriteAll(file, bytes_) && ::fcntl(file, F_ADD_SEALS, kSeals) == 0) {
    mapping = ::mmap(nullptr, bytes_.size(), PROT_READ, MAP_SHARED, file, 0);
  }
  if (mapping == MAP_FAILED) {
    ::close(file);
    return;
  }
  file_ = file;
  mapping_ = mapping;
  view_ = std::string_view(static_cast<const char*>(mapping), bytes_.size());
  // Freed last, since view_ pointed into it until the line above.
  bytes_ = std::string();
}

SharedBytes::~SharedBytes() {
  // view_ still has the mapped length, as nothing changes it after construction.
  if (mapping_) ::munmap(mapping_, view_.size());
  if (file_ >= 0) ::close(file_);
}

}  // namespace zelvo
