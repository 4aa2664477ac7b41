// A fresh, empty catalogue file in its own temporary folder for each test,
// with a connection string naming it and helpers to run SQL on it.
#ifndef ZELVO_TESTS_CATALOGUE_FIXTURE_H_
#define ZELVO_TESTS_CATALOGUE_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/connection.h"
#include "platform/database.h"
#include "platform/recordset.h"
#include "schema/catalogue_schema.h"
#include "values/variant.h"

namespace zelvo {

class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "zelvo-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    path_ = (dir_ / "catalogue.db").string();
    CreateCatalogue(path_);
  }

  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The connection string the pages build, naming this test's file.
  std::string ConnectionText() const {
    return "driver={sql server};server=;uid=sa;pwd=" + std::string(kPassword) +
           ";database=" + path_ + ";";
  }

  // A connection object as the pages hold it, opened on the catalogue.
  Variant OpenConnection(Backend backend = Backend::kSqlite) const {
    auto connection = std::make_shared<Connection>(backend);
    connection->Open(ConnectionText());
    return Variant(std::shared_ptr<Object>(connection));
  }

  // Runs sql with bound params on a pooled handle.
  ResultSet Run(const std::string& sql, const std::vector<Variant>& params = {}) const {
    Connection connection(Backend::kSqlite);
    connection.Open(ConnectionText());
    return connection.handle().Run(sql, params);
  }

  void AddMovie(int64_t id, const std::string& title, const std::string& category,
                const std::string& dateandtime = "2024-03-05 09:07:00", int canlook = 0) const {
    Run("insert into learning (articleid, title, typeid, dateandtime, canlook) values (?,?,?,?,?)",
        {id, title, category, dateandtime, canlook});
  }

  static constexpr const char* kPassword = "s3cret-Pw";
  std::filesystem::path dir_;
  std::string path_;
};

}  // namespace zelvo

#endif  // ZELVO_TESTS_CATALOGUE_FIXTURE_H_
