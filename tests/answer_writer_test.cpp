// An answer written in pieces, shared ones from their files, over a real
// connection: the client receives exactly what Beast would have written.
#include "server/answer_writer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zelvo {
namespace {

// A connected pair of loopback TCP sockets with small buffers, so that a
// long answer never goes in one send.
struct Connection {
  int server = -1;
  int client = -1;

  Connection() {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 1);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    client = ::socket(AF_INET, SOCK_STREAM, 0);
    const int small = 8192;
    ::setsockopt(client, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
    server = ::accept(listener, nullptr, nullptr);
    ::close(listener);
    ::setsockopt(server, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    ::fcntl(server, F_SETFL, ::fcntl(server, F_GETFL) | O_NONBLOCK);
  }
  ~Connection() {
    if (server >= 0) ::close(server);
    if (client >= 0) ::close(client);
  }

  // Everything the client receives until the server's end closes.
  std::string ReadAll() const {
    std::string received;
    char buffer[16384];
    for (ssize_t n; (n = ::read(client, buffer, sizeof buffer)) > 0;) received.append(buffer, n);
    return received;
  }
};

// Bytes that differ along the piece, so that a piece sent from the wrong
// place shows.
std::string Pattern(size_t size, char first) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(first + i % 61);
  return bytes;
}

std::shared_ptr<const SharedBytes> Shared(size_t size, char first) {
  return std::make_shared<const SharedBytes>(Pattern(size, first));
}

// Own bytes around two shared pieces kept in files and one kept in memory.
HttpResponse PiecedAnswer() {
  HttpResponse answer(http::status::ok, 11);
  answer.set(http::field::content_type, "text/html; charset=gb2312");
  std::string own = "<html>" + Pattern(100000, 'a') + "<b>" + Pattern(5000, 'c') + "</html>";
  std::vector<AnswerBytes::Insert> inserts = {{6, Shared(200000, 'm')},
                                              {6, Shared(300, 's')},
                                              {100006, Shared(SharedBytes::kFileBytes, 'n')},
                                              {own.size(), Shared(40000, 'z')}};
  answer.body() = AnswerBytes(std::move(own), std::move(inserts));
  answer.prepare_payload();
  return answer;
}

std::string AsBeastWritesIt(const HttpResponse& answer) {
  std::ostringstream out;
  out << answer;
  return out.str();
}

class AnswerWriterTest : public ::testing::Test {
 protected:
  // sendfile raises SIGPIPE on a connection the client closed, as the
  // server expects and ignores.
  void SetUp() override { std::signal(SIGPIPE, SIG_IGN); }
};

TEST_F(AnswerWriterTest, AnAnswerResumedWhereTheSocketStoppedArrivesWhole) {
  const HttpResponse answer = PiecedAnswer();
  ASSERT_TRUE(answer.body().HasFilePiece());
  Connection connection;
  AnswerWriter writer(answer);
  boost::system::error_code error;
  ASSERT_FALSE(writer.WriteAtOnce(connection.server, error)) << "the buffers hold it all";
  std::string received;
  std::thread client([&] { received = connection.ReadAll(); });
  int rounds = 1;
  while (!writer.WriteAtOnce(connection.server, error)) {
    pollfd ready{connection.server, POLLOUT, 0};
    ::poll(&ready, 1, 1000);
    ++rounds;
  }
  EXPECT_FALSE(error) << error.message();
  ::shutdown(connection.server, SHUT_WR);
  client.join();
  EXPECT_GT(rounds, 2);
  EXPECT_TRUE(received == AsBeastWritesIt(answer)) << received.size() << " bytes";
}

// What WriteAtOnce leaves, written elsewhere, completes the answer.
TEST_F(AnswerWriterTest, TheRestCompletesTheAnswer) {
  const HttpResponse answer = PiecedAnswer();
  Connection connection;
  AnswerWriter writer(answer);
  boost::system::error_code error;
  ASSERT_FALSE(writer.WriteAtOnce(connection.server, error));
  std::string received;
  std::thread client([&] { received = connection.ReadAll(); });
  ::fcntl(connection.server, F_SETFL, ::fcntl(connection.server, F_GETFL) & ~O_NONBLOCK);
  for (const boost::asio::const_buffer& buffer : writer.Rest()) {
    const char* data = static_cast<const char*>(buffer.data());
    for (size_t done = 0; done < buffer.size();) {
      const ssize_t n = ::write(connection.server, data + done, buffer.size() - done);
      ASSERT_GT(n, 0);
      done += static_cast<size_t>(n);
    }
  }
  ::shutdown(connection.server, SHUT_WR);
  client.join();
  EXPECT_TRUE(received == AsBeastWritesIt(answer)) << received.size() << " bytes";
}

TEST_F(AnswerWriterTest, AClosedConnectionIsAFailureNotAWait) {
  const HttpResponse answer = PiecedAnswer();
  Connection connection;
  // Closed with unread bytes and no linger: the client's end resets.
  linger reset{1, 0};
  ::setsockopt(connection.client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  ::close(connection.client);
  connection.client = -1;
  AnswerWriter writer(answer);
  boost::system::error_code error;
  bool done = false;
  for (int i = 0; i < 100 && !done; ++i) done = writer.WriteAtOnce(connection.server, error);
  EXPECT_TRUE(done);
  EXPECT_TRUE(error);
}

}  // namespace
}  // namespace zelvo
