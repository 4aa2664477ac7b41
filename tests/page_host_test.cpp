// Page objects: the variable surface, the per-thread context and the two
// error modes with the log they write.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "component/class_table.h"
#include "dispatch/page_script.h"
#include "host/error_log.h"
#include "host/page_object.h"
#include "platform/recordset.h"

namespace zelvo {
namespace {

// These three names follow the seven common variables of a page, so rst, i and typeid take
// positions 7, 8 and 9 and the page has 10 variables. Adding or reordering names here shifts the
// positions that VariablesByNameAndPosition expects.
#define PROBE_VARIABLES(X) X(rst) X(i) X(typeid)

// A page whose body is given by the test.
class ProbePage : public PageObject {
  ZELVO_PAGE_VARIABLES(PROBE_VARIABLES)

 public:
  ProbePage() : PageObject("probe.asp", kVariableNames) {}
  std::function<void(ProbePage&)> body;
  void AspClassInit() override { body(*this); }
  using PageObject::var;

  // The result is assigned before the throw so that a test can see what Handled returns after a
  // failure: the value set so far, here "partial", and not an empty one.
  Variant Fails(std::string_view procedure, std::string description) {
    return Handled(procedure, [&](Variant& result) {
      result = "partial";
      throw Failure(5, description);
    });
  }
  // A page end raised inside a handled procedure must leave it again, unlike the failure in Fails,
  // which Handled logs and absorbs.
  Variant EndsPage() {
    return Handled("showpage", [&](Variant&) { throw PageEnd(); });
  }
};

class PageHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name make the folder unique, so test processes running side by
    // side do not write to each other's logs.
    dir_ = std::filesystem::temp_directory_path() /
           ("zelvo-host-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    SetLogDirectory(dir_);
    response_ = std::make_shared<Response>();
    // The request is made from four empty lists, so pages run here see no request values.
    auto request = std::make_shared<Request>(Request::Pairs{}, Request::Pairs{}, Request::Pairs{},
                                             Request::Pairs{});
    context_ = MakeCallContext(Backend::kSqlite, request, response_);
  }
  void TearDown() override {
    // The secret is set through a free function and not held by the fixture, so it is cleared here
    // to keep one test's secret from masking text in the next.
    SetLogSecret("");
    std::filesystem::remove_all(dir_);
  }

  // Runs body as the page's AspClassInit within a call.
  void Run(std::function<void(ProbePage&)> body) {
    // The scope must be opened before the page is made, because the page takes its context on
    // creation. Locals are destroyed in reverse order, so the page also goes before the call ends.
    CallScope call(context_);
    ProbePage page;
    page.body = std::move(body);
    page.AspClassInit();
  }

