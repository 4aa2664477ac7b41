// Bytes that never change once made, which any number of answers hold and
// send at once (the jump menu of a listing, the same for each of its pages).
//
// Large ones are kept in a sealed memory file: a server sends them to a
// socket from the file's pages (sendfile), which the kernel then lends to
// the connection instead of copying the bytes into fresh pages it must
// first clear. Sealed, the file can never be written again, so a page lent
// to a connection that has not yet taken it never changes under it, even
// after the bytes are let go. Smaller ones, whose copy costs less than a
// call of its own, and any the system gives no such file for, are kept in
// memory. Thread-safe: nothing changes after construction.
#ifndef ZELVO_VALUES_SHARED_BYTES_H_
#define ZELVO_VALUES_SHARED_BYTES_H_

#include <string>
#include <string_view>

namespace zelvo {

class SharedBytes {
 public:
  // Bytes of at least this many are kept in a file.
  static constexpr size_t kFileBytes = size_t{32} << 10;

  explicit SharedBytes(std::string bytes);
  ~SharedBytes();
  SharedBytes(const SharedBytes&) = delete;
  SharedBytes& operator=(const SharedBytes&) = delete;

  std::string_view view() const { return view_; }
  size_t size() const { return view_.size(); }
  // The sealed file that holds the bytes from its start, or -1 when they
  // are kept in memory only.
  int file() const { return file_; }

 private:
  std::string bytes_;  // when kept in memory
  int file_ = -1;
  void* mapping_ = nullptr;  // of the file, read-only
  std::string_view view_;
};

}  // namespace zelvo

#endif  // ZELVO_VALUES_SHARED_BYTES_H_
