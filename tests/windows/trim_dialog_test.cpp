// The trim dialog with the real player on a fixture, without a sound device.
#include "editing/windows/trim_dialog.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <cstdlib>

#include "engine/ff_player.h"
#include "support/fixtures.h"
#include "tasks/task_list.h"
#include "tasks/text_helpers.h"
#include "ui/message_dialog.h"
#include "ui/player_screen.h"
#include "ui/vex_button.h"

using editing::kEndMarker;
using editing::kStartMarker;
using editing::TForm_clip;

namespace {

class TrimDialog : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 0); }

  void SetUp() override {
    ui::SetMessageDialog(&tips_);
    tips_.SetAnswerer([this](ui::TForm_Tips& t) {
      questions_.push_back(t.windowTitle().toStdString());
      return answer_;
    });
    auto item = std::make_unique<tasks::TDVDItem>();
    item->SourcePath = testsupport::Fixture("seek.mp4");
    item->Duration = 6000000;
    item->SourceFrameRate = 25;
    item->TrimEnd = item->Duration;
    item->AudioTracks = {"English aac (LC), 44100 Hz, stereo,1"};
    item->Subtitles = {"None", "Add subtitle"};
    item->VideoBitrate = 800000;
    item->AudioBitrate = 128000;
    item_ = &list_.Append(std::move(item));
    list_.CurrentTask = 0;
    bridge_.SetPlayer(&player_);
  }
  void TearDown() override { ui::SetMessageDialog(nullptr); }

  // Opens the dialog as RunFor does, but without its modal loop, and waits
  // for the paused preview's first picture.
  void Open() {
    dialog_.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog_.play_window->Image().isNull(); }, 5000));
  }
  // Drags a marker by dx and lets go: the marker snaps to where the player lands.
  void Drag(editing::TrimMarker which, int dx) {
    dialog_.DragMarker(which, dx);
    dialog_.ReleaseMarker(which);
    // The seek's position lands when the player gets to it, later on a busy machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !S().SnapMarker; }, 5000));
  }
  const editing::TrimState& S() { return dialog_.State(); }

  ui::TForm_Tips tips_;
  std::vector<std::string> questions_;
  bool answer_ = false;
  tasks::TaskList list_;
  tasks::TDVDItem* item_ = nullptr;
  ui::PlayerBridge bridge_;
  engine::TFFPlayer player_{&bridge_};
  TForm_clip dialog_{list_, player_, bridge_};
  bool wired_ = [this] {
    bridge_.Position = [this](int64_t p) { dialog_.OnPosition(p); };
    return true;
  }();
};

TEST_F(TrimDialog, OpensAnUntrimmedItemPausedWithTheMarkersAtBothEnds) {
  Open();
  EXPECT_EQ(dialog_.size(), QSize(900, 600));
  EXPECT_EQ(dialog_.Markers().Start, 7);
  EXPECT_EQ(dialog_.Markers().End, 883);
  EXPECT_EQ(dialog_.Image_clip->geometry(),
            QRect(17, dialog_.Image_clip->y(), 866, dialog_.Image_clip->height()));
  EXPECT_EQ(dialog_.Label1->text(), "00:00:06");
  EXPECT_EQ(dialog_.Label7->text(), "00:00:06");
  EXPECT_EQ(dialog_.Label8->text(), "00:00:00");
  EXPECT_TRUE(player_.IsOpen());
  EXPECT_TRUE(player_.IsPaused());
  EXPECT_TRUE(player_.AudioHook());
  EXPECT_EQ(player_.AudioStream(), 1);
  EXPECT_EQ(player_.AudioVolume(), 128);
  EXPECT_EQ(dialog_.Image_volume->width(), 58);
  EXPECT_TRUE(dialog_.Play_Button->isVisible());
  EXPECT_FALSE(dialog_.pause_button->isVisible());
  // The preview fits the panel with the picture's shape: 4:3 in 866 x 430.
  EXPECT_EQ(dialog_.play_window->Image().size(), QSize(573, 430));
}

