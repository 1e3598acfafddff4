/*
 * Checks the text handling behind the analysis of a video page: deciding from an address which
 * site it belongs to, then cutting titles, thumbnails and qualities out of the markup that comes
 * back. Nothing is fetched; the inputs are literal strings, plus a settings file for the host
 * names. The outputs feed one another in use: a quality text such as "mp4, 1280x720" is what
 * SourceExtOf later turns into a file extension. Titles and extensions end up in file names, which
 * is why their tests include paths.
 */
#include "download/service_analysis.h"

#include <gtest/gtest.h>

#include "settings/settings_store.h"
#include "support/program_folder.h"

using namespace download;

TEST(SiteKindOf, AnyPrefixAnywhereCaseSensitiveAndOnlyForConfiguredHosts) {
  const SiteHosts hosts{"yt.test", "vimeo.test", "fb.test", "ll.test", "mc.test"};
  // A match may sit in the middle of other text, even inside another address's query. What has to
  // fit exactly is the scheme, the host's case and the start of the path: mc.test counts with
  // /watch/ but not with /video/.
  struct Case {
    const char* address;
    SiteKind kind;
  } cases[] = {
      {"http://yt.test/watch?v=abc", SiteKind::YouTube},
      {"https://yt.test/watch?v=abc&t=3", SiteKind::YouTube},
      {"see http://yt.test/watch?v=abc here", SiteKind::YouTube},
      {"http://yt.test/channel/abc", SiteKind::None},
      {"HTTP://yt.test/watch?v=abc", SiteKind::None},
      {"http://YT.TEST/watch?v=abc", SiteKind::None},
      {"https://vimeo.test/12345", SiteKind::General},
      {"http://fb.test/photo.php?v=9", SiteKind::General},
      {"http://ll.test/view?i=9", SiteKind::General},
      {"http://go.example/?u=http://mc.test/watch/99/", SiteKind::General},
      {"http://mc.test/video/99", SiteKind::None},
      {"", SiteKind::None},
  };
  for (const Case& c : cases) EXPECT_EQ(SiteKindOf(c.address, hosts), c.kind) << c.address;
  // Sites without a host are never recognised, whatever the address.
  EXPECT_EQ(SiteKindOf("http:///watch?v=abc", SiteHosts{}), SiteKind::None);
  EXPECT_EQ(SiteKindOf("https:///", SiteHosts{}), SiteKind::None);
}

TEST(SiteKindOf, HostsComeFromTheLinksSettings) {
  // A fresh program folder keeps settings from elsewhere out, so the first check meets a store
  // with no hosts in it.
  testsupport::ProgramFolderScope dir(testsupport::ProgramFolderScope::kNone);
  settings::SettingsStore store;
  EXPECT_EQ(SiteKindOf("http://www.youtube.com/watch?v=x", ConfiguredSiteHosts(store)), SiteKind::None)
      << "no site is known until it is configured";
  // The host is stored here as a full address; its scheme and closing slash have to be taken off
  // before prefixes are built from it.
  store.ini().WriteText("Links", settings::links::kYouTubeHost, "https://yt.test/");
  store.ini().WriteText("Links", settings::links::kVimeoHost, "vimeo.test");
  // The hosts are read again because the earlier call was made before the two writes.
  const SiteHosts hosts = ConfiguredSiteHosts(store);
  EXPECT_EQ(hosts.YouTube, "yt.test");
  EXPECT_EQ(SiteKindOf("http://yt.test/watch?v=x", hosts), SiteKind::YouTube);
  EXPECT_EQ(SiteKindOf("http://vimeo.test/1", hosts), SiteKind::General);
}

TEST(ServicePageUrl, KeepsASchemeAndAddsHttpWithoutOne) {
  EXPECT_EQ(ServicePageUrl(""), "");
  EXPECT_EQ(ServicePageUrl("svc.test/analyse"), "http://svc.test/analyse");
  EXPECT_EQ(ServicePageUrl("https://svc.test/analyse"), "https://svc.test/analyse");
  EXPECT_EQ(ServicePageUrl("http://127.0.0.1:8080/"), "http://127.0.0.1:8080/");
}

TEST(SanitisedTitle, KeepsLettersAndDigitsOnly) {
  // Runs of signs are not merged: the colon, space and quote after "Video" become three
  // underscores, and the closing bracket and exclamation mark become two.
  EXPECT_EQ(SanitisedTitle("My Video: \"Test\" (2024)!"), "My_Video___Test___2024__");
  EXPECT_EQ(SanitisedTitle("?!..."), "_____");
  EXPECT_EQ(SanitisedTitle(""), "");
  // Dots and slashes are replaced like other signs, so a title cannot point to a different folder.
  EXPECT_EQ(SanitisedTitle("../../etc/passwd"), "______etc_passwd");
  // One "_" per character, however many bytes it takes.
  EXPECT_EQ(SanitisedTitle("caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC"), "caf____");
  EXPECT_EQ(SanitisedTitle(std::string(500, 'a')).size(), kTitleLength);
}

