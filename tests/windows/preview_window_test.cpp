// The preview window with the real player on fixtures, without a sound device.
#include "preview/windows/preview_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QTest>
#include <cstdlib>

#include "engine/ff_player.h"
#include "support/fixtures.h"
#include "tasks/tdvditem.h"
#include "ui/player_screen.h"
#include "ui/vex_button.h"
#include "ui/wait_dialog.h"

using preview::TForm_play;

namespace {

// Turns the window's clock text into microseconds: "00:01:05" gives 65,000,000. Text without three
// parts gives -1, which is below every limit waited for, so a wait just goes on until a real time
// is shown.
int64_t ClockUs(const QString& text) {
  QStringList p = text.split(':');
  return p.size() == 3 ? (p[0].toLongLong() * 3600 + p[1].toLongLong() * 60 + p[2].toLongLong()) * 1000000
                       : -1;
}

// Joins a real player and a preview window through the bridge. The members are declared in the
// order they need each other: the player takes the bridge's address, and the window refers to
// both. The bridge gets its player and its callbacks only in SetUp, when all of them exist.
class PreviewWindow : public ::testing::Test {
 protected:
  // The final 0 leaves a driver that is already set in the environment alone. It runs before the
  // first player of the suite is built.
  static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 0); }
  void SetUp() override {
    // Durations are in microseconds and are set by hand, so the window's clock and seek bar work
    // with exactly these values.
    const std::pair<const char*, int64_t> files[] = {
        {"seek.mp4", 6000000}, {"wide.mkv", 2000000}, {"audio.mp3", 2000000}};
    for (auto [name, duration] : files) {
      items_.push_back(std::make_unique<tasks::TDVDItem>());
      items_.back()->SourcePath = testsupport::Fixture(name);
      items_.back()->Duration = duration;
      items_.back()->ShortName = name;
      // The list holds plain pointers, while items_ owns the items. Each item has its own
      // allocation, so the pointers stay valid as items_ grows.
      list_.push_back(items_.back().get());
    }
    bridge_.SetPlayer(&player_);
    bridge_.Position = [this](int64_t p) { window_.OnPosition(p); };
    bridge_.Ended = [this] { window_.OnEnded(); };
  }
  // Closes the player while the window still exists. Members are destroyed in reverse order, the
  // window first, and the bridge's callbacks call into it.
  void TearDown() override { player_.ClosePlayer(); }
  bool WaitPicture() {
    // qWaitFor keeps processing events while it waits, which a plain sleep would not do, and gives
    // up after 5 seconds.
    return QTest::qWaitFor([&] { return !window_.PLAY_WINDOW->Image().isNull(); }, 5000);
  }

  std::vector<std::unique_ptr<tasks::TDVDItem>> items_;
  std::vector<tasks::TDVDItem*> list_;
  ui::PlayerBridge bridge_;
  engine::TFFPlayer player_{&bridge_};
  TForm_play window_{player_, bridge_};
};

TEST_F(PreviewWindow, PlaysPausesSeeksAndStops) {
  window_.OpenList(list_, 0, "");
  ASSERT_TRUE(WaitPicture());
  EXPECT_EQ(window_.Label7->text(), "00:00:06");
  ASSERT_TRUE(QTest::qWaitFor([&] { return window_.pause_button->isVisible(); }, 2000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return ClockUs(window_.Label8->text()) >= 1000000; }, 5000));
  EXPECT_GT(window_.jd_bar->value(), 0);

  window_.PauseClick();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window_.play_button->isVisible(); }, 2000));
  // The position is taken once the play button has appeared, that is, after the pause has taken
  // effect, and must be unchanged 400 ms later.
  int64_t held = player_.Position();
  QTest::qWait(400);
  EXPECT_EQ(player_.Position(), held);

  // A drag of the bar to the middle: the time follows, and playing resumes
  // only if it played before.
  window_.SeekBarMoved(500);
  EXPECT_TRUE(window_.SeekDragging);
  // Moving the bar only marks a drag; releasing it ends the drag and leaves the seek settling.
  // Position 500 is the middle of the bar, so 3 of the 6 seconds, and the player may be up to 80
  // ms off.
  window_.SeekBarReleased();
  EXPECT_FALSE(window_.SeekDragging);
  EXPECT_TRUE(window_.SeekSettling);
  ASSERT_TRUE(QTest::qWaitFor([&] { return std::llabs(player_.Position() - 3000000) < 80000; }, 3000));
  EXPECT_EQ(window_.Label8->text(), "00:00:03");
  // The player was paused before the drag and has to stay so.
  EXPECT_TRUE(player_.IsPaused());

  window_.StopClick();
  EXPECT_FALSE(player_.IsOpen());
  EXPECT_TRUE(window_.PlayItem->isEnabled());
  EXPECT_FALSE(window_.StopItem->isEnabled());
}

