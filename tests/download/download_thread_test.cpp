/*
 * Runs real download threads against a loopback HTTP server and checks what they leave in the task
 * row, the target folder and Download.ini. Begin turns a row into a request and starts the thread,
 * and WaitFor pumps the event loop until it has finished, after which the results can be read. A
 * stalling response holds a transfer open so that tests can stop, abandon or observe it midway;
 * its release flag must be set before the server goes away. A derived fixture serves small HTML
 * pages for the yt-dlp route and skips its tests when that program is absent.
 */
#include "download/download_thread.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QTest>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "download/http.h"
#include "download/ytdlp.h"
#include "settings/ini_file.h"
#include "support/fixtures.h"
#include "support/loopback_server.h"

using namespace download;
namespace fs = std::filesystem;

// Sizes are bytes divided by 1048576: 1572864 gives 1.50, and 5 shifted left by 40 gives
// 5,242,880.00 with thousands separators. Times are in microseconds and cut, not rounded: 14347
// seconds plus 999999 microseconds still reads 03:59:07.
TEST(DownloadTexts, TransferAndRemainingTime) {
  EXPECT_EQ(TransferText(0, 1), "0.00 MB / 0.00 MB");
  EXPECT_EQ(TransferText(1572864, int64_t(2048) * 1048576), "1.50 MB / 2,048.00 MB");
  EXPECT_EQ(TransferText(int64_t(1234567) * 1048576, int64_t(5) << 40), "1,234,567.00 MB / 5,242,880.00 MB");
  EXPECT_EQ(RemainingTimeText(65 * 1000000LL), "Remaining time: 00:01:05");
  EXPECT_EQ(RemainingTimeText(int64_t(3 * 3600 + 59 * 60 + 7) * 1000000 + 999999),
            "Remaining time: 03:59:07");
}

namespace {

// A server that sends a first part and then holds the line until released.
struct Staller {
  // Atomic, as is `started`, because the content provider runs on a server thread while the test
  // sets or reads them.
  std::atomic<bool> release{false};
  std::atomic<bool> started{false};
  void Serve(httplib::Response& res) {
    // Announces 1 MiB but delivers 4096 bytes, so the client keeps waiting for the rest. The
    // provider is called again with offset 4096 and sleeps there until released; returning false
    // then breaks off the response.
    res.set_content_provider(size_t(1) << 20, "video/mp4",
                             [this](size_t offset, size_t, httplib::DataSink& sink) {
                               if (offset == 0) {
                                 static const std::string part(4096, 's');
                                 // Set before the write, so seeing it means the request has
                                 // arrived, not that the client has the bytes. Tests that need the
                                 // bytes counted also wait for the row's text.
                                 started = true;
                                 return sink.write(part.data(), part.size());
                               }
                               while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                               return false;
                             });
  }
  // The same without announcing a length.
  void ServeUnsized(httplib::Response& res) {
    // Chunked transfer carries no total, so the client can show only what has come in.
    res.set_chunked_content_provider("video/mp4", [this](size_t offset, httplib::DataSink& sink) {
      if (offset == 0) {
        static const std::string part(4096, 's');
        started = true;
        return sink.write(part.data(), part.size());
      }
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return false;
    });
  }
};

// A row, the window around it and the folder it downloads into.
class DownloadThreadTest : public ::testing::Test {
 protected:
  // `ui` lives in the test's thread, whose event loop WaitFor pumps. A TaskCount of 3 is what
  // makes the finished row's output name end in 4.
  void SetUp() override {
    profile.Ext = ".mp4";
    hooks.Ui = &ui;
    hooks.Repaint = [this] { ++repaints; };
    hooks.ProbeInputs = [this] {
      tasks::ProbeInput in;
      in.Profile = &profile;
      in.TaskCount = 3;
      return in;
    };
    hooks.BecameSource = [this](tasks::TDVDItem&) { ++sources; };
  }

