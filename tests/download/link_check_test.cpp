/*
 * Checks which qualities survive when their links are asked for, and which line a user reads after
 * a failed analysis or probe. One list runs through DropDeadLinks twice, the second time with the
 * stop flag raised, so only the flag can explain the empty result. The text functions are checked
 * directly, without a server.
 */
#include "download/link_check.h"

#include <gtest/gtest.h>

#include "download/service_analysis.h"
#include "support/loopback_server.h"

using namespace download;

TEST(DropDeadLinks, KeepsWhatAnswersWithItsLength) {
  testsupport::LoopbackServer server;
  server.Put("/sized.mp4", std::string(1234, 'v'));
  server.Handle("/unsized.mp4", [](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("video/mp4", [](size_t, httplib::DataSink& sink) {
      sink.write("v", 1);
      sink.done();
      return true;
    });
  });
  // Survivors are checked by index, so they must keep this order. The missing file and the port
  // where nobody listens drop out, which leaves three of five; the entry without a link has
  // nothing to ask and keeps its 999.
  std::vector<Quality> found = {
      {"mp4, dead", server.Url("/missing.mp4"), "", 0},
      {"mp4, sized", server.Url("/sized.mp4"), "", 0},
      {"mp4, unsized", server.Url("/unsized.mp4"), "", 0},
      {"webm, yt-dlp only", "", "243", 999},
      {"mp4, nobody there", "http://127.0.0.1:1/v.mp4", "", 0},
  };
  std::atomic<bool> stop{false};
  const std::vector<Quality> alive = DropDeadLinks(found, stop);
  ASSERT_EQ(alive.size(), 3u);
  EXPECT_EQ(alive[0].Text, "mp4, sized");
  EXPECT_EQ(alive[0].Size, 1234);
  EXPECT_EQ(alive[1].Text, "mp4, unsized");
  EXPECT_EQ(alive[1].Size, 0);
  EXPECT_EQ(alive[2].Text, "webm, yt-dlp only");
  EXPECT_EQ(alive[2].Size, 999);
  stop = true;
  EXPECT_TRUE(DropDeadLinks(found, stop).empty()) << "a stop ends the probing";
}

TEST(AnalysisFailure, SaysWhatHappenedAndTheRefusalKeepsItsOwnCase) {
  struct Case {
    std::string error, line;
  } cases[] = {
      {"yt-dlp could not read the page: ERROR: [generic] Unable to download webpage: HTTP Error 404: Not "
       "Found "
       "(caused by <HTTPError 404: 'Not Found'>)",
       "The page could not be read (HTTP 404)."},
      {"yt-dlp could not read the page: ERROR: Unsupported URL: http://127.0.0.1/x", kNoVideoLine},
      {"yt-dlp found no format to download on the page", kNoVideoLine},
      {"yt-dlp could not read the page: ERROR: [generic] Unable to download webpage: <urlopen error [Errno "
       "111] Connection refused>",
       ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(AnalysisFailureLine(c.error), c.line) << c.error;

  EXPECT_EQ(ProbeRefusal(1000, false), "");
  EXPECT_EQ(ProbeRefusal(0, false), "") << "no length is an unknown size, not a refusal";
  // A length of -1 is a probe without an answer, and the flag then picks the refusal: true gives
  // kProbeRefused, false the error with the dead link line below it.
  EXPECT_EQ(ProbeRefusal(-1, true), kProbeRefused);
  EXPECT_EQ(ProbeRefusal(-1, false), std::string(kAnalysisError) + "\n" + kDeadLinkLine);
}
