// The page analysis without a browser: the session drives a fake page whose
// scripts answer from a table, on a fake clock.
#include "download/analysis_session.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <deque>
#include <map>

#include "download/link_check.h"
#include "download/service_scripts.h"
#include "settings/settings_store.h"
#include "support/loopback_server.h"
#include "support/program_folder.h"

using namespace download;

namespace {

// A page and a clock: scripts answer at once from `answer`, waits run in
// the order of their times, workers run their job at once.
class FakePage : public PageDriver {
 public:
  // Consulted at the moment RunScript is called, not when the result is delivered. While it is
  // empty, a script yields an invalid QVariant.
  std::function<QVariant(const QString& script)> answer;
  std::vector<std::string> loads;
  int stops = 0;
  int64_t now = 0;

  void Load(const std::string& url) override { loads.push_back(url); }
  void StopLoading() override { ++stops; }
  // The value is worked out now but handed over through the queue, so the session's callback never
  // runs inside its own call to RunScript.
  void RunScript(const QString& script, std::function<void(const QVariant&)> then) override {
    const QVariant value = answer ? answer(script) : QVariant();
    Later(0, [then, value] { then(value); });
  }
  void After(int ms, std::function<void()> then) override { Later(ms, std::move(then)); }
  // The job has finished by the time this returns; only its completion is queued. A job therefore
  // cannot wait for anything that a later pending step would do.
  void Work(std::function<void()> job, std::function<void()> then) override {
    job();
    Later(0, std::move(then));
  }
  // Runs what is due, in time order, until nothing is left (or a bound).
  void Run(int64_t until = INT64_MAX) {
    // The step bound ends a session that keeps queueing new waits, so such a test fails on its
    // expectations instead of hanging.
    for (int steps = 0; steps < 100000 && !pending_.empty(); ++steps) {
      auto next = pending_.begin();
      // Returns before the clock is moved, so `now` stays at the time of the last step run, not at
      // `until`.
      if (next->first.first > until) return;
      now = next->first.first;
      // Taken out of the map before it is called, because the step may queue more work through
      // Later and must not still be listed itself.
      std::function<void()> f = std::move(next->second);
      pending_.erase(next);
      f();
    }
  }
  bool Idle() const { return pending_.empty(); }

 private:
  void Later(int ms, std::function<void()> f) {
    // The key is the due time, then the order of queueing. At time 0, After(50) followed by
    // RunScript gives the keys (50, 0) and (0, 1), so the script's answer runs first. The counter
    // also keeps keys unique; without it emplace would drop a second step due at the same time.
    pending_.emplace(std::make_pair(now + ms, order_++), std::move(f));
  }
  std::map<std::pair<int64_t, int>, std::function<void()>> pending_;
  int order_ = 0;
};

struct FakeView : AnalysisView {
  std::vector<std::string> notices;
  // Minus one tells "no progress was ever shown" from a progress of 0, which a stopped analysis
  // shows.
  int progress = -1;
  std::string caption;
  // One entry for each ending, so a test sees how often an analysis ended as well as how.
  std::vector<bool> ended;
  int started = 0;
  std::string title;
  void ShowProgress(int p, const std::string& c) override { progress = p, caption = c; }
  void ShowNotice(const std::string& text) override { notices.push_back(text); }
  void AnalysisStarted() override { ++started; }
  void AnalysisEnded(bool found) override { ended.push_back(found); }
  void TitleFound(const std::string& t) override { title = t; }
};

// The 32 by 24 size comes back in the thumbnail check, which tells a decoded picture from an empty
// one.
std::string Png() {
  QImage img(32, 24, QImage::Format_RGB32);
  img.fill(Qt::blue);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, "PNG");
  return bytes.toStdString();
}

QVariant Links(std::initializer_list<std::pair<const char*, const char*>> links) {
  QVariantList list;
  for (const auto& [text, address] : links) list.push_back(QVariantList{text, address});
  return list;
}