  // On the heap because the request keeps a plain pointer to the row: its address must hold while
  // the thread runs, even if the owning unique_ptr is moved into a vector.
  std::unique_ptr<tasks::TDVDItem> Row(const std::string& link) {
    auto item = std::make_unique<tasks::TDVDItem>();
    item->Downloading = true;
    item->DownloadLink = link;
    item->SourcePage = "http://page.example/watch";
    return item;
  }

  // An `expected` of 0 means the size is not known. A non-empty format sends the download through
  // yt-dlp; with an empty one the link is fetched directly.
  std::shared_ptr<TDownloadThread> Begin(tasks::TDVDItem& item, int64_t expected, const std::string& name,
                                         const std::string& ytdlp_format = "") {
    TDownloadThread::Request r;
    r.Item = &item;
    r.Expected = expected;
    r.Page = item.SourcePage;
    r.Target = dir.file(name);
    r.Link = item.DownloadLink;
    r.YtDlpFormat = ytdlp_format;
    auto thread = TDownloadThread::Start(r, hooks);
    item.DownloadThread = thread;
    return thread;
  }

  // Runs the event loop until the threads are done; a hung transfer fails
  // the test instead of the run.
  void WaitFor(const std::vector<std::shared_ptr<TDownloadThread>>& threads) {
    QElapsedTimer clock;
    clock.start();
    auto done = [&] {
      for (auto& t : threads)
        if (!t->Finished()) return false;
      return true;
    };
    while (!done() && clock.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // A fatal assertion in a helper leaves only the helper, so the calling test still goes on to
    // its own checks after a timeout.
    ASSERT_TRUE(done()) << "a download never ended";
  }

  // Opens the file anew for each question, so the answer is what the thread has written to disk.
  // "(none)" comes back when the name has no entry.
  std::string IniValue(const std::string& name) {
    return settings::IniFile(DownloadIniPath(dir.path().string())).ReadText("Download", name, "(none)");
  }

  // Nothing but what is named is left in the folder.
  std::vector<std::string> FolderNames() {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    // Directory order is unspecified. Sorting is by byte value, which puts "Download.ini" before
    // lower-case names in the expected lists.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Also runs after a failed assertion. Without the release, a provider still in its sleep loop
  // would never return and the server could not finish its threads.
  void TearDown() override { staller.release = true; }

  Staller staller;  // outlives the server that calls it
  testsupport::LoopbackServer server;
  testsupport::TempDir dir;
  QObject ui;
  profiles::TFormat profile;
  DownloadHooks hooks;
  int repaints = 0;
  int sources = 0;
};

}  // namespace

// Follows two 302 answers, the first with an absolute address and the second with a bare path,
// then checks the file, the record and the row. The row keeps its original link, not the address
// it was redirected to.
TEST_F(DownloadThreadTest, FinishedFileBecomesASourceAndIsRecorded) {
  const std::string media = testsupport::FileBytes(testsupport::Fixture("av.mp4"));
  server.Put("/media/av.mp4", media);
  server.Handle("/go", [&](const httplib::Request&, httplib::Response& res) {
    res.set_redirect(server.Url("/go2"), 302);
  });
  server.Handle("/go2", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/media/av.mp4", 302);
  });
  auto item = Row(server.Url("/go"));
  auto thread = Begin(*item, int64_t(media.size()), "clip1.mp4");
  std::weak_ptr<TDownloadThread> weak = thread;
  WaitFor({thread});
  // The test's own reference has to go before the weak pointer can show whether anything else
  // still holds the thread.
  thread.reset();
  // One more pass lets calls that were posted at the very end run and drop what they hold.
  QCoreApplication::processEvents();