TEST_F(TrimDialog, ReleasedMarkersSnapToTheFramesTheyLandOnAndOkStoresThem) {
  Open();
  Drag(kStartMarker, 144);  // 144 of 866 pixels of 6 s: 0.9977 s
  EXPECT_EQ(dialog_.Markers().Start, 151);
  EXPECT_EQ(S().ClipStart, 1000000);  // the first frame at or after it
  EXPECT_EQ(S().ClipMarker, kStartMarker);
  Drag(kEndMarker, -288);  // 4.0046 s
  EXPECT_EQ(S().ClipEnd, 4040000);
  // Dragging reads both markers from their places again.
  const int64_t start = editing::StartTimeAt(151, 6000000);
  EXPECT_EQ(S().ClipStart, start);
  EXPECT_EQ(S().ClipMarker, kEndMarker);
  EXPECT_EQ(dialog_.Label1->text(), "00:00:03");
  EXPECT_TRUE(dialog_.Changed());
  dialog_.OK_button->click();
  EXPECT_FALSE(dialog_.isVisible());
  EXPECT_FALSE(player_.IsOpen());  // closing the dialog closes the file
  EXPECT_EQ(item_->TrimStart, start);
  EXPECT_EQ(item_->TrimEnd, 4040000);
  EXPECT_TRUE(item_->Trimmed);
  EXPECT_EQ(item_->StatusText, "Ready");
  EXPECT_EQ(item_->OutputSizeText, tasks::OutputSizeEstimate(4040000 - start, 800000, 128000, 0, 0));
  EXPECT_TRUE(questions_.empty());
}

// OK, Reset and Cancel, and when Cancel asks.
TEST_F(TrimDialog, OkResetAndCancelKeepTheirRules) {
  struct Case {
    const char* what;
    bool trimmed_before;
    bool reset, drag;
    bool ok;      // else Cancel
    bool answer;  // to "Do you want to save changes?"
    bool asked, trimmed_after;
    int64_t start_after, end_after;
  } cases[] = {
      {"OK without moving anything", false, false, false, true, false, false, false, 0, 6000000},
      {"Cancel without changes asks nothing", true, false, false, false, false, false, true, 2000000,
       3000000},
      {"Cancel after Reset, not saved: untrimmed, old times kept", true, true, false, false, false, true,
       false, 2000000, 3000000},
      {"Cancel after Reset, saved", true, true, false, false, true, true, false, 0, 6000000},
      {"Cancel after a drag, saved", false, false, true, false, true, true, true, 1000000, 6000000},
      {"Reset then OK", true, true, false, true, false, false, false, 0, 6000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    item_->Trimmed = c.trimmed_before;
    item_->TrimStart = c.trimmed_before ? 2000000 : 0;
    item_->TrimEnd = c.trimmed_before ? 3000000 : 6000000;
    questions_.clear();
    answer_ = c.answer;
    Open();
    if (c.trimmed_before) {
      EXPECT_EQ(dialog_.Markers().Start, editing::StartLeft(2000000, 6000000));
    }
    if (c.reset) {
      dialog_.rest_button->click();
      EXPECT_EQ(dialog_.Markers().Start, 7);
      EXPECT_EQ(dialog_.Markers().End, 883);
      EXPECT_FALSE(item_->Trimmed);  // at once
    }
    if (c.drag) Drag(kStartMarker, 144);
    (c.ok ? dialog_.OK_button : dialog_.cancel_button)->click();
    EXPECT_FALSE(dialog_.isVisible());
    EXPECT_EQ(questions_.size(), c.asked ? 1u : 0u);
    if (c.asked && !questions_.empty()) {
      EXPECT_EQ(questions_[0], "Do you want to save changes?");
    }
    EXPECT_EQ(item_->Trimmed, c.trimmed_after);
    EXPECT_EQ(item_->TrimStart, c.start_after);
    EXPECT_EQ(item_->TrimEnd, c.end_after);
  }
}

// A step moves the marker by one picture of the source (25 fps: 40 ms),
// never past the other marker's side, and counts as a change.
TEST_F(TrimDialog, FrameStepsMoveTheMarkerByOnePictureAndKeepTheSectionInOrder) {
  Open();
  Drag(kEndMarker, -850);  // the end near the start: 0.1108 s
  Drag(kStartMarker, 0);   // the start marker is the one to step
  ASSERT_EQ(S().ClipMarker, kStartMarker);
  const int64_t end = S().ClipEnd;  // read from its place again: 0.1108 s
  ASSERT_GT(end, 80000);
  ASSERT_LT(end, 120000);
  struct Step {
    QAbstractButton* button;
    int64_t start, end;
  };
  const Step steps[] = {
      {dialog_.VexButton3, 40000, end},      // Next
      {dialog_.VexButton3, 80000, end},      // Next
      {dialog_.VexButton2, 40000, end},      // Previous
      {dialog_.VexButton3, 80000, end},      // Next
      {dialog_.VexButton3, 120000, 120000},  // Next: past the end, which follows
      {dialog_.VexButton3, 160000, 160000},
  };
  for (const Step& st : steps) {
    st.button->click();
    EXPECT_EQ(S().ClipStart, st.start);
    EXPECT_EQ(S().ClipEnd, st.end);
    EXPECT_EQ(S().ClipLength, st.end - st.start);
    EXPECT_FALSE(dialog_.Panel_wait->isVisible());
  }
  EXPECT_EQ(dialog_.Markers().Start, editing::StartLeft(160000, 6000000));
  EXPECT_EQ(dialog_.Markers().End, editing::EndLeft(160000, 6000000));
  // The end marker stepped back before the start takes the start along:
  // OK never stores an end before the start.
  Drag(kStartMarker, 0);
  Drag(kEndMarker, 0);
  ASSERT_EQ(S().ClipMarker, kEndMarker);
  dialog_.VexButton2->click();
  EXPECT_EQ(S().ClipEnd, S().ClipStart);
  EXPECT_LT(S().ClipEnd, 160000);
  dialog_.OK_button->click();
  EXPECT_LE(item_->TrimStart, item_->TrimEnd);
}

// Stepping alone is a change: Esc asks before the section is dropped.
TEST_F(TrimDialog, AFrameStepIsAChangeThatCancelAsksAbout) {
  Open();
  ASSERT_FALSE(dialog_.Changed());
  dialog_.VexButton3->click();
  EXPECT_EQ(S().ClipStart, 40000);
  EXPECT_TRUE(dialog_.Changed());
  QTest::keyClick(&dialog_, Qt::Key_Escape);
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_EQ(questions_[0], "Do you want to save changes?");
  EXPECT_FALSE(item_->Trimmed);
}

// A source the player cannot open leaves the preview black; the markers
// still work by hand and the steps do nothing.
TEST_F(TrimDialog, AnUnplayableSourceStillTrimsByHand) {
  item_->SourcePath = testsupport::Fixture("random.avi");
  dialog_.show();
  QTest::qWait(50);
  EXPECT_FALSE(player_.IsOpen());
  EXPECT_TRUE(dialog_.play_window->Image().isNull());
  dialog_.DragMarker(kStartMarker, 433);
  dialog_.ReleaseMarker(kStartMarker);
  EXPECT_EQ(S().ClipStart, 3000000);
  QElapsedTimer t;
  t.start();
  dialog_.VexButton3->click();
  EXPECT_LT(t.elapsed(), 2000);  // bounds a hang only
  EXPECT_EQ(S().ClipStart, 3000000);
  dialog_.OK_button->click();
  EXPECT_TRUE(item_->Trimmed);
  EXPECT_EQ(item_->TrimStart, 3000000);
}

TEST_F(TrimDialog, PlaySectionPausesPastTheSectionsEnd) {
  item_->Trimmed = true;
  item_->TrimStart = 1000000;
  item_->TrimEnd = 1500000;
  Open();
  dialog_.VexButton4->click();
  EXPECT_TRUE(S().PlaySection);
  EXPECT_FALSE(player_.IsPaused());
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.IsPaused(); }, 5000));
  EXPECT_GT(player_.Position(), 1500000);
  EXPECT_LT(player_.Position(), 1800000);
  EXPECT_TRUE(S().PlaySection);
  EXPECT_TRUE(QTest::qWaitFor([&] { return dialog_.Play_Button->isVisible(); }, 5000));
}

