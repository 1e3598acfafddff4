/*
 * Exercises page analysis at three levels: parsing literal JSON and progress lines, running
 * scripts in place of yt-dlp, and running the real program against a loopback server. The scripted
 * tests write an executable into a temporary directory, point SetYtDlpProgram at it, call
 * AnalyseWithYtDlp, and then read the files the script left behind to learn how it was started.
 * The program path outlives a single call, so it must be set before the analysis and is reset once
 * the scripted runs are over. A shared atomic stop flag ends a running analysis from another
 * thread.
 */
#include "download/ytdlp.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "download/http.h"
#include "download/link_check.h"
#include "support/fixtures.h"
#include "support/loopback_server.h"
#include "support/program_folder.h"

using namespace download;
namespace fs = std::filesystem;

namespace {

// Keeps the order of the qualities, so one comparison of the result checks sorting, merging and
// count together.
std::vector<std::string> Texts(const PageAnalysis& a) {
  std::vector<std::string> texts;
  for (const Quality& q : a.Qualities) texts.push_back(q.Text);
  return texts;
}

// Also sent as the Referer of format 22 below, which must still count as a direct link.
const std::string kPage = "https://video.example/watch?v=1";

// A format entry of yt-dlp's answer.
std::string Format(const std::string& id, const std::string& fields) {
  // The fields are raw JSON members without braces, and at least one is needed because a comma
  // precedes them: id 18 with "ext":"mp4" gives {"format_id":"18","ext":"mp4"}.
  return R"({"format_id":")" + id + R"(",)" + fields + "}";
}
// Headers that leave a format usable as a direct link, in contrast to the Cookie header of
// hdr-480. It is appended after fields that already end in a comma.
const std::string kPlain =
    R"("http_headers":{"User-Agent":"Mozilla/5.0","Accept":"*/*","Accept-Language":"en-us,en;q=0.5","Sec-Fetch-Mode":"navigate"})";

}  // namespace

TEST(ParseYtDlpInfo, OrdersDeduplicatesAndTellsLinksFromYtDlpFormats) {
  // Eleven entries become six qualities. The storyboard sb0 has neither picture nor sound, evil
  // has path characters in its extension and drm is protected, so these three are dropped. Two
  // more vanish by merging: 139 and 140 share the text "m4a, audio", and hls-720 and 22 share
  // "mp4, 1280x720".
  const std::string formats[] = {
      Format(
          "sb0",
          R"("ext":"mhtml","vcodec":"none","acodec":"none","protocol":"mhtml","url":"https://i.example/sb")"),
      Format(
          "139",
          R"("ext":"m4a","vcodec":"none","acodec":"mp4a","abr":48,"protocol":"https","url":"https://cdn.example/139",)" +
              kPlain),
      Format(
          "140",
          R"("ext":"m4a","vcodec":"none","acodec":"mp4a","abr":129,"filesize":2000,"protocol":"https","url":"https://cdn.example/140",)" +
              kPlain),
      Format(
          "18",
          R"("ext":"mp4","width":640,"height":360,"vcodec":"avc1","acodec":"mp4a","tbr":500,"protocol":"https","url":"https://cdn.example/18",)" +
              kPlain),
      Format(
          "137",
          R"("ext":"mp4","width":1920,"height":1080,"vcodec":"avc1","acodec":"none","protocol":"https","url":"https://cdn.example/137",)" +
              kPlain),
      Format(
          "hls-720",
          R"("ext":"mp4","width":1280,"height":720,"vcodec":"avc1","acodec":"mp4a","tbr":3000,"protocol":"m3u8_native","url":"https://cdn.example/720.m3u8")"),
      Format(
          "22",
          R"("ext":"mp4","width":1280,"height":720,"vcodec":"avc1","acodec":"mp4a","tbr":2000,"filesize_approx":9000.5,"protocol":"https","url":"https://cdn.example/22","http_headers":{"User-Agent":"x","Referer":")" +
              kPage + R"("})"),
      Format(
          "dash-480",
          R"("ext":"webm","width":854,"height":480,"protocol":"https","url":"https://cdn.example/480","fragments":[{"path":"a"}])"),
      Format(
          "hdr-480",
          R"("ext":"mp4","height":480,"protocol":"https","url":"https://cdn.example/480b","http_headers":{"Cookie":"a=b"})"),
      Format("evil",
             R"("ext":"../../x","width":100,"height":100,"protocol":"https","url":"https://cdn.example/e")"),
      Format(
          "drm",
          R"("ext":"mp4","width":3840,"height":2160,"has_drm":true,"protocol":"https","url":"https://cdn.example/d")"),
  };
  // The comma goes in front of each entry but the first, since JSON allows no trailing comma.
  std::string list;
  for (const std::string& f : formats) list += (list.empty() ? "" : ",") + f;
  const PageAnalysis a = ParseYtDlpInfo(
      R"({"title":"A clip: \"one\"","thumbnail":"https://i.example/t.jpg","formats":[)" + list + "]}", kPage);
  ASSERT_TRUE(a.Ok) << a.Error;
  EXPECT_EQ(a.Title, "A clip: \"one\"");
  EXPECT_EQ(a.ThumbnailUrl, "https://i.example/t.jpg");
  // Formats not known to lack sound come first, from the tallest down, so 1080 lines without sound
  // rank below 360 with it; sound alone comes last. With no width, the text falls back to the
  // height, as in "480p".
  EXPECT_EQ(Texts(a), (std::vector<std::string>{"mp4, 1280x720", "webm, 854x480", "mp4, 480p", "mp4, 640x360",
                                                "mp4, 1920x1080 (video only)", "m4a, audio"}));
  // Rows follow the sorted order above, not the input order. The format id is filled in even where
  // a direct link exists, and the approximate size 9000.5 is cut to 9000.
  struct Expect {
    const char* link;
    const char* format;
    int64_t size;
  } expect[] = {
      {"https://cdn.example/22", "22", 9000},  // a direct link wins over the richer manifest of the same text
      {"", "dash-480", 0},                     // fragments: only yt-dlp
      {"", "hdr-480", 0},                      // a cookie header: only yt-dlp
      {"https://cdn.example/18", "18", 0},
      {"https://cdn.example/137", "137", 0},
      {"https://cdn.example/140", "140", 2000},  // the better of the two sound formats
  };
  // Bounded by both lengths because the text comparison above doesn't end the test when it fails;
  // a wrong count is reported there, not here.
  for (size_t i = 0; i < a.Qualities.size() && i < std::size(expect); ++i) {
    EXPECT_EQ(a.Qualities[i].Link, expect[i].link) << a.Qualities[i].Text;
    EXPECT_EQ(a.Qualities[i].YtDlpFormat, expect[i].format) << a.Qualities[i].Text;
    EXPECT_EQ(a.Qualities[i].Size, expect[i].size) << a.Qualities[i].Text;
  }
}

TEST(ParseYtDlpInfo, UnusableAnswersSayWhy) {
  // The accepted cases also fix the thumbnail choice: the last entry of a thumbnails list is
  // taken, and an address with the file scheme is dropped without failing the analysis.
  struct Case {
    const char* what;
    std::string json;
    bool ok;
    std::vector<std::string> texts;
    const char* thumbnail;
  } cases[] = {
      {"not JSON", "{\"title\":", false, {}, ""},
      {"not an object", "[1,2]", false, {}, ""},
      {"no formats", R"({"title":"t","formats":[]})", false, {}, ""},
      {"only pictures",
       R"({"formats":[{"format_id":"sb","ext":"mhtml","vcodec":"none","acodec":"none"}]})",
       false,
       {},
       ""},
      {"a single format without a list",
       R"({"format_id":"0","ext":"mp4","protocol":"http","url":"http://a.example/v.mp4","thumbnails":[{"url":"http://a.example/s.jpg"},{"url":"http://a.example/l.jpg"}]})",
       true,
       {"mp4"},
       "http://a.example/l.jpg"},
      {"a playlist stands for its first video",
       R"({"_type":"playlist","entries":[{"title":"e1","thumbnail":"file:///etc/passwd","formats":[{"format_id":"a","ext":"webm","vcodec":"none","acodec":"opus"}]}]})",
       true,
       {"webm, audio"},
       ""},
  };
  for (const Case& c : cases) {
    const PageAnalysis a = ParseYtDlpInfo(c.json, kPage);
    EXPECT_EQ(a.Ok, c.ok) << c.what;
    // An error text must be present exactly when the analysis failed.
    EXPECT_EQ(a.Error.empty(), c.ok) << c.what << ": " << a.Error;
    EXPECT_EQ(Texts(a), c.texts) << c.what;
    EXPECT_EQ(a.ThumbnailUrl, c.thumbnail) << c.what;
  }
}

TEST(ParseYtDlpProgress, ReadsTheBytesAndTheBestKnownTotal) {
  // After the tag come the bytes done, the exact total and an estimated total, which is used when
  // the exact one is NA. Fractions are cut, so 40000.5 gives 40000. NA, negative and nan values
  // count as 0, and 1e300 is capped at 9000000000000000000, which still fits in int64_t. The
  // 5000000000 row needs more than 32 bits.
  struct Case {
    const char* line;
    bool progress;
    int64_t done, total;
  } cases[] = {
      {"[quintara] 1024 32538 NA", true, 1024, 32538},
      {"[quintara] 3072 NA 40000.5", true, 3072, 40000},
      {"[quintara] NA NA NA", true, 0, 0},
      {"[quintara] 1e300 -5 nan", true, 9000000000000000000, 0},
      {"[quintara] 5000000000 6000000000 NA", true, 5000000000, 6000000000},
      {"[download] Destination: /tmp/x.mp4", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    auto p = ParseYtDlpProgress(c.line);
    // Ends the test on a mismatch, so past the next line the value is known to exist.
    ASSERT_EQ(p.has_value(), c.progress) << c.line;
    if (!p) continue;
    EXPECT_EQ(p->Done, c.done) << c.line;
    EXPECT_EQ(p->Total, c.total) << c.line;
  }
}

namespace {

// A stand-in for yt-dlp: a shell script that records its arguments, one a
// line, and then does what the case asks.
class FakeYtDlp : public ::testing::Test {
 protected:
  // The version query is answered before anything is recorded, so the args file shows real runs
  // only. Recording comes before the body, so it survives a body that hangs or kills itself.
  // Calling it again replaces the script.
  void Install(const std::string& body) {
    const std::string script = dir.file("yt-dlp");
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before it is made executable and run.
    std::ofstream(script) << "#!/bin/sh\n[ \"$*\" = --version ] && { echo 2023.07.06; exit 0; }\nfor a in "
                             "\"$@\"; do printf '%s\\n' \"$a\"; done > '"
                          << dir.file("args") << "'\necho \"$HOME\" > '" << dir.file("home") << "'\n"
                          << body << "\n";
    fs::permissions(script, fs::perms::owner_all);
    SetYtDlpProgram(script);
  }
  // Gives an empty list if the script never ran. An argument containing a line break would show up
  // as several.
  std::vector<std::string> Arguments() {
    std::vector<std::string> lines;
    std::ifstream in(dir.file("args"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Runs even after a failed assertion, so a later test can't inherit a path into a deleted
  // directory.
  void TearDown() override { SetYtDlpProgram(""); }

  // Holds the script and what it records: args and home.
  testsupport::TempDir dir;
  // A separate program folder, in which a test can place cookies.txt for the analysis to find.
  testsupport::ProgramFolderScope program{testsupport::ProgramFolderScope::kNone};
  // Passed to each analysis; atomic because one test sets it from a second thread while the
  // analysis runs.
  std::atomic<bool> stop{false};
};

}  // namespace

TEST_F(FakeYtDlp, ThePageIsOneArgumentAfterTheOptionsAndNoUserSetupIsRead) {
  Install(
      R"(echo '{"title":"t","formats":[{"format_id":"0","ext":"mp4","protocol":"http","url":"http://a.example/v"}]}')");
  std::ofstream(program.file("cookies.txt")) << "127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tabc\n";
  // If the address went through a shell, the touch command would create the file "owned", and the
  // spaces would split it into several arguments. The trailing --exec would then be read as an
  // option.
  const std::string page = "http://a.example/x?a=1;touch '" + dir.file("owned") + "' $(id) --exec";
  const PageAnalysis a = AnalyseWithYtDlp(page, stop);
  ASSERT_TRUE(a.Ok) << a.Error;
  EXPECT_EQ(a.Qualities.at(0).Link, "http://a.example/v");
  const std::vector<std::string> args = Arguments();
  // Guards the index of the second-to-last argument below.
  ASSERT_GE(args.size(), 3u);
  // The double dash ends the options, so whatever follows is taken as an address even if it looks
  // like an option.
  EXPECT_EQ(args[args.size() - 2], "--");
  EXPECT_EQ(args.back(), page);
  EXPECT_FALSE(fs::exists(dir.file("owned")));
  for (const char* option : {"--ignore-config", "--no-cache-dir", "--no-update", "-J", "--no-playlist"})
    EXPECT_NE(std::find(args.begin(), args.end(), option), args.end()) << option;
  // The cookies come as a private copy, since yt-dlp writes its jar back.
  auto cookies = std::find(args.begin(), args.end(), "--cookies");
  ASSERT_NE(cookies, args.end());
  EXPECT_NE(*(cookies + 1), program.file("cookies.txt"));
  // The script's echo adds the line break, hence the one appended here. A different HOME keeps the
  // program away from the user's own settings; an unset HOME is compared as empty.
  EXPECT_NE(testsupport::FileBytes(dir.file("home")),
            std::string(getenv("HOME") ? getenv("HOME") : "") + "\n");
}

TEST_F(FakeYtDlp, FailuresGiveAClearReason) {
  // Each reason is searched for as a part of the error. A killed program writes no ERROR line and
  // so gets the general reason, and the endless answer can only end if reading stops at a size
  // limit.
  struct Case {
    const char* what;
    std::string script;
    std::string page;
    const char* reason;
    bool runs;  // the program is started at all
  } cases[] = {
      {"non-zero exit", "echo 'WARNING: w' >&2; echo 'ERROR: Unsupported URL: x' >&2; exit 1",
       "http://a.example/", "ERROR: Unsupported URL: x", true},
      {"malformed answer", "echo 'this is not json'", "http://a.example/", "not a page description", true},
      {"no formats", R"(echo '{"title":"t","formats":[]}')", "http://a.example/", "no format", true},
      {"not a web address", "echo '{}'", "file:///etc/passwd", "only http and https", false},
      {"a search term", "echo '{}'", "ytsearch:cats", "only http and https", false},
      {"killed by a signal", "kill -9 $$", "https://a.example/", "could not read the page", true},
      {"an endless answer", "yes '{\"title\":1}'", "http://a.example/", "more than a page description", true},
  };
  for (const Case& c : cases) {
    Install(c.script);
    // Removes the previous case's record, so that the file's presence below proves that this case
    // started the program. Rejected addresses must fail before that.
    fs::remove(dir.file("args"));
    const PageAnalysis a = AnalyseWithYtDlp(c.page, stop);
    EXPECT_FALSE(a.Ok) << c.what;
    EXPECT_NE(a.Error.find(c.reason), std::string::npos) << c.what << ": " << a.Error;
    EXPECT_EQ(fs::exists(dir.file("args")), c.runs) << c.what;
  }
}

TEST_F(FakeYtDlp, StopAndTheTimeLimitEndAHungProgram) {
  // The program and the one it started both ignore the polite end.
  Install("trap '' TERM; sleep 120 & wait");
  QElapsedTimer clock;
  clock.start();
  // The analysis blocks this thread, so the flag has to be raised from another one, 300 ms in.
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop = true;
  });
  PageAnalysis a = AnalyseWithYtDlp("http://a.example/", stop);
  stopper.join();
  EXPECT_FALSE(a.Ok);
  EXPECT_EQ(a.Error, "stopped");
  // Far below the script's 120 s sleep, so passing means the program was ended and did not simply
  // finish.
  EXPECT_LT(clock.elapsed(), 20000);

  // Left at true, the flag would end the second run as "stopped" before its time limit could be
  // tested.
  stop = false;
  clock.restart();
  // The last argument is the time limit in seconds.
  a = AnalyseWithYtDlp("http://a.example/", stop, 1);
  EXPECT_NE(a.Error.find("longer than 1 s"), std::string::npos) << a.Error;
  EXPECT_LT(clock.elapsed(), 20000);
}

TEST_F(FakeYtDlp, AMissingProgramTurnsThePathOff) {
  // A path that was set but doesn't exist is reported as not installed, with no attempt to fall
  // back on another copy.
  SetYtDlpProgram(dir.file("not-there"));
  EXPECT_FALSE(YtDlpAvailable());
  const PageAnalysis a = AnalyseWithYtDlp("http://a.example/", stop);
  EXPECT_FALSE(a.Ok);
  EXPECT_EQ(a.Error, "yt-dlp is not installed");
}

// The real program's generic extractor on a loopback page with an HTML5 video.
TEST(YtDlpProgram, FindsTheVideoOfAnHtml5Page) {
  if (!YtDlpAvailable()) GTEST_SKIP() << "yt-dlp is not installed: the yt-dlp path is not tested";
  testsupport::LoopbackServer server;
  server.Put("/media/clip.mp4", testsupport::FileBytes(testsupport::Fixture("av.mp4")));
  server.Handle("/watch", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(
        "<html><head><title>Loopback clip</title></head><body>"
        "<video src=\"/media/clip.mp4\" controls></video></body></html>",
        "text/html");
  });
  std::atomic<bool> stop{false};
  const PageAnalysis a = AnalyseWithYtDlp(server.Url("/watch"), stop);
  ASSERT_TRUE(a.Ok) << a.Error;
  ASSERT_FALSE(a.Qualities.empty());
  EXPECT_EQ(a.Qualities[0].Text.substr(0, 3), "mp4");
  // The page gives a relative source, so this also checks that it was resolved against the
  // server's address.
  EXPECT_EQ(a.Qualities[0].Link, server.Url("/media/clip.mp4"));
  EXPECT_FALSE(a.Qualities[0].YtDlpFormat.empty());
  EXPECT_NE(a.Title.find("Loopback clip"), std::string::npos) << a.Title;

  // No handler is registered for this path, so the server answers 404.
  const PageAnalysis missing = AnalyseWithYtDlp(server.Url("/gone"), stop);
  EXPECT_FALSE(missing.Ok);
  EXPECT_NE(missing.Error.find("ERROR"), std::string::npos) << missing.Error;
  // What the user is told of it, and of a page without a video.
  EXPECT_EQ(AnalysisFailureLine(missing.Error), "The page could not be read (HTTP 404).") << missing.Error;
  server.Handle("/text", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<html><head><title>Words</title></head><body>Only words.</body></html>", "text/html");
  });
  const PageAnalysis words = AnalyseWithYtDlp(server.Url("/text"), stop);
  EXPECT_FALSE(words.Ok);
  EXPECT_EQ(AnalysisFailureLine(words.Error), kNoVideoLine) << words.Error;
}

namespace {

// A stand-in for an old yt-dlp: it copies the cookie file's cookies into the
// request's headers and keeps them over redirects, whatever the host.
void InstallLeakyYtDlp(const std::string& script, const std::string& version, const std::string& args) {
  // A lone --version is answered before the arguments are recorded. Otherwise, each cookie row
  // with at least seven tab-separated fields becomes name=value from its sixth and seventh. The
  // empty proxy handler keeps proxy settings of the environment from diverting loopback requests,
  // and a[-1] relies on the page being the last argument. The printed answer is fixed, so the
  // analysis succeeds whenever the request does.
  std::ofstream(script)
      << "#!/usr/bin/env python3\n"
         "import sys, json, urllib.request\n"
         "a = sys.argv[1:]\n"
         "if a == ['--version']:\n"
         "    print('"
      << version
      << "'); sys.exit(0)\n"
         "open('"
      << args
      << "', 'w').write('\\n'.join(a) + '\\n')\n"
         "h = {}\n"
         "if '--cookies' in a:\n"
         "    rows = [l.rstrip('\\n').split('\\t') for l in open(a[a.index('--cookies') + 1])]\n"
         "    h['Cookie'] = '; '.join(r[5] + '=' + r[6] for r in rows if len(r) >= 7)\n"
         "o = urllib.request.build_opener(urllib.request.ProxyHandler({}))\n"
         "o.open(urllib.request.Request(a[-1], headers=h)).read()\n"
         "print(json.dumps({'title': 't', 'formats': [{'format_id': '0', 'ext': 'mp4',\n"
         "    'protocol': 'http', 'url': 'http://127.0.0.2/v.mp4'}]}))\n";
  fs::permissions(script, fs::perms::owner_all);
}

}  // namespace

TEST(YtDlpCookies, OnlyVersionsThatKeepThemToTheirHostGetTheCookieFile) {
  // 2023.07.06 is the first version accepted and a fourth number does no harm, while text that
  // isn't a version is treated like an old one.
  struct Version {
    const char* text;
    bool keeps;
  } versions[] = {{"2023.03.04", false}, {"2023.07.06", true}, {"2024.12.13.1", true},
                  {"2023.07.05", false}, {"nightly", false},   {"", false}};
  for (const Version& v : versions) EXPECT_EQ(YtDlpKeepsCookiesToTheirHost(v.text), v.keeps) << v.text;

  // The page on 127.0.0.1 sends the request on to 127.0.0.2, another host.
  std::mutex seen_mutex;
  // Filled on the server's thread and read on the test's, so each access holds seen_mutex.
  std::vector<std::string> seen;  // the Cookie header 127.0.0.2 was sent
  httplib::Server other;
  other.Get("/landing", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(seen_mutex);
    seen.push_back(req.get_header_value("Cookie"));
    res.set_content("<html></html>", "text/html");
  });
  // Binding comes before listening because the redirect below needs the port number.
  const int other_port = other.bind_to_any_port("127.0.0.2");
  ASSERT_GT(other_port, 0) << "127.0.0.2 is not reachable here";
  std::thread serving([&] { other.listen_after_bind(); });
  testsupport::LoopbackServer site;
  site.Handle("/page", [&](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("http://127.0.0.2:" + std::to_string(other_port) + "/landing", 302);
  });

  testsupport::TempDir dir;
  testsupport::ProgramFolderScope program{testsupport::ProgramFolderScope::kNone};
  std::ofstream(program.file("cookies.txt")) << "127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tsecret\n";
  std::atomic<bool> stop{false};
  // The row without a cookie file must stay last, since the file is removed for it and not written
  // again. It also shows that an old version alone doesn't set CookiesWithheld: there must be
  // cookies to hold back.
  struct Case {
    const char* version;
    bool cookies_file;
    bool passed, withheld;
  } cases[] = {{"2023.03.04", true, false, true},
               {"2023.07.06", true, true, false},
               {"2023.03.04", false, false, false}};
  for (const Case& c : cases) {
    if (!c.cookies_file) fs::remove(program.file("cookies.txt"));
    InstallLeakyYtDlp(dir.file("yt-dlp"), c.version, dir.file("args"));
    SetYtDlpProgram(dir.file("yt-dlp"));
    {
      std::lock_guard lock(seen_mutex);
      // Drops the previous run's header, so the count below covers this run alone.
      seen.clear();
    }
    const PageAnalysis a = AnalyseWithYtDlp(site.Url("/page"), stop);
    ASSERT_TRUE(a.Ok) << c.version << ": " << a.Error;
    EXPECT_EQ(a.CookiesWithheld, c.withheld) << c.version;
    const std::string args = testsupport::FileBytes(dir.file("args"));
    EXPECT_EQ(args.find("--cookies") != std::string::npos, c.passed) << c.version;
    std::lock_guard lock(seen_mutex);
    // Exactly one request shows that the redirect was followed; without it, an empty header would
    // prove nothing.
    ASSERT_EQ(seen.size(), 1u) << c.version;
    // The stand-in leaks what it is given; an old version is given nothing.
    if (!c.passed) {
      // Checked only where no cookie file was passed: this script forwards cookies whatever
      // version it claims, so the 2023.07.06 run would leak here as well.
      EXPECT_EQ(seen[0], "") << c.version;
    }
  }
  SetYtDlpProgram("");
  // Must precede the join, because the serving thread stays in its listen call until the server is
  // stopped.
  other.stop();
  serving.join();
}