  EXPECT_EQ(testsupport::FileBytes(dir.file("clip1.mp4")), media);
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"Download.ini", "clip1.mp4"}));
  EXPECT_EQ(IniValue("clip1.mp4"), "http://page.example/watch");
  EXPECT_FALSE(item->Downloading);
  EXPECT_TRUE(item->Checked);
  EXPECT_EQ(item->SourcePath, dir.file("clip1.mp4"));
  EXPECT_EQ(item->StatusText, "Ready");
  EXPECT_EQ(item->OutputName, "clip1_mp4_Output_4");
  EXPECT_EQ(item->SourceExt, "MP4");
  EXPECT_EQ(item->TrimEnd, item->Duration);
  EXPECT_GT(item->Duration, 1900000);
  EXPECT_EQ(item->DownloadLink, server.Url("/go"));
  EXPECT_EQ(sources, 1);
  EXPECT_GE(repaints, 1);
  EXPECT_TRUE(weak.expired()) << "a finished thread frees itself";
}

// Each case must leave the row a failed download with its reason, and neither a target file, a
// partial file nor a record in the ini file.
TEST_F(DownloadThreadTest, FailuresLeaveNoFileThatLooksWhole) {
  const std::string body(300000, 'v');
  server.Put("/ok", body);
  server.Put("/dropped", "cut:300000:" + body.substr(0, 1000));
  // Points to a body of exactly the expected size, so following the 301 would succeed; the failure
  // can only come from refusing it.
  server.Handle("/moved",
                [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok", 301); });
  // The body at "/ok" is 300000 bytes, so the expected sizes 300001 and 299999 miss it by one in
  // each direction. Nothing is registered at "/missing".
  struct Case {
    const char* what;
    const char* path;
    int64_t expected;
    const char* why;  // what the row says after "Download failed!"
  } cases[] = {
      {"not found", "/missing", 300000, "The server answered HTTP 404."},
      {"connection dropped", "/dropped", 300000, "The connection was lost."},
      {"fewer bytes than probed", "/ok", 300001, "The server sent less than the announced size."},
      {"more bytes than probed", "/ok", 299999, "The server sent more than the announced size."},
      {"a 301 is not followed", "/moved", 300000, "The server answered HTTP 301."},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A fresh name for each case keeps a file or record left by one from being mistaken for
    // another's.
    const std::string name = "f" + std::to_string(n++) + ".mp4";
    auto item = Row(server.Url(c.path));
    auto thread = Begin(*item, c.expected, name);
    WaitFor({thread});
    EXPECT_EQ(item->DownloadStatus, kDownloadFailed) << c.what;
    EXPECT_TRUE(item->DownloadFailed) << c.what;
    EXPECT_EQ(item->DownloadError, c.why) << c.what;
    EXPECT_TRUE(item->RemainingText.empty()) << c.what;
    EXPECT_TRUE(item->Downloading) << c.what;
    EXPECT_FALSE(fs::exists(dir.file(name))) << c.what;
    EXPECT_FALSE(fs::exists(thread->TemporaryPath())) << c.what;
    EXPECT_EQ(IniValue(name), "(none)") << c.what;
  }
}

TEST_F(DownloadThreadTest, UnconvertibleFileStaysADownloadWithItsReason) {
  const std::string junk = testsupport::FileBytes(testsupport::Fixture("random.avi"));
  server.Put("/junk.avi", junk);
  auto item = Row(server.Url("/junk.avi"));
  // The expected size is the true one, so the transfer itself succeeds and only the later look at
  // the media can turn the row down.
  auto thread = Begin(*item, int64_t(junk.size()), "junk.avi");
  WaitFor({thread});
  EXPECT_EQ(item->DownloadStatus, kNotConvertible);
  EXPECT_TRUE(item->Downloading);
  EXPECT_TRUE(item->SourcePath.empty());
  EXPECT_EQ(testsupport::FileBytes(dir.file("junk.avi")), junk) << "the file is whole, only not convertible";
  EXPECT_EQ(sources, 0);
}

TEST_F(DownloadThreadTest, StopEndsAStalledTransferAsFailed) {
  server.Handle("/stall", [&](const httplib::Request&, httplib::Response& res) { staller.Serve(res); });
  auto item = Row(server.Url("/stall"));
  auto thread = Begin(*item, int64_t(1) << 20, "stopped.mp4");
  while (!staller.started) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  // The staller is not released here, so the transfer must end through Stop, not because the
  // server gave up.
  thread->Stop();
  WaitFor({thread});
  EXPECT_EQ(item->DownloadStatus, kDownloadFailed);
  EXPECT_FALSE(fs::exists(dir.file("stopped.mp4")));
  EXPECT_FALSE(fs::exists(thread->TemporaryPath()));
}

// Unlike Stop, which marks the row as failed, Terminate cuts the thread off from its row. The text
// written afterwards would be overwritten if any later update still reached it.
TEST_F(DownloadThreadTest, TerminatedRowIsNeverTouchedAgain) {
  server.Handle("/stall", [&](const httplib::Request&, httplib::Response& res) { staller.Serve(res); });
  auto item = Row(server.Url("/stall"));
  auto thread = Begin(*item, int64_t(1) << 20, "gone.mp4");
  while (!staller.started) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  thread->Terminate();
  item->DownloadStatus = "row removed";  // stands for the freed record
  WaitFor({thread});
  // Handles updates posted just before the thread finished, so that a late one would show in the
  // check below.
  QCoreApplication::processEvents();
  EXPECT_EQ(item->DownloadStatus, "row removed");
  EXPECT_FALSE(fs::exists(dir.file("gone.mp4")));
}

TEST_F(DownloadThreadTest, FourAtOnceAllFinishAndAreRecorded) {
  const std::string media = testsupport::FileBytes(testsupport::Fixture("av.mp4"));
  std::vector<std::unique_ptr<tasks::TDVDItem>> rows;
  std::vector<std::shared_ptr<TDownloadThread>> threads;
  for (int i = 0; i < 4; ++i) {
    server.Put("/v" + std::to_string(i), media);
    rows.push_back(Row(server.Url("/v" + std::to_string(i))));
    // Each row has its own page, so a lost or swapped entry shows when four threads record into
    // the same ini file.
    rows.back()->SourcePage = "http://page.example/" + std::to_string(i);
    threads.push_back(Begin(*rows.back(), int64_t(media.size()), "title" + std::to_string(i) + ".mp4"));
  }
  WaitFor(threads);
  for (int i = 0; i < 4; ++i) {
    const std::string name = "title" + std::to_string(i) + ".mp4";
    EXPECT_FALSE(rows[i]->Downloading) << name << ": " << rows[i]->DownloadStatus;
    EXPECT_EQ(testsupport::FileBytes(dir.file(name)), media) << name;
    EXPECT_EQ(IniValue(name), "http://page.example/" + std::to_string(i));
  }
  EXPECT_EQ(sources, 4);
}

TEST_F(DownloadThreadTest, ProgressAndRemainingTimeFollowTheBytes) {
  server.Handle("/stall", [&](const httplib::Request&, httplib::Response& res) { staller.Serve(res); });
  auto item = Row(server.Url("/stall"));
  // 4096 of 409600 bytes: one percent, so the estimate starts.
  auto thread = Begin(*item, 409600, "slow.mp4");
  // The loop leaves at the first estimate shown, which is the one checked below. The total of 0.39
  // MB is 409600 / 1048576, so it follows the requested size and not the 1 MiB that the server
  // announces.
  QElapsedTimer clock;
  clock.start();
  while (item->RemainingText.empty() && clock.elapsed() < 30000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(item->DownloadPercent, 1);
  EXPECT_EQ(item->DownloadStatus, "0.00 MB / 0.39 MB");
  // One second at one percent leaves 99 seconds.
  EXPECT_EQ(item->RemainingText, "Remaining time: 00:01:39");
  thread->Stop();
  WaitFor({thread});
}

namespace {

// A loopback page with an HTML5 video, which yt-dlp's generic extractor reads.
class YtDlpDownloadTest : public DownloadThreadTest {
 protected:
  // The base set-up comes first because the handlers use its server and hooks. GTEST_SKIP returns
  // from this function, so without yt-dlp nothing below is registered and the test body does not
  // run.
  void SetUp() override {
    DownloadThreadTest::SetUp();
    if (!YtDlpAvailable()) GTEST_SKIP() << "yt-dlp is not installed: the yt-dlp path is not tested";
    media = testsupport::FileBytes(testsupport::Fixture("av.mp4"));
    server.Handle("/stall.mp4",
                  [this](const httplib::Request&, httplib::Response& res) { staller.Serve(res); });
    server.Handle("/unsized.mp4",
                  [this](const httplib::Request&, httplib::Response& res) { staller.ServeUnsized(res); });
    // The name is captured as a pointer, which stays valid after the loop because it points to a
    // string literal. Each page "/x" embeds the video "/x.mp4".
    for (const char* name : {"clip", "stall", "unsized"})
      server.Handle(std::string("/") + name, [name](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string("<html><body><video src=\"/") + name + ".mp4\"></video></body></html>",
                        "text/html");
      });
    server.Handle("/clip.mp4", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(media, "video/mp4");
    });
  }

  // The row of the page's first quality, as the dialog makes it.
  std::unique_ptr<tasks::TDVDItem> AnalysedRow(const std::string& page, Quality* quality) {
    // A cancel flag that stays false: the analysis runs to its end.
    std::atomic<bool> no{false};
    PageAnalysis a = AnalyseWithYtDlp(page, no);
    EXPECT_TRUE(a.Ok) << a.Error;
    // The expectation above does not stop the test, so a failed analysis returns null with
    // `quality` untouched. Callers must assert the row before using either.
    if (!a.Ok || a.Qualities.empty()) return nullptr;
    *quality = a.Qualities[0];
    auto item = Row(quality->Key(page));
    item->SourcePage = page;
    return item;
  }

  std::string media;
};

}  // namespace

// Fetches the same clip by both routes into one folder. The names differ, since both files have to
// be there at the end, and the record holds the page's address, not the media link.
TEST_F(YtDlpDownloadTest, TheDirectLinkAndYtDlpBothGiveASource) {
  struct Case {
    const char* what;
    bool through_ytdlp;
  } cases[] = {{"the direct link", false}, {"yt-dlp", true}};
  for (const Case& c : cases) {
    Quality q;
    auto item = AnalysedRow(server.Url("/clip"), &q);
    ASSERT_TRUE(item) << c.what;
    ASSERT_FALSE(q.Link.empty()) << c.what;
    const std::string name = std::string(c.through_ytdlp ? "ytdlp" : "direct") + "0.mp4";
    // Through yt-dlp the size may be unknown beforehand.
    const int64_t expected = c.through_ytdlp ? 0 : ProbeRemoteSize(q.Link);
    auto thread = Begin(*item, expected, name, c.through_ytdlp ? q.YtDlpFormat : "");
    WaitFor({thread});
    EXPECT_FALSE(item->Downloading) << c.what << ": " << item->DownloadStatus;
    EXPECT_EQ(item->SourcePath, dir.file(name)) << c.what;
    EXPECT_EQ(testsupport::FileBytes(dir.file(name)), media) << c.what;
    EXPECT_EQ(IniValue(name), server.Url("/clip")) << c.what;
  }
  EXPECT_EQ(sources, 2);
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"Download.ini", "direct0.mp4", "ytdlp0.mp4"}));
}