TEST_F(TrimDialog, PlayPauseStopVolumeAndMute) {
  Open();
  dialog_.Play_Button->click();
  EXPECT_TRUE(dialog_.stop_button->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog_.pause_button->isVisible(); }, 1000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog_.Label8->text() == "00:00:01"; }, 5000));
  EXPECT_GT(dialog_.Image_play->width(), 100);
  dialog_.pause_button->click();
  EXPECT_TRUE(player_.IsPaused());
  EXPECT_TRUE(dialog_.Play_Button->isVisible());
  dialog_.stop_button->click();
  EXPECT_FALSE(dialog_.stop_button->isEnabled());
  EXPECT_TRUE(player_.IsPaused());
  EXPECT_LT(player_.Position(), 300000);  // back at the start, after 100 ms of playing
  EXPECT_EQ(dialog_.Image_play->width(), 0);

  dialog_.DragKnob(-29);
  EXPECT_EQ(dialog_.Image_volume->width(), 29);
  EXPECT_EQ(player_.AudioVolume(), 64);
  dialog_.DragKnob(-100);
  EXPECT_EQ(dialog_.Image_volume_button->x(), editing::kKnobMin);
  EXPECT_EQ(player_.AudioVolume(), 0);
  dialog_.audio_have->click();
  EXPECT_TRUE(player_.Mute());
  EXPECT_TRUE(dialog_.audio_mute->isVisible());
  EXPECT_FALSE(dialog_.audio_have->isVisible());
  dialog_.audio_mute->click();
  EXPECT_FALSE(player_.Mute());
  // The close button is a Cancel: nothing moved, so nothing is asked.
  dialog_.VexButton1->click();
  EXPECT_FALSE(dialog_.isVisible());
  EXPECT_TRUE(questions_.empty());
  EXPECT_FALSE(player_.IsOpen());
}

}  // namespace