class AnalysisSessionTest : public ::testing::Test {
 protected:
  // The session member is already built when this runs, so these settings take effect only because
  // they are read after its construction.
  void SetUp() override {
    settings::SettingsStore store;
    store.ini().WriteText("Links", settings::links::kVimeoHost, "vimeo.test");
    store.ini().WriteText("Links", settings::links::kSiteAnalysisService, "http://service.test/analyse");
    server.Put("/thumb.png", Png());
  }
  // The general service's page: a document, the walk's tags, links that
  // appear at the `links_at`th look, and the markup with its info block.
  void GeneralPage(bool document, int links_at, bool info) {
    // The three parameters are copied into the closure, since they are gone when a script is
    // answered. The counter is reached through `this`, so a test can reset it between analyses.
    page.answer = [=, this](const QString& js) -> QVariant {
      if (js == scripts::HasDocument()) return document;
      if (js == scripts::Links()) {
        // With links_at = 3 the first and second looks find nothing and the third gets the links;
        // with 1 they are there at once.
        if (++looks < links_at) return QVariantList();
        return Links({{"? Download ", "http://media.test/low.flv"},
                      {"About", "/about"},
                      {"? Download ", "http://media.test/high.mp4"}});
      }
      if (js == scripts::Markup()) {
        // Each heading is paired with a download link by order: "FLV" and "320x240 low" become the
        // first quality's text. The "About" link must be passed over, so three links give two
        // qualities.
        std::string markup =
            "<P><SPAN>? DOWNLOAD FLV</SPAN>: <B>320x240 low</B></P><P><SPAN>? DOWNLOAD MP4</SPAN>: "
            "<B>640x360 "
            "high</B></P>";
        // The title carries characters that the session replaces: the colon, space and quote in
        // the middle become three underscores, giving My_Video___Test_.
        if (info)
          markup += "<DIV id=info class=j><IMG class=m src=\"" + server.Url("/thumb.png") +
                    "\"><A href=/v/1>My Video: \"Test\"</A></DIV>";
        return QVariantMap{{"markup", QString::fromStdString(markup)},
                           {"url", "http://service.test/analyse"}};
      }
      // The walk's script is recognised by a word in it, so this stands after the exact
      // comparisons.
      if (js.contains("submit")) return QStringList{"HTML", "INPUT", "FORM"};
      return QVariant();
    };
  }
  void Loaded(bool ok = true) {
    session.OnLoadStarted();
    session.OnLoadFinished(ok);
  }

  testsupport::ProgramFolderScope folder{testsupport::ProgramFolderScope::kNone};
  testsupport::LoopbackServer server;
  FakePage page;
  FakeView view;
  // Declared after the page and the view because it is built from them; it is also destroyed
  // before them.
  AnalysisSession session{page, view};
  // Start does not reset this. A test that needs the full number of empty looks in a second
  // analysis must set it back to 0 itself.
  int looks = 0;
};

TEST_F(AnalysisSessionTest, GeneralFlowEndsWithQualitiesTitleAndThumbnail) {
  GeneralPage(true, 3, true);
  session.Start("https://vimeo.test/12345");
  EXPECT_EQ(view.started, 1);
  // The service page is asked for within Start, before any queued step has run.
  ASSERT_EQ(page.loads, (std::vector<std::string>{"http://service.test/analyse"}));
  EXPECT_TRUE(session.Analysing());
  Loaded();
  page.Run();
  EXPECT_FALSE(session.Analysing());
  EXPECT_TRUE(view.notices.empty()) << view.notices.front();
  ASSERT_EQ(view.ended, (std::vector<bool>{true}));
  ASSERT_EQ(session.Qualities().size(), 2u);
  EXPECT_EQ(session.Qualities()[0].Text, "FLV, 320x240 low");
  EXPECT_EQ(session.Qualities()[0].Link, "http://media.test/low.flv");
  EXPECT_EQ(session.Qualities()[1].Link, "http://media.test/high.mp4");
  EXPECT_EQ(view.title, "My_Video___Test_");
  EXPECT_TRUE(session.ThumbnailLoaded());
  EXPECT_EQ(session.Thumbnail().size(), QSize(32, 24));
  EXPECT_EQ(session.Kind(), SiteKind::General);
  EXPECT_EQ(view.progress, 100);
  EXPECT_EQ(view.caption, "Finish.");
  EXPECT_NE(session.Tags().find("INPUT"), std::string::npos);
  EXPECT_EQ(looks, 3) << "the links were looked for until they came";
  // The start waited for the service's own start time after the load.
  EXPECT_GE(page.now, session.Timing().GeneralStart);
}

