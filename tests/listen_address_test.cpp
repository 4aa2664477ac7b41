// The HOST:PORT forms of [server] listen and --listen.
#include "server/listen_address.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

// Port 0 is kept as a value, and the brackets round an IPv6 address keep its colons apart from the
// one before the port.
TEST(ListenAddressTest, ReadsHostAndPort) {
  const auto v4 = ParseListenAddress("127.0.0.1:8080");
  EXPECT_EQ(v4.address().to_string(), "127.0.0.1");
  EXPECT_EQ(v4.port(), 8080);
  const auto any = ParseListenAddress("0.0.0.0:0");
  EXPECT_EQ(any.port(), 0);
  const auto v6 = ParseListenAddress("[::1]:80");
  EXPECT_TRUE(v6.address().is_v6());
  EXPECT_EQ(v6.port(), 80);
}

TEST(ListenAddressTest, RefusesOtherForms) {
  // 65536 is one more than a 16-bit port holds. "::1:80" has no brackets to show where the address
  // ends.
  for (const char* text : {"", "8080", "127.0.0.1", "127.0.0.1:", "127.0.0.1:http",
                           "127.0.0.1:65536", "127.0.0.1:-1", "localhost:8080", "::1:80",
                           "127.0.0.1:80x", "[::1]"}) {
    EXPECT_THROW(ParseListenAddress(text), std::invalid_argument) << text;
  }
}

}  // namespace
}  // namespace zelvo
