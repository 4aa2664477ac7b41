// zelvo-serve's signals under load: SIGHUP puts a changed configuration in
// force and refuses a broken one without a failed request or a dropped
// connection; SIGUSR1 reopens a rotated access log.
#include <gtest/gtest.h>

#include <atomic>

#include "serve_harness.h"

namespace zelvo::e2e {
namespace {

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(ServeReloadTest, SighupUnderLoadTakesTheNewConfigurationAndRefusesABadOne) {
  ServedSite site("threads = 4\n");
  const std::string original = Slurp(site.config());

  // Clients on kept-alive connections, each asking for the all-movies page
  // again and again; every answer must be a whole 200.
  std::atomic<bool> stop{false};
  std::atomic<int> answered{0}, failed{0}, reloaded_seen{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < 4; ++c) {
    clients.emplace_back([&] {
      HttpClient client(site.port());
      while (!stop) {
        if (!client.Send(HttpClient::Get("/allmovie.asp"))) return void(++failed);
        const std::optional<Response> response = client.Read();
        if (!response || response->result_int() != 200) return void(++failed);
        ++answered;
        if (response->body().find("reloaded.example") != std::string::npos) ++reloaded_seen;
        if (response->body().find("unregistered.example") != std::string::npos) ++failed;
      }
    });
  }
  ASSERT_TRUE(Eventually([&] { return answered > 20; }));

  WriteFile(site.config(), Replaced(original, "siteurl = \"http://127.0.0.1:8080/\"",
                                    "siteurl = \"http://reloaded.example/\""));
  kill(site.pid(), SIGHUP);
  EXPECT_TRUE(Eventually([&] { return reloaded_seen > 10; })) << site.ErrorOutput();
  EXPECT_TRUE(Eventually([&] {
    return site.ErrorOutput().find("reloaded the configuration") != std::string::npos;
  }));

  // A broken file is refused with its errors, and the running site stays.
  WriteFile(site.config(), Replaced(original, "siteurl = \"http://127.0.0.1:8080/\"",
                                    "siteurl = \"http://no-slash\"\nspeed = 3"));
  kill(site.pid(), SIGHUP);
  EXPECT_TRUE(Eventually([&] {
    return site.ErrorOutput().find("refused the changed configuration") != std::string::npos;
  }));
  const std::string err = site.ErrorOutput();
  EXPECT_NE(err.find("site.siteurl: must end with \"/\""), std::string::npos) << err;
  EXPECT_NE(err.find("site.speed: unknown key"), std::string::npos) << err;
  const int before = reloaded_seen;
  EXPECT_TRUE(Eventually([&] { return reloaded_seen > before + 10; }));

  // A file that reads well but whose pages cannot be made (their classes
  // are no longer registered) is refused too, and none of it comes into
  // force: not its site address either, which the pages would show at once.
  const fs::path registry = std::getenv("ZELVO_REGISTRY");
  const fs::path aside = site.folder() / "registry-aside";
  fs::rename(registry, aside);
  fs::create_directory(registry);
  WriteFile(site.config(), Replaced(original, "siteurl = \"http://127.0.0.1:8080/\"",
                                    "siteurl = \"http://unregistered.example/\""));
  const size_t refusals = Count(site.ErrorOutput(), "refused the changed configuration");
  kill(site.pid(), SIGHUP);
  EXPECT_TRUE(Eventually([&] {
    return Count(site.ErrorOutput(), "refused the changed configuration") > refusals;
  })) << site.ErrorOutput();
  const int still = reloaded_seen;
  EXPECT_TRUE(Eventually([&] { return reloaded_seen > still + 10; }));
  fs::remove(registry);
  fs::rename(aside, registry);

  // The server still takes the next good file.
  WriteFile(site.config(), original);
  const size_t reloads = Count(site.ErrorOutput(), "reloaded the configuration");
  kill(site.pid(), SIGHUP);
  EXPECT_TRUE(Eventually([&] {
    return Count(site.ErrorOutput(), "reloaded the configuration") > reloads;
  })) << site.ErrorOutput();

  stop = true;
  for (auto& t : clients) t.join();
  EXPECT_EQ(failed, 0);
  EXPECT_GT(answered, 40);
  EXPECT_EQ(site.Stop(), 0);
}

TEST(ServeReloadTest, Sigusr1ReopensARotatedAccessLog) {
  ServedSite site;
  auto get = [&](const std::string& target) {
    HttpClient client(site.port());
    ASSERT_TRUE(client.Send(HttpClient::Get(target)));
    ASSERT_TRUE(client.Read());
  };
  get("/help.htm?before");
  ASSERT_TRUE(Eventually([&] { return site.AccessLogText().find("before") != std::string::npos; }));
  fs::rename(site.folder() / "access.log", site.folder() / "access.log.1");
  kill(site.pid(), SIGUSR1);
  ASSERT_TRUE(Eventually([&] { return fs::exists(site.folder() / "access.log"); }));
  get("/help.htm?after");
  EXPECT_TRUE(Eventually([&] { return site.AccessLogText().find("after") != std::string::npos; }));
  EXPECT_EQ(Slurp(site.folder() / "access.log.1").find("after"), std::string::npos);
  EXPECT_EQ(site.Stop(), 0);
}

}  // namespace
}  // namespace zelvo::e2e
