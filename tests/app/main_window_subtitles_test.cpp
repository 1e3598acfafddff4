// Subtitles chosen in the rows' drop-down lists reach the converted files:
// an embedded Matroska stream (extracted behind the wait dialog) for one
// item, an added SRT file for the other.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "app/main_window.h"
#include "conversion/subtitle_preparation.h"
#include "preview/windows/preview_window.h"
#include "support/fixtures.h"
#include "support/program_folder.h"
#include "support/recorded_messages.h"
#include "tasks/list_geometry.h"
#include "tasks/windows/task_list_view.h"
#include "ui/message_dialog.h"
#include "ui/skin.h"
#include "ui/vex_button.h"

namespace fs = std::filesystem;

namespace {

// Pixels brighter than the dark sources in the bottom fifth and above it
// of the frame at `seconds`, scaled to 320x240.
std::pair<int, int> BrightBelowAndAbove(const std::string& file, double seconds) {
  // ffmpeg writes the single frame to its output as raw gray, one byte per pixel, so a complete
  // frame is exactly 320 * 240 = 76800 bytes.
  int status = 0;
  std::string gray =
      testsupport::RunCommand("ffmpeg -v error -ss " + std::to_string(seconds) + " -i '" + file +
                                  "' -frames:v 1 -vf scale=320:240 -f rawvideo -pix_fmt gray - 2>/dev/null",
                              &status);
  // A time past the end of the video can give no frame at all. The -1 values then fail the checks
  // for 0 as well as the one for more than 20, so a missing frame never passes as a dark one.
  if (status != 0 || gray.size() != 320 * 240) return {-1, -1};
  int below = 0, above = 0;
  // Rows 192 to 239 are the bottom fifth. The cast matters where char is signed: a byte of 220
  // would read as -36 and not count as bright.
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x)
      if ((unsigned char)gray[size_t(y) * 320 + x] > 200) ++(y >= 192 ? below : above);
  return {below, above};
}

class MainWindowSubtitles : public ::testing::Test {
 protected:
  // Opens row `row`'s subtitle list and clicks its entry `entry`.
  static void ChooseSubtitle(app::TOrvane& w, int row, int entry) {
    // The click point is a fixed offset within the row, so moving the subtitle control in the
    // row's layout means changing it here too.
    QTest::mouseClick(w.PaintBox1, Qt::LeftButton, {}, QPoint(360, tasks::RowTop(row, 0) + 90));
    QListWidget* list = w.PaintBox1->ListBox_item;
    ASSERT_TRUE(list->isVisible());
    // item() returns null for an index out of range, so the count is checked before the entry is
    // used.
    ASSERT_GT(list->count(), entry);
    // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to the
    // list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(entry)).center());
    EXPECT_FALSE(list->isVisible());
  }

  testsupport::ProgramFolderScope dir_{testsupport::ProgramFolderScope::kData |
                                       testsupport::ProgramFolderScope::kCatalogue |
                                       testsupport::ProgramFolderScope::kOutputVideo};
  testsupport::TempDir media_;
  testsupport::RecordedMessages recorded_;
  // A reference into recorded_, which must therefore stay declared before it.
  std::vector<std::string>& messages_ = recorded_.texts;
};