// The requested size is 0 in both cases, so a total can only come from the server: 1 MiB announced
// gives "/ 1.00 MB", and the chunked answer gives no total at all.
TEST_F(YtDlpDownloadTest, TheRowMovesWithOrWithoutASizeAndStopLeavesNothing) {
  struct Case {
    const char* page;
    const char* status;  // once the first bytes are in
  } cases[] = {{"/stall", "0.00 MB / 1.00 MB"}, {"/unsized", "0.00 MB"}};
  for (const Case& c : cases) {
    // Left true by the case before; without the reset the wait below would end before this case's
    // request had arrived.
    staller.started = false;
    Quality q;
    auto item = AnalysedRow(server.Url(c.page), &q);
    ASSERT_TRUE(item) << c.page;
    // The dialog knows no size beforehand here.
    auto thread = Begin(*item, 0, "stopped0.mp4", q.YtDlpFormat);
    QElapsedTimer clock;
    // One clock serves both waits, so the first bytes and the first status text share a limit of
    // 30 seconds.
    clock.start();
    while (!staller.started && clock.elapsed() < 30000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(staller.started) << c.page;
    while (item->DownloadStatus.empty() && clock.elapsed() < 30000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(item->DownloadStatus, c.status) << c.page;
    // 4096 of 1048576 bytes is about 0.4 percent, which is cut to 0; without a total it stays 0 as
    // well.
    EXPECT_EQ(item->DownloadPercent, 0) << c.page;
    thread->Stop();
    WaitFor({thread});
    EXPECT_EQ(item->DownloadStatus, kDownloadFailed) << c.page;
    EXPECT_TRUE(item->RemainingText.empty()) << c.page;
    // An empty folder also means no Download.ini: a stopped download is not recorded.
    EXPECT_EQ(FolderNames(), std::vector<std::string>{}) << c.page;
  }
}

TEST_F(YtDlpDownloadTest, AFailingFetchIsAFailedDownload) {
  // The page is one that can be read, so it is the unknown format that makes the fetch fail.
  auto item = Row("yt-dlp:none");
  item->SourcePage = server.Url("/clip");
  auto thread = Begin(*item, 0, "failed0.mp4", "no-such-format");
  WaitFor({thread});
  EXPECT_EQ(item->DownloadStatus, kDownloadFailed);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{});
}

TEST_F(DownloadThreadTest, PartialFilesNameTheirOwnerAndOnlyOrphansAreSwept) {
  // The partial file of a running download carries this process's id.
  auto item = Row(server.Url("/slow"));
  server.Handle("/slow", [this](const httplib::Request&, httplib::Response& res) { staller.Serve(res); });
  // The partial file's name is a dot, the target's stem, "q" with the process id, "part", and the
  // target's extension last.
  auto thread = Begin(*item, 1 << 20, "Clip0.mp4");
  EXPECT_EQ(fs::path(thread->TemporaryPath()).filename().string(),
            ".Clip0.q" + std::to_string(getpid()) + ".part.mp4");
  ASSERT_TRUE(QTest::qWaitFor([&] { return staller.started.load(); }, 10000));

  // A process that has ended: its id names no running owner.
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  // The common stem of three leftovers: the partial itself, a ".ytdl" companion and a fragment.
  // All must go, as they name the same ended owner.
  const std::string orphan = "." + std::string("Old.q") + std::to_string(gone) + ".part";
  for (const std::string& name : {orphan + ".mp4", orphan + ".mp4.ytdl", orphan + "-Frag3"})
    std::ofstream(dir.file(name)) << "left by a killed program";
  // Each misses one mark of a partial: the first has no owner id, the second does not start with a
  // dot, and the third has neither id nor "part".
  for (const char* kept : {".Other.part.mp4", "Clip.q1.part.txt.mp4", ".notes"})
    std::ofstream(dir.file(kept)) << "not a partial of ours";
  // Called while the download above is still running, so the sweep has to tell a live owner from
  // an ended one.
  RemoveStalePartials(dir.path().string());
  EXPECT_TRUE(fs::exists(thread->TemporaryPath())) << "a running owner's partial stays";
  for (const std::string& name : {orphan + ".mp4", orphan + ".mp4.ytdl", orphan + "-Frag3"})
    EXPECT_FALSE(fs::exists(dir.file(name))) << name;
  for (const char* kept : {".Other.part.mp4", "Clip.q1.part.txt.mp4", ".notes"})
    EXPECT_TRUE(fs::exists(dir.file(kept))) << kept;
  thread->Stop();
  staller.release = true;
  WaitFor({thread});
}

TEST_F(DownloadThreadTest, ALengthlessAnswerDownloadsWithAnUnknownSize) {
  const std::string media = testsupport::FileBytes(testsupport::Fixture("av.mp4"));
  server.Handle("/chunked", [&](const httplib::Request&, httplib::Response& res) {
    // Sends up to 65536 bytes per call; the server calls again with the offset reached so far.
    res.set_chunked_content_provider("video/mp4", [&](size_t offset, httplib::DataSink& sink) {
      if (offset < media.size())
        return sink.write(media.data() + offset, std::min<size_t>(65536, media.size() - offset));
      // Sends the closing chunk, which tells the client that the body is complete. Without a
      // length there is no other sign of it.
      sink.done();
      return true;
    });
  });
  server.Handle("/chunked-cut", [&](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("video/mp4", [&](size_t offset, httplib::DataSink& sink) {
      if (offset == 0) return sink.write(media.data(), 1000);
      return false;  // the line drops before the last chunk
    });
  });
  // A size of 0 stands for unknown, and is passed on in that sense to Begin below.
  EXPECT_EQ(ProbeRemoteSize(server.Url("/chunked")), 0);
  auto item = Row(server.Url("/chunked"));
  auto thread = Begin(*item, 0, "whole.mp4");
  WaitFor({thread});
  EXPECT_FALSE(item->Downloading) << item->DownloadStatus;
  EXPECT_EQ(testsupport::FileBytes(dir.file("whole.mp4")), media);

  auto cut = Row(server.Url("/chunked-cut"));
  auto failed = Begin(*cut, 0, "cut.mp4");
  WaitFor({failed});
  // No size was promised, so the 1000 bytes can be known as incomplete only by the missing closing
  // chunk.
  EXPECT_EQ(cut->DownloadStatus, kDownloadFailed);
  EXPECT_FALSE(fs::exists(dir.file("cut.mp4")));
}

TEST_F(DownloadThreadTest, AFailedRowStartsAgainWithItsLinkTargetAndSize) {
  const std::string media = testsupport::FileBytes(testsupport::Fixture("av.mp4"));
  auto item = Row(server.Url("/later.mp4"));
  // A retry is given no file name or size. It rebuilds the target as "Clip0" plus ".mp4" and takes
  // the size from the row's text, so these fields must match the first attempt.
  item->OutputName = "Clip0";
  item->SourceExt = "mp4";
  item->SourceSizeText = std::to_string(media.size());
  EXPECT_FALSE(RetryDownload(*item, dir.path().string(), hooks)) << "a row that has not failed";
  // Nothing is served at this address yet, so the first attempt fails; the file is put there
  // before the retry.
  auto first = Begin(*item, int64_t(media.size()), "Clip0.mp4");
  WaitFor({first});
  ASSERT_TRUE(item->DownloadFailed);
  first.reset();

  server.Put("/later.mp4", media);
  auto again = RetryDownload(*item, dir.path().string(), hooks);
  ASSERT_TRUE(again);
  // Checked before the event loop runs again, so RetryDownload itself must clear the old failure.
  EXPECT_FALSE(item->DownloadFailed);
  EXPECT_EQ(item->DownloadStatus, "");
  WaitFor({again});
  EXPECT_FALSE(item->Downloading) << item->DownloadStatus;
  EXPECT_EQ(testsupport::FileBytes(dir.file("Clip0.mp4")), media);

  // A file that took the name meanwhile is never replaced.
  auto other = Row(server.Url("/missing"));
  other->OutputName = "Clip0";
  other->SourceExt = "mp4";
  // Set by hand so that the row would qualify for a retry; the finished Clip0.mp4 is then what
  // makes it refuse.
  other->DownloadFailed = true;
  EXPECT_FALSE(RetryDownload(*other, dir.path().string(), hooks));
}