// A click on the seek track seeks there and shows that picture, playing or
// paused.
TEST_F(PreviewWindow, AClickOnTheSeekTrackSeeksThere) {
  window_.resize(689, 473);
  window_.OpenList(list_, 0, "");
  ASSERT_TRUE(WaitPicture());
  for (bool paused : {true, false}) {
    SCOPED_TRACE(paused ? "paused" : "playing");
    if (paused) {
      window_.PauseClick();
      ASSERT_TRUE(QTest::qWaitFor([&] { return player_.IsPaused(); }, 2000));
    }
    const QImage before = window_.PLAY_WINDOW->Image();
    // The bar can be hidden, depending on where the pointer is, so it is shown before the click is
    // sent to it.
    window_.jd_bar->show();
    const int x = paused ? window_.jd_bar->width() * 3 / 4 : window_.jd_bar->width() / 4;
    QTest::mouseClick(window_.jd_bar, Qt::LeftButton, {}, QPoint(x, window_.jd_bar->height() / 2));
    EXPECT_FALSE(window_.SeekDragging);
    EXPECT_NEAR(window_.jd_bar->value(), paused ? 750 : 250, 40);
    // Three quarters of 6 seconds is 4.5, one quarter is 1.5. The two passes click on different
    // sides, so the second cannot pass merely because the player is still where the first one left
    // it.
    const int64_t target = paused ? 4500000 : 1500000;
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::llabs(player_.Position() - target) < 400000; }, 3000))
        << player_.Position();
    EXPECT_EQ(player_.IsPaused(), paused);
    if (paused) {
      // While paused no picture follows by itself, so a different one must come from the seek.
      EXPECT_TRUE(QTest::qWaitFor([&] { return window_.PLAY_WINDOW->Image() != before; }, 3000));
      window_.PlayClick();
    }
  }
}

// Opening shows the wait window; a source without pictures shows the
// no-video picture over its file's name (not the profile's).
TEST_F(PreviewWindow, OpeningWaitsAndASourceWithoutVideoShowsItsName) {
  ui::TForm_wait wait;
  int shown = 0;
  // Opening may be finished before the test can look, so the wait window's show events are counted
  // instead. Returning false lets each event through to the window.
  struct ShowCounter : QObject {
    int* n;
    explicit ShowCounter(int* c) : n(c) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Show) ++*n;
      return false;
    }
  } counter(&shown);
  wait.installEventFilter(&counter);
  window_.SetWaitDialog(&wait);
  // Gives the item a short name that differs from its file name, so the caption reveals which of
  // the two was used.
  items_[2]->ShortName = "AVI Xvid";
  window_.OpenList(list_, 2, "");
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.IsOpen(); }, 3000));
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(wait.isVisible());
  EXPECT_TRUE(window_.Image5->isVisibleTo(&window_));
  EXPECT_TRUE(window_.PLAY_WINDOW->Caption().endsWith("audio.mp3"))
      << window_.PLAY_WINDOW->Caption().toStdString();
  EXPECT_FALSE(window_.PLAY_WINDOW->Caption().contains("AVI Xvid"));
  window_.NextClick();  // none after the last
  window_.PreviousClick();
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.IsOpen() && player_.HasVideo(); }, 3000));
  EXPECT_FALSE(window_.Image5->isVisibleTo(&window_));
  // The window outlives this test's local wait dialog, so the pointer is taken back first.
  window_.SetWaitDialog(nullptr);
}

// Over the picture the seek bar shows in the window's bottom 112 pixels.
TEST_F(PreviewWindow, TheSeekBarShowsOverTheBottomOfThePicture) {
  window_.resize(689, 473);
  window_.show();
  // The height is given in window coordinates and turned into the picture's own. The event is sent
  // straight to the picture, so the real pointer plays no part.
  auto move_to = [&](int window_y) {
    QPoint at(300, window_y - window_.PLAY_WINDOW->y());
    QMouseEvent e(QEvent::MouseMove, at, window_.PLAY_WINDOW->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(window_.PLAY_WINDOW, &e);
  };
  // In a window 473 high the bottom 112 pixels start at 361. The first move goes to 373, inside
  // that band, and the second to 323, above it.
  move_to(473 - 100);
  EXPECT_TRUE(window_.jd_bar->isVisible())
      << window_.height() << " " << window_.PLAY_WINDOW->y() << " " << window_.isVisible();
  move_to(473 - 150);
  EXPECT_FALSE(window_.jd_bar->isVisible());
  window_.hide();
}

TEST_F(PreviewWindow, NextAndPreviousWalkTheListAndStopAtItsEnds) {
  window_.OpenList(list_, 0, "");
  ASSERT_TRUE(WaitPicture());
  window_.PreviousClick();  // the first item: nothing happens
  EXPECT_EQ(window_.PreviewIndex, 0);
  window_.NextClick();
  EXPECT_EQ(window_.PreviewIndex, 1);
  EXPECT_EQ(window_.Label7->text(), "00:00:02");
  EXPECT_EQ(window_.PreviewDuration, 2000000);
  // The picture width of 320 shows that the second file is the one now open.
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.IsOpen() && player_.VideoWidth() == 320; }, 3000));
  window_.NextClick();  // an audio file plays without pictures
  EXPECT_EQ(window_.PreviewIndex, 2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ClockUs(window_.Label8->text()) >= 1000000; }, 5000));
  EXPECT_FALSE(player_.HasVideo());
  window_.NextClick();  // the last item: nothing happens
  EXPECT_EQ(window_.PreviewIndex, 2);
  window_.PreviousClick();
  EXPECT_EQ(window_.PreviewIndex, 1);
}