// Each way the service fails ends the analysis stopped, with the error
// message, once.
TEST_F(AnalysisSessionTest, FailuresEndTheAnalysisStoppedWithTheErrorMessage) {
  // A links_at of 31 makes each of the thirty looks come back empty; the links would only appear
  // at the next one.
  struct Case {
    const char* what;
    bool load, loaded_ok, document;
    int links_at;
    std::string line;
  } cases[] = {
      {"the page never loads", false, true, true, 1, ""},
      {"the load failed", true, false, true, 1, ""},
      {"no document", true, true, false, 1, ""},
      {"no links after thirty looks", true, true, true, 31, std::string("\n") + kNoVideoLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view = FakeView();
    looks = 0;
    GeneralPage(c.document, c.links_at, true);
    session.Start("https://vimeo.test/1");
    // Without the load signals only a wait queued by Start can end the analysis. The fake clock
    // jumps to it, so the case takes no real time.
    if (c.load) Loaded(c.loaded_ok);
    page.Run();
    EXPECT_FALSE(session.Analysing());
    EXPECT_EQ(view.ended, (std::vector<bool>{false}));
    EXPECT_EQ(view.notices, (std::vector<std::string>{kAnalysisError + c.line}));
    EXPECT_EQ(view.caption, "Stop");
    EXPECT_EQ(view.progress, 0);
    EXPECT_TRUE(session.Qualities().empty());
  }
}

// Closing, or a new analysis, abandons the running one: what of it is
// still pending (waits, script answers, worker results) changes nothing.
TEST_F(AnalysisSessionTest, AnAbandonedAnalysisLeavesNoTrace) {
  GeneralPage(true, 5, true);
  session.Start("https://vimeo.test/1");
  Loaded();
  // Stops the fake clock part way, leaving steps in the queue for Close to make harmless.
  page.Run(session.Timing().GeneralStart + 60);  // in the middle of the link polls
  ASSERT_TRUE(session.Analysing());
  const int stops = page.stops;
  const AnalysisSession::Running was = session.Close();
  EXPECT_TRUE(was.Analysis);
  EXPECT_FALSE(was.SizeCheck);
  EXPECT_EQ(page.stops, stops + 1) << "the page's loading was stopped";
  EXPECT_EQ(view.ended, (std::vector<bool>{false}));
  EXPECT_EQ(view.caption, "Stop");
  page.Run();  // everything the abandoned analysis left pending
  EXPECT_EQ(view.ended, (std::vector<bool>{false}));
  EXPECT_TRUE(view.notices.empty());
  EXPECT_TRUE(session.Qualities().empty());
  EXPECT_EQ(session.Close().Analysis, false) << "nothing runs any more";

  // A new analysis replaces a running one without a word; only the last ends.
  session.Start("https://vimeo.test/2");
  // Nothing is run between the two starts, so the first one's waits are still queued when the
  // second begins.
  session.Start("https://vimeo.test/3");
  Loaded();
  page.Run();
  EXPECT_EQ(view.ended, (std::vector<bool>{false, true}));
}

// With no fallback set the refusal comes inside Start itself: the checks follow without a Run.
// With one set, the same address is analysed by it.
TEST_F(AnalysisSessionTest, AnAddressNoServiceTakesGoesToTheFallbackOrIsRefused) {
  session.Start("https://elsewhere.test/v/1");
  EXPECT_EQ(view.notices, (std::vector<std::string>{kInvalidUrl}));
  EXPECT_EQ(view.ended, (std::vector<bool>{false}));
  EXPECT_TRUE(page.loads.empty());

  int calls = 0;
  session.SetFallbackAnalyser([&](const std::string& address, const std::atomic<bool>&) {
    ++calls;
    PageAnalysis a;
    // Success depends on the address, so a changed or shortened one would show as a failed
    // analysis.
    a.Ok = address == "https://elsewhere.test/v/1";
    a.Title = "A/B";
    a.Qualities = {{"mp4, 640x360", "", "18", 1000}};
    a.CookiesWithheld = true;
    return a;
  });
  view = FakeView();
  // The view is kept over both runs, so it collects two endings but only one notice, although each
  // result reports withheld cookies.
  for (int run = 0; run < 2; ++run) {
    session.Start("https://elsewhere.test/v/1");
    page.Run();
  }
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(view.notices, (std::vector<std::string>{kCookiesWithheld})) << "said once";
  EXPECT_EQ(view.ended, (std::vector<bool>{true, true}));
  ASSERT_EQ(session.Qualities().size(), 1u);
  EXPECT_EQ(session.Qualities()[0].YtDlpFormat, "18");
  EXPECT_EQ(view.title, "A_B");
  EXPECT_FALSE(session.ThumbnailLoaded());
  EXPECT_TRUE(page.loads.empty()) << "no service page for the fallback";
}

}  // namespace