TEST(GeneralQualityTexts, FormatAndDescriptionOfEveryBlock) {
  // The marker is matched with its case: "? Download" in the link and in the last paragraph starts
  // no new block. The description is the bold text alone, with its entities decoded.
  const std::string markup =
      "<DIV><P><SPAN>? DOWNLOAD FLV</SPAN>: <B>320x240 low</B> <A href=\"/l\">? Download </A></P>"
      "<P><SPAN>? DOWNLOAD MP4</SPAN>: <B>640x360 &amp; sound</B></P>"
      "<P>? Download links are above</P></DIV>";
  EXPECT_EQ(GeneralQualityTexts(markup),
            (std::vector<std::string>{"FLV, 320x240 low", "MP4, 640x360 & sound"}));
  EXPECT_TRUE(GeneralQualityTexts("<P>nothing here</P>").empty());
  // A block cut short gives what there is, never a fault.
  EXPECT_EQ(GeneralQualityTexts("? DOWNLOAD MP"), (std::vector<std::string>{"MP, "}));
}

TEST(GeneralInfoBlock, ThumbnailAndTitleAfterTheInfoMarker) {
  // The picture ahead of the marker is an advertisement and has to be skipped, though its tag
  // looks the same as the right one.
  InfoBlock info = GeneralInfoBlock(
      "<IMG class=m src=\"/ad.png\"><DIV id=info class=j><IMG class=m src=\"/thumb.png?a=1&amp;b=2\">"
      "<A href=\"/v/1\">My Video</A></DIV>");
  EXPECT_TRUE(info.Found);
  EXPECT_EQ(info.Thumbnail, "/thumb.png?a=1&b=2");
  EXPECT_EQ(info.Title, "My Video");
  // The marker alone is not enough, a picture must follow it. A missing title, as in the next
  // case, still counts as found.
  EXPECT_FALSE(GeneralInfoBlock("<DIV id=info class=j><P>no picture</P></DIV>").Found);
  info = GeneralInfoBlock("<DIV id=info class=j><IMG class=m src=\"/t.png\"></DIV>");
  EXPECT_TRUE(info.Found);
  EXPECT_EQ(info.Thumbnail, "/t.png");
  EXPECT_EQ(info.Title, "");
}

TEST(YouTubeQualityText, CutsTheLinkText) {
  EXPECT_EQ(YouTubeQualityText("Download   (mp4, 1280x720)"), "mp4, 1280x720");
  // The link text has the right beginning but nothing to cut out, so the result is present and
  // empty. Text without that beginning, three spaces included, gives no result at all.
  EXPECT_EQ(YouTubeQualityText("Download   (x"), "");
  EXPECT_FALSE(YouTubeQualityText("Download (mp4)"));
  EXPECT_FALSE(YouTubeQualityText("Watch"));
  EXPECT_EQ(VideoInfoMarker("yt.test"), "yt.test/get_video_info?");
}

TEST(MetaContent, FirstLineWithTheMarker) {
  // The two line ends are mixed on purpose, and the two image tags close differently. The first
  // og:image line wins over the second.
  const std::vector<std::string> lines = TextLines(
      "<html><head>\r\n"
      "<meta property=\"og:title\" content=\"Cats &amp; Dogs\">\r\n"
      "<meta property=\"og:image\" content=\"http://img.test/1.jpg\" />\n"
      "<meta property=\"og:image\" content=\"http://img.test/2.jpg\">\n");
  EXPECT_EQ(MetaContent(lines, kOgTitle), "Cats & Dogs");
  EXPECT_EQ(MetaContent(lines, kOgImage), "http://img.test/1.jpg");
  EXPECT_EQ(MetaContent(TextLines("<p>none</p>"), kOgImage), "");
  EXPECT_EQ(TextLines("a\r\nb\nc"), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(SourceExtOf, TextUpToTheFirstCommaOrParenthesis) {
  EXPECT_EQ(SourceExtOf("mp4, 1280x720"), "mp4");
  EXPECT_EQ(SourceExtOf("FLV(low)"), "FLV");
  EXPECT_EQ(SourceExtOf("webm"), "webm");
  // With nothing before the comma, or no text at all, the extension falls back to "flv".
  EXPECT_EQ(SourceExtOf(""), "flv");
  EXPECT_EQ(SourceExtOf(", 320x240"), "flv");
  // The name of a file in the download folder, whatever the page says.
  EXPECT_EQ(SourceExtOf("../../x, y"), "______x");
  EXPECT_EQ(SourceExtOf("MP4 720p"), "MP4_720p");
}