  // Binary mode keeps the CR LF pairs that separate the lines. A log that was never written cannot
  // be opened and gives an empty list, which is how tests check that nothing was logged.
  std::vector<std::string> LogLines() const {
    std::ifstream f(dir_ / kLogFileName, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    std::vector<std::string> lines;
    std::string text = ss.str();
    // Each round takes the text up to the next CR LF and resumes two characters on: for
    // "a\r\nb\r\n" the ends are 1 and 4. Text after the last CR LF is not returned, so an
    // unfinished line does not count.
    for (size_t pos = 0, end; (end = text.find("\r\n", pos)) != std::string::npos; pos = end + 2) {
      lines.push_back(text.substr(pos, end - pos));
    }
    return lines;
  }

  std::filesystem::path dir_;
  std::shared_ptr<Response> response_;
  std::shared_ptr<ObjectContext> context_;
};

TEST_F(PageHostTest, ResumeNextSkipsFailingUnitsAndGuardsConditions) {
  Run([](ProbePage& p) {
    p.Write("a");
    p.Write([] { return Variant(Nothing().text()); });  // a failing write writes nothing
    p.Do([] { throw Failure(13, "Type mismatch"); });
    p.Write("b");
    // A condition that fails counts as entered: the branch runs although the test never yielded
    // true.
    if (p.If([]() -> bool { throw Failure(13, "x"); })) p.Write("[branch ran]");
    int rounds = 0;
    // The first call returns true and the body writes once; the second call throws, which ends the
    // loop. Treating this failure like the one in If would loop for ever.
    while (p.While([&]() -> bool {
      if (++rounds > 1) throw Failure(3704, "closed");
      return true;
    })) {
      p.Write("[loop]");
    }
    p.Write("c");
  });
  EXPECT_EQ(response_->body(), "ab[branch ran][loop]c");
  EXPECT_TRUE(LogLines().empty()) << "resume-next mode logs nothing";
}

TEST_F(PageHostTest, HandlerLogsEachFailureInOrderAndPassesThePageEnd) {
  SetLogSecret("s3cret");
  Run([](ProbePage& p) {
    EXPECT_EQ(p.Fails("todays", "first failure").text(), "partial");
    // The secret is placed inside the description so that the log line can be checked for the mask
    // "***" in its place.
    p.Fails("gettipnum1", "second with pwd=s3cret; in it");
    // This call must add no log line, so the count below stays at two.
    EXPECT_THROW(p.EndsPage(), Failure);
  });
  const auto lines = LogLines();
  // The lines are indexed below, so a wrong count has to stop the test here.
  ASSERT_EQ(lines.size(), 2u);
  const std::regex layout(R"(\d{4}-\d{1,2}-\d{1,2} \d{1,2}:\d\d:\d\d    \\probe\.asp, todays: first failure)");
  EXPECT_TRUE(std::regex_match(lines[0], layout)) << lines[0];
  EXPECT_NE(lines[1].find("\\probe.asp, gettipnum1: second with pwd=***; in it"), std::string::npos)
      << lines[1];
}

TEST_F(PageHostTest, PageEndStopsTheResponse) {
  Run([](ProbePage& p) {
    p.Write("kept");
    // In this mode ending the page does not throw out of the body: the error number records it,
    // the statements after it still run, and their output is discarded.
    p.EndPage();
    EXPECT_EQ(p.error_number(), kPageEndNumber);
    p.Write("dropped");
  });
  EXPECT_EQ(response_->body(), "kept");
  EXPECT_TRUE(response_->ended());
}

TEST_F(PageHostTest, UnwritableLogFolderChangesNothing) {
  // None of these nested folders is created, so the log file cannot be opened. The handled failure
  // must then stay silent and the page carry on.
  SetLogDirectory(dir_ / "no" / "such" / "folder");
  Run([](ProbePage& p) {
    p.Fails("todays", "lost");
    p.Write("page goes on");
  });
  EXPECT_EQ(response_->body(), "page goes on");
}

TEST_F(PageHostTest, VariablesByNameAndPosition) {
  CallScope call(context_);
  ProbePage page;
  EXPECT_EQ(page.variable_count(), 10u);
  EXPECT_EQ(page.variable_name(0), "connstr");
  EXPECT_EQ(page.variable_name(6), "conn");
  // Names are matched without regard to case, while a position counts the common variables first.
  EXPECT_EQ(page.variable_position("TypeID"), 9u);
  EXPECT_TRUE(page.Get("rst").is_empty());
  page.Let("TYPEID", Variant("动作片"));
  EXPECT_EQ(page.Get(9).text(), "动作片");
  EXPECT_EQ(page.var(ProbePage::v_typeid).text(), "动作片");
  page.Set(ProbePage::v_rst, Variant(std::shared_ptr<Object>(std::make_shared<Recordset>())));
  EXPECT_TRUE(page.Get("rst").is_object());
  // Set takes objects and Let takes plain values; using either with the other kind throws.
  EXPECT_THROW(page.Set("i", Variant(1)), Failure);
  EXPECT_THROW(page.Let("rst", Nothing()), Failure);
  EXPECT_THROW(page.Get("nosuch"), Failure);
}

TEST_F(PageHostTest, ContextIsBoundOnCreationAndEmptiedOnDestruction) {
  {
    CallScope call(context_);
    // The inner block ends the page and then the call, so the check after it sees the state left
    // behind by the destructor.
    ProbePage page;
    const PageContext& pc = ThreadPageContext();
    EXPECT_TRUE(pc.object_context && pc.application && pc.server && pc.session && pc.request &&
                pc.response);
  }
  EXPECT_TRUE(ThreadPageContext().empty());
  {
    ProbePage outside_a_call;
    EXPECT_TRUE(ThreadPageContext().empty());
  }
}

TEST_F(PageHostTest, EveryPageOutsideACallReturnsNormally) {
  for (const PageClass& c : PageClasses()) {
    auto page = c.create();
    EXPECT_NO_THROW(page->AspClassInit()) << c.page;
    EXPECT_TRUE(ThreadPageContext().empty()) << c.page;
  }
}

TEST_F(PageHostTest, EveryClassBeginsWithTheCommonVariables) {
  const char* common[] = {"connstr", "db", "sqlserver", "sqluid", "sqlpwd", "sqldatabase", "conn"};
  // The counts follow the order of PageClasses(), one entry for each class. A page class added,
  // moved or given another variable needs its entry changed here too.
  const size_t counts[] = {19, 13, 22, 14, 23, 19, 23, 23};
  size_t n = 0;
  for (const PageClass& c : PageClasses()) {
    for (size_t p = 0; p < 7; ++p) EXPECT_EQ(c.variable_names[p], common[p]) << c.page;
    EXPECT_EQ(c.variable_names.size(), counts[n++]) << c.page;
  }
}

}  // namespace
}  // namespace zelvo