TEST_F(MainWindowSubtitles, EmbeddedAndAddedSubtitlesAreBurntIn) {
  // The two cues do not overlap in time, so a subtitle burnt into the wrong video shows up in a
  // frame that should be dark.
  std::ofstream(media_.file("embedded.srt")) << "1\n00:00:00,400 --> 00:00:01,000\nEMBEDDED\n";
  std::ofstream(media_.file("added.srt")) << "1\n00:00:01,100 --> 00:00:01,700\nADDED FILE\n";
  // Two seconds long, so the latest frame looked at, 1.9 s, still exists. The gray of 0x20 with
  // its noise stays far below the limit of 200 for bright pixels.
  const std::string dark = " -f lavfi -i color=0x202020:s=320x240:r=25:d=2,noise=alls=12:allf=t ";
  int status = 0;
  // The maps take the picture from the generated source and the text from the SRT file. The MP4
  // made next gets no subtitle stream, so entry 1 of its list is "Add subtitle".
  testsupport::RunCommand("ffmpeg -v error" + dark + "-i '" + media_.file("embedded.srt") +
                              "' -map 0:v -map 1:s -c:v libx264 -pix_fmt yuv420p -b:v 800k -c:s srt '" +
                              media_.file("dark.mkv") + "'",
                          &status);
  ASSERT_EQ(status, 0);
  testsupport::RunCommand(
      "ffmpeg -v error" + dark + "-c:v libx264 -pix_fmt yuv420p -b:v 800k '" + media_.file("dark.mp4") + "'",
      &status);
  ASSERT_EQ(status, 0);

  auto w = std::make_unique<app::TOrvane>();
  ASSERT_EQ(w->Initialise(), "");
  w->show();
  w->AddFiles({media_.file("dark.mkv"), media_.file("dark.mp4")});
  ASSERT_EQ(w->TaskList().count(), 2);
  ASSERT_EQ(w->TaskList()[0].Subtitles.size(), 3u);  // None, the stream, Add subtitle
  ChooseSubtitle(*w, 0, 1);
  EXPECT_EQ(w->TaskList()[0].SubtitleIndex, 1);
  // "Add subtitle", cancelled, then with a file.
  w->PaintBox1->SetSubtitleFileChooser([] { return QString(); });
  ChooseSubtitle(*w, 1, 1);
  EXPECT_EQ(w->TaskList()[1].SubtitleIndex, 0);
  w->PaintBox1->SetSubtitleFileChooser([this] { return QString::fromStdString(media_.file("added.srt")); });
  ChooseSubtitle(*w, 1, 1);
  EXPECT_EQ(w->TaskList()[1].SubtitleIndex, 1);
  // The added file is read as soon as it is chosen, before any run: its one cue is already in the
  // item.
  ASSERT_EQ(w->TaskList()[1].SubtitleEvents.size(), 1u);
  EXPECT_TRUE(messages_.empty());

  w->run_button->click();
  // The run has ended only when the conversion has stopped and the run button is back. Both items
  // share the limit of two minutes.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w->Run().Running() && w->run_button->isVisible(); }, 120000));
  const std::string extracted =
      conversion::ExtractedSubtitlePath(dir_.path().string() + "/", w->TaskList()[0]);
  // Only the start of the name is fixed here: the Subtitle folder and the source's file name.
  EXPECT_EQ(extracted.rfind(dir_.file("Subtitle/dark.mkv."), 0), 0u) << extracted;
  EXPECT_TRUE(fs::exists(extracted));
  std::string outputs[2];
  for (int i = 0; i < 2; ++i) {
    const tasks::TDVDItem& item = w->TaskList()[i];
    ASSERT_TRUE(item.Done) << i;
    outputs[i] = (dir_.path() / "OutputVideo" / (item.OutputName + item.OutputExt)).string();
  }
  // The embedded cue is due from 0.4 s to 1.0 s, the added one from 1.1 s to 1.7 s.
  struct {
    // Each output is looked at before, during and after its own cue. The frame at 1.4 s of output
    // 0 and the one at 0.7 s of output 1 fall within the other item's cue, so mixed-up subtitles
    // fail.
    int output;
    double at;
    bool due;
  } frames[] = {{0, 0.2, false}, {0, 0.7, true}, {0, 1.4, false},
                {1, 0.7, false}, {1, 1.4, true}, {1, 1.9, false}};
  for (const auto& f : frames) {
    SCOPED_TRACE(outputs[f.output] + " at " + std::to_string(f.at));
    auto [below, above] = BrightBelowAndAbove(outputs[f.output], f.at);
    // Text belongs in the bottom fifth only, so bright pixels higher up mean it was drawn in the
    // wrong place.
    EXPECT_EQ(above, 0);
    if (f.due)
      EXPECT_GT(below, 20);
    else
      EXPECT_EQ(below, 0);
  }
  // A second run of a new item reuses the extracted file.
  const auto written = fs::last_write_time(extracted);
  // Clearing Done makes this item run again, while the other one stays done.
  w->TaskList()[0].Done = false;
  w->run_button->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w->Run().Running() && w->run_button->isVisible(); }, 120000));
  // Extracting again would rewrite the file and change its time.
  EXPECT_EQ(fs::last_write_time(extracted), written);
}

// The thumbnail's preview prepares the chosen subtitle first; when that
// fails the message says so and the preview does not open.
TEST_F(MainWindowSubtitles, AFailedSubtitlePreparationOpensNoPreview) {
  app::TOrvane w;
  ASSERT_EQ(w.Initialise(), "");
  w.show();
  w.AddFiles({testsupport::Fixture("subs.mkv")});
  ASSERT_EQ(w.TaskList().count(), 1);
  tasks::TDVDItem& item = w.TaskList()[0];
  // Replaces the real list with one whose middle entry cannot be prepared, keeping "None" first
  // and "Add subtitle" last as in a real list.
  item.Subtitles = {"None", "Missing,99", "Add subtitle"};
  item.SubtitleIndex = 1;
  bool opened = false;
  QTimer poll;
  // Were the preview to open in an event loop of its own, the emit below would not return until it
  // closed. The timer notes the opening and closes it, so the test fails instead of hanging.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (w.preview->isVisible()) {
      opened = true;
      w.preview->close();
    }
  });
  poll.start(10);
  emit w.PaintBox1->PreviewRequested(0, true);
  // Gives the 10 ms timer several chances to see a preview that opens late.
  QTest::qWait(100);
  EXPECT_FALSE(opened);
  EXPECT_EQ(messages_, std::vector<std::string>{"Subtitle is load failed."});
}

TEST_F(MainWindowSubtitles, AnUnreadableAddedFileFallsBackToNone) {
  // The file exists and can be opened, but holds no cue, so the failure comes from its content.
  std::ofstream(media_.file("bad.srt")) << "no cues in here\n";
  auto w = std::make_unique<app::TOrvane>();
  ASSERT_EQ(w->Initialise(), "");
  w->show();
  w->AddFiles({testsupport::Fixture("av.mp4")});
  w->PaintBox1->SetSubtitleFileChooser([this] { return QString::fromStdString(media_.file("bad.srt")); });
  ChooseSubtitle(*w, 0, 1);
  EXPECT_EQ(w->TaskList()[0].SubtitleIndex, 0);
  // Index 0 alone would also fit a click that did nothing; the single message shows that the file
  // was tried.
  EXPECT_EQ(messages_, std::vector<std::string>{"Subtitle is load failed."});
}

}  // namespace
