/*
 * Runs the download folder's helpers against temporary folders and compares what they return,
 * field by field. The scan test goes from files on disk through ScanFolder to rows and a list of
 * refused names, and feeds the first scan's row back into the second as the already listed path.
 * The record tests write name and page pairs, read them back and then look at the raw text. The
 * message and row geometry tests are plain input and output and touch no files.
 */
#include "download/downloaded_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "download/download_thread.h"
#include "support/fixtures.h"

using namespace download;
namespace fs = std::filesystem;

TEST(DownloadedFiles, ScanListsRecognisedMediaOnlyAndOnlyOnce) {
  testsupport::TempDir dir;
  fs::copy_file(testsupport::Fixture("av.mp4"), dir.file("clip.mp4"));
  fs::copy_file(testsupport::Fixture("av.mp4"), dir.file("clip.ini.mp4"));    // ".ini" anywhere: never listed
  fs::copy_file(testsupport::Fixture("av.mp4"), dir.file(".clip.mp4.part"));  // a transfer under way
  fs::copy_file(testsupport::Fixture("random.avi"), dir.file("junk.avi"));
  // A folder with a media extension must land in neither result list, which the exact counts below
  // prove.
  fs::create_directory(dir.file("folder.mp4"));
  RecordDownload(dir.path().string(), "clip.mp4", "http://page.example/1");

  engine::TFFDecoder decoder;
  FolderScan scan = ScanFolder(decoder, dir.path().string(), nullptr);
  ASSERT_EQ(scan.Added.size(), 1u);
  EXPECT_EQ(scan.Unrecognised, std::vector<std::string>{"junk.avi"});
  // This refers into scan.Added, and the second scan's callback compares against it, so scan has
  // to stay alive until then.
  const tasks::TDVDItem& row = *scan.Added[0];
  EXPECT_EQ(row.SourcePath, dir.file("clip.mp4"));
  EXPECT_EQ(row.SourceExt, "MP4");
  EXPECT_EQ(row.DurationText, "00:00:02");
  EXPECT_EQ(row.SourceWidth, 320);
  EXPECT_EQ(row.SourceHeight, 240);
  EXPECT_EQ(row.AudioTracks, std::vector<std::string>{"Language 1"});
  EXPECT_EQ(row.Subtitles, (std::vector<std::string>{"None", "Add subtitle"}));
  // A 320x240 picture brought to a height of 80 is 80 * 320 / 240 = 106.67 wide, cut down to 106.
  EXPECT_EQ(row.Thumbnail.size(), QSize(106, 80));
  EXPECT_NE(row.SourceSizeText.find("KB"), std::string::npos) << row.SourceSizeText;

  FolderScan again = ScanFolder(decoder, dir.path().string(),
                                [&](const std::string& path) { return path == row.SourcePath; });
  EXPECT_TRUE(again.Added.empty());
  EXPECT_EQ(again.Unrecognised.size(), 1u) << "unrecognised files are reported on every scan";
}

TEST(DownloadedFiles, UnrecognisedMessageNamesNineAtMost) {
  EXPECT_EQ(UnrecognisedMessage({}), "");
  EXPECT_EQ(UnrecognisedMessage({"a.avi"}), "Recognizing file: 1\r\ra.avi\r");
  EXPECT_EQ(UnrecognisedMessage({"a", "b"}), "Recognizing files (2):\r\ra\rb\r");
  std::vector<std::string> eleven;
  for (int i = 0; i < 11; ++i) eleven.push_back("f" + std::to_string(i));
  // Nine names, f0 to f8, are written out; the dots stand for f9 and f10 and have no line end
  // after them.
  EXPECT_EQ(UnrecognisedMessage(eleven),
            "Recognizing files (11):\r\rf0\rf1\rf2\rf3\rf4\rf5\rf6\rf7\rf8\r......");
}

TEST(DownloadedFiles, DownloadIniMapsNamesToPages) {
  testsupport::TempDir dir;
  const std::string folder = dir.path().string();
  ASSERT_TRUE(RecordDownload(folder, "a.mp4", "http://page.example/a"));
  ASSERT_TRUE(RecordDownload(folder, "b.flv", "http://page.example/b?x=1&y=2"));
  EXPECT_EQ(PageOf(folder, "a.mp4"), "http://page.example/a");
  EXPECT_EQ(PageOf(folder, "b.flv"), "http://page.example/b?x=1&y=2");
  EXPECT_TRUE(ForgetDownload(folder, "a.mp4"));
  EXPECT_EQ(PageOf(folder, "a.mp4"), "");
  EXPECT_EQ(PageOf(folder, "b.flv"), "http://page.example/b?x=1&y=2");
  // Forgetting a name that was not recorded counts as success, so callers need not look it up
  // first.
  EXPECT_TRUE(ForgetDownload(folder, "never.mp4"));
  // The raw bytes show what PageOf cannot: CRLF line ends, no leftover line for a.mp4, and a page
  // whose own "=" signs are stored unescaped.
  std::string text = testsupport::RunCommand("cat '" + DownloadIniPath(folder) + "'");
  EXPECT_EQ(text, "[Download]\r\nb.flv=http://page.example/b?x=1&y=2\r\n") << text;
}

TEST(DownloadedFiles, RowsAndScrollRange) {
  EXPECT_EQ(ListHeight(0), 571);
  EXPECT_EQ(ListHeight(6), 571);  // 510 fits
  EXPECT_EQ(ListHeight(7), 600);  // 595 does not
  // Rows are 85 high and the first begins at 5. With the scroll offset added, (89 - 5) / 85 is
  // still 0, (90 - 5) / 85 is 1, and (5 + 170 - 5) / 85 is 2.
  EXPECT_EQ(RowAt(5, 0), 0);
  EXPECT_EQ(RowAt(89, 0), 0);
  EXPECT_EQ(RowAt(90, 0), 1);
  EXPECT_EQ(RowAt(5, 170), 2);
}
