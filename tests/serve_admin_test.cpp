// The admin listener read while pages are served and while the catalogue is
// gone: /healthz follows the catalogue, /metrics counts what was served.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "serve_harness.h"

namespace zelvo::e2e {
namespace {

unsigned short AdminPort(const ServedSite& site) {
  const std::regex admin("admin on http://127\\.0\\.0\\.1:([0-9]+)/");
  std::smatch match;
  const std::string err = site.ErrorOutput();
  if (!std::regex_search(err, match, admin)) return 0;
  return static_cast<unsigned short>(std::stoi(match[1]));
}

Response Fetch(unsigned short port, const std::string& target) {
  HttpClient client(port);
  EXPECT_TRUE(client.Send(HttpClient::Get(target)));
  std::optional<Response> response = client.Read();
  EXPECT_TRUE(response) << target;
  return response ? *response : Response{};
}

// The value of one sample line of the exposition, -1 when it is absent.
double Sample(const std::string& text, const std::string& series) {
  const size_t at = text.find("\n" + series + " ");
  if (at == std::string::npos) return -1;
  return std::stod(text.substr(at + series.size() + 2));
}

// Whether the metrics text counts at least its number of every series.
bool CountsAll(const std::string& text,
               const std::vector<std::pair<std::string, double>>& counts) {
  for (const auto& [series, count] : counts) {
    if (Sample(text, series) < count) return false;
  }
  return true;
}

TEST(ServeAdminTest, HealthAndMetricsWhileServingAndWhileTheCatalogueIsGone) {
  ServedSite site("threads = 2\nadmin_listen = \"127.0.0.1:0\"\n");
  const unsigned short admin = AdminPort(site);
  ASSERT_NE(admin, 0) << site.ErrorOutput();

  EXPECT_EQ(Fetch(admin, "/healthz").result_int(), 200);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Fetch(site.port(), "/allmovie.asp").result_int(), 200);
  EXPECT_EQ(Fetch(site.port(), "/help.htm").result_int(), 200);
  EXPECT_EQ(Fetch(site.port(), "/nothing.gif").result_int(), 404);
  HttpClient held(site.port());  // one connection stays open while metrics are read
  ASSERT_TRUE(held.Send(HttpClient::Get("/help.htm")));
  ASSERT_TRUE(held.Read());

  const std::vector<std::pair<std::string, double>> served = {
      {"zelvo_requests_total{page=\"allmovie.asp\",status=\"200\"}", 3},
      {"zelvo_requests_total{page=\"other\",status=\"404\"}", 1},
      {"zelvo_request_duration_seconds_count{page=\"allmovie.asp\"}", 3},
      {"zelvo_request_duration_seconds_bucket{page=\"allmovie.asp\",le=\"+Inf\"}", 3}};
  // An answer is counted just after it has gone out, so the client may have
  // it a moment before; on a busy machine, more than a moment.
  Response metrics;
  Eventually([&] {
    metrics = Fetch(admin, "/metrics");
    return CountsAll(metrics.body(), served);
  });
  EXPECT_EQ(metrics.result_int(), 200);
  EXPECT_NE(metrics[http::field::content_type].find("version=0.0.4"), std::string::npos);
  std::string text = metrics.body();
  for (const auto& [series, count] : served) EXPECT_EQ(Sample(text, series), count) << series << text;
  EXPECT_GT(Sample(text, "zelvo_response_body_bytes_total"), 1000);
  EXPECT_GE(Sample(text, "zelvo_open_connections"), 1);
  EXPECT_EQ(Sample(text, "zelvo_catalogue_handles_in_use"), 0);
  EXPECT_EQ(Sample(text, "zelvo_catalogue_failures_total{kind=\"connect\"}"), 0);

  // The catalogue goes away: health says so, the pages' failures are counted.
  const fs::path db = site.folder() / "catalogue.db", away = site.folder() / "away.db";
  fs::rename(db, away);
  Response health = Fetch(admin, "/healthz");
  EXPECT_EQ(health.result_int(), 503);
  EXPECT_NE(health.body().find("catalogue does not answer"), std::string::npos) << health.body();
  EXPECT_EQ(health.body().find(ServedSite::kPassword), std::string::npos);
  Fetch(site.port(), "/allmovie.asp");
  text = Fetch(admin, "/metrics").body();
  EXPECT_GT(Sample(text, "zelvo_catalogue_failures_total{kind=\"connect\"}") +
                Sample(text, "zelvo_catalogue_failures_total{kind=\"query\"}"),
            0)
      << text;
  // The outage the page absorbed is in the server's own log.
  const std::string err = site.ErrorOutput();
  EXPECT_TRUE(err.find("the catalogue cannot be reached") != std::string::npos ||
              err.find("a catalogue statement failed") != std::string::npos)
      << err;

  fs::rename(away, db);
  EXPECT_EQ(Fetch(admin, "/healthz").result_int(), 200);
  EXPECT_EQ(Fetch(admin, "/nowhere").result_int(), 404);
  EXPECT_EQ(site.Stop(), 0);
}

}  // namespace
}  // namespace zelvo::e2e