// A source that rounds to 0 seconds is not opened at all: the pause button appears, and within 2
// seconds the play button is back, with the player closed throughout.
TEST_F(PreviewWindow, AShortSourceOnlyFlickers) {
  // Half a second rounds to 0 whole seconds (halves go to the even one).
  for (int64_t d : {400000, 500000}) {
    SCOPED_TRACE(d);
    items_[1]->Duration = d;
    window_.OpenList(list_, 1, "");
    EXPECT_FALSE(player_.IsOpen());
    EXPECT_TRUE(window_.pause_button->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_.play_button->isVisible(); }, 2000));
    EXPECT_FALSE(player_.IsOpen());
  }
}

TEST_F(PreviewWindow, VolumeSizeAndFullScreen) {
  window_.OpenList(list_, 0, "");
  ASSERT_TRUE(WaitPicture());
  // The slider runs from 0 to 54 and is scaled to a volume of 0 to 128, so 27 gives 64. Offsets
  // beyond either end are held at the limit: -10 gives 0 and 80 gives 128.
  struct Case {
    int offset, volume;
  } cases[] = {{0, 0}, {54, 128}, {27, 64}, {-10, 0}, {80, 128}};
  for (const Case& c : cases) {
    window_.SetVolumeOffset(c.offset);
    EXPECT_EQ(player_.AudioVolume(), c.volume) << c.offset;
  }
  window_.SetMuted(true);
  EXPECT_TRUE(player_.Mute());
  EXPECT_TRUE(window_.Image15->isVisible());
  window_.SetMuted(false);
  EXPECT_FALSE(player_.Mute());

  // A size below the minimum must be held at the limits.
  window_.resize(100, 80);
  EXPECT_GE(window_.width(), TForm_play::kMinWidth);
  EXPECT_GE(window_.height(), TForm_play::kMinHeight);
  window_.resize(689, 473);
  // Lets the window settle, so that the geometry remembered here is the one that leaving full
  // screen has to restore.
  QTest::qWait(50);
  QRect before = window_.geometry();
  window_.ToggleFullScreen();
  EXPECT_TRUE(window_.FullScreenOn);
  EXPECT_FALSE(window_.Panel1->isVisible());
  EXPECT_TRUE(window_.ExitFullScreenItem->isEnabled());
  window_.ToggleFullScreen();
  EXPECT_FALSE(window_.FullScreenOn);
  EXPECT_TRUE(window_.Panel1->isVisible());
  EXPECT_EQ(window_.geometry(), before);
}

TEST_F(PreviewWindow, AnAddedSubtitleIsDrawnWhileItIsDue) {
  tasks::TDVDItem& item = *items_[0];
  item.Subtitles = {"None", "Add subtitle"};
  // Selects the added subtitle rather than "None". Its only line is due from 0 to 3 seconds.
  item.SubtitleIndex = 1;
  tasks::TMySub sub;
  sub.StartTime = 0;
  sub.EndTime = 3000000;
  sub.Text = "PREVIEW SUBTITLE";
  item.SubtitleEvents.push_back(sub);
  window_.OpenList(list_, 0, "");
  ASSERT_TRUE(WaitPicture());
  EXPECT_TRUE(player_.VideoHook());
  // A frame handed to the hook gets bright text in its bottom band.
  QImage frame(320, 240, QImage::Format_RGB32);
  frame.fill(Qt::black);
  // The hook draws into the frame's own memory, which is why it also needs the length of a row in
  // bytes, the 32 bits per pixel and the time, here 1 second.
  window_.DrawHookSubtitle(frame.bits(), 320, 240, int(frame.bytesPerLine()), 32, 1000000);
  int bright = 0;
  // Only the lowest third of the frame is counted, rows 160 to 239. On a black frame any bright
  // pixel there comes from the text.
  for (int y = 160; y < 240; ++y)
    for (int x = 0; x < 320; ++x) bright += qGray(frame.pixel(x, y)) > 200;
  EXPECT_GT(bright, 20);
  QImage later(320, 240, QImage::Format_RGB32);
  later.fill(Qt::black);
  // At 4 seconds the line has expired, so the whole frame has to stay black, not just its lower
  // band.
  window_.DrawHookSubtitle(later.bits(), 320, 240, int(later.bytesPerLine()), 32, 4000000);
  int after = 0;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) after += qGray(later.pixel(x, y)) > 200;
  EXPECT_EQ(after, 0);
}

}  // namespace
