// A resource site's collection interface served on loopback by
// tests/collect/recorded_source.py from the recorded pages beside it, on a
// free port, for as long as the object lives (also when a test fails).
#ifndef ZELVO_TESTS_SUPPORT_RECORDED_SOURCE_H_
#define ZELVO_TESTS_SUPPORT_RECORDED_SOURCE_H_

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zelvo::testing {

class RecordedSource {
 public:
  // With cert and key (PEM files), the interface speaks HTTPS.
  explicit RecordedSource(const std::filesystem::path& dir, const std::string& cert = "",
                          const std::string& key = "");
  ~RecordedSource();

  // The interface address of a scenario (a folder of recorded pages), with
  // extra query items such as "fault=2:500" or "charset=gbk".
  std::string Url(const std::string& scenario, const std::string& query = "",
                  const std::string& host = "127.0.0.1") const;

  // The requests answered so far, as path and query.
  std::vector<std::string> Requests() const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  bool tls_ = false;
  std::filesystem::path log_;
};

}  // namespace zelvo::testing

#endif  // ZELVO_TESTS_SUPPORT_RECORDED_SOURCE_H_
