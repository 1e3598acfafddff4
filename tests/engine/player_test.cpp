// The player on fixtures without a sound device (SDL's dummy driver): the
// system clock is the master then. A pump stands in for the UI thread.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

#include "engine/ff_player.h"
#include "engine/player_demux.h"
#include "support/fixtures.h"

namespace {

using namespace std::chrono_literals;
using engine::TFFPlayer;
using engine::TPlayerPicture;

// Records what the player delivers; the hook runs on the player's thread.
class Sink : public engine::IPlayerEvents {
 public:
  void OnPlayerWake() override {
    std::lock_guard<std::mutex> l(m);
    woken = true;
    cv.notify_all();
  }
  void OnPosition(int64_t p) override { positions.push_back(p); }
  void OnPicture(std::shared_ptr<const TPlayerPicture> p) override {
    picture = std::move(p);
    ++pictures;
  }
  void OnEnded() override { ended = true; }
  void OnVideoHook(engine::THookFrame& f, int64_t) override {
    if (!paint_hook) return;
    hook_width = f.Width;
    hook_stride = f.Stride;
    for (int x = 0; x < f.Width * 3; ++x) f.Bits[x] = 0xFF;  // the top row white
  }

  // Runs the player's events as the UI thread would, until `done` or `limit`.
  bool Pump(TFFPlayer& player, const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      {
        std::unique_lock<std::mutex> l(m);
        cv.wait_until(l, std::min(end, std::chrono::steady_clock::now() + 20ms), [&] { return woken; });
        woken = false;
      }
      player.DeliverEvents();
      if (done && done()) return true;
    }
    return done ? done() : true;
  }

  std::mutex m;
  std::condition_variable cv;
  bool woken = false;
  std::vector<int64_t> positions;
  std::shared_ptr<const TPlayerPicture> picture;
  int pictures = 0;
  bool ended = false;
  std::atomic<bool> paint_hook{false};
  int hook_width = 0, hook_stride = 0;
};

class Player : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 0); }
  Sink sink;
  TFFPlayer player{&sink};

  // Seeks and waits for the position event of the landing.
  bool SeekAndLand(int64_t target) {
    sink.positions.clear();
    sink.picture.reset();
    player.Seek(target);
    return sink.Pump(
        player, [&] { return !sink.positions.empty() && sink.picture; }, 3s);
  }
};

// The presentation times (microseconds) of a file's video frames, by ffprobe.
std::vector<int64_t> FrameTimes(const std::string& file) {
  std::istringstream in(
      testsupport::RunCommand("ffprobe -v error -select_streams v:0 -show_entries frame=pts_time "
                              "-of csv=p=0 '" +
                              file + "'"));
  std::vector<int64_t> times;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) times.push_back(int64_t(std::stod(line) * 1e6 + 0.5));
  return times;
}

TEST_F(Player, OpensPausedOnTheFirstPictureAndHoldsIt) {
  ASSERT_TRUE(player.OpenMedia(testsupport::Fixture("seek.mp4"), 7, 1)) << player.LastErrorText();
  EXPECT_TRUE(player.HasVideo());
  EXPECT_TRUE(player.HasAudio());
  EXPECT_FALSE(player.AudioDeviceOpen());
  EXPECT_EQ(player.Duration(), 6000000);
  ASSERT_TRUE(sink.Pump(
      player, [&] { return sink.picture != nullptr; }, 3s));
  EXPECT_EQ(sink.picture->Position, 0);
  EXPECT_EQ(sink.picture->Window, 7u);
  EXPECT_EQ(sink.picture->Width, 320);
  EXPECT_EQ(sink.picture->Height, 240);
  sink.Pump(player, nullptr, 400ms);
  EXPECT_TRUE(player.IsPaused());
  EXPECT_EQ(player.Position(), 0);
  EXPECT_EQ(sink.pictures, 1);
  ASSERT_EQ(sink.positions.size(), 1u);  // the landing of the opening, no ticks while paused
}

TEST_F(Player, PlaysWithRisingPositionsAndPauseHoldsThePosition) {
  ASSERT_TRUE(player.OpenMedia(testsupport::Fixture("seek.mp4"), 1, 1)) << player.LastErrorText();
  ASSERT_TRUE(sink.Pump(
      player, [&] { return sink.picture != nullptr; }, 3s));
  sink.positions.clear();
  const auto start = std::chrono::steady_clock::now();
  player.Resume();
  sink.Pump(player, nullptr, 2s);
  const double played = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_GE(sink.positions.size(), 8u);  // about every 100 ms
  for (size_t i = 1; i < sink.positions.size(); ++i) EXPECT_GT(sink.positions[i], sink.positions[i - 1]);
  // The system clock drives it: never ahead of the time played (a loaded
  // machine may leave it somewhat behind).
  EXPECT_LE(sink.positions.back() / 1e6, played + 0.05);
  EXPECT_GE(sink.positions.back() / 1e6, played / 2);
  EXPECT_GE(sink.pictures, 25);  // 25 pictures a second

  player.Pause();
  const int64_t held = player.Position();
  sink.Pump(player, nullptr, 50ms);  // what was on its way before the pause
  sink.positions.clear();
  sink.Pump(player, nullptr, 500ms);
  EXPECT_TRUE(player.IsPaused());
  EXPECT_EQ(player.Position(), held);
  EXPECT_TRUE(sink.positions.empty());
}

// Every seek shows the first frame at or after its target, paused or
// playing, and says so with one position event.
TEST_F(Player, SeeksLandOnTheFirstFrameAtOrAfterTheTarget) {
  const std::string file = testsupport::Fixture("seek.mp4");
  const std::vector<int64_t> frames = FrameTimes(file);
  ASSERT_EQ(frames.size(), 150u);
  ASSERT_TRUE(player.OpenMedia(file, 1, 1)) << player.LastErrorText();
  ASSERT_TRUE(sink.Pump(
      player, [&] { return sink.picture != nullptr; }, 3s));
  const int64_t targets[] = {3000000, 1990000, 40000,   5960000, 2000001,
                             4123456, 10,      3999999, 1000000, 5500000};
  for (int64_t target : targets) {
    SCOPED_TRACE(target);
    ASSERT_TRUE(SeekAndLand(target));
    int64_t expected = frames.back();
    for (int64_t t : frames)
      if (t >= target) {
        expected = t;
        break;
      }
    EXPECT_NEAR(sink.picture->Position, expected, 1000);
    EXPECT_LT(sink.picture->Position - target, 40000);  // within one frame
    EXPECT_NEAR(sink.positions.front(), expected, 1000);
    EXPECT_NEAR(player.Position(), expected, 1000);
    EXPECT_TRUE(player.IsPaused());
  }
  // While playing the seek lands the same way and playing goes on from there.
  player.Resume();
  ASSERT_TRUE(SeekAndLand(2500000));
  EXPECT_NEAR(sink.picture->Position, 2520000, 1000);
  sink.Pump(player, nullptr, 500ms);
  EXPECT_FALSE(player.IsPaused());
  EXPECT_GT(player.Position(), 2700000);
}

struct KindCase {
  const char* file;
  bool video;
};

// Files of one kind play to their end on the system clock and stop there.
TEST_F(Player, AudioOnlyAndVideoOnlyFilesPlayToTheirEnd) {
  for (KindCase c : {KindCase{"audio.mp3", false}, KindCase{"video_only.mp4", true}}) {
    SCOPED_TRACE(c.file);
    sink.positions.clear();
    sink.pictures = 0;
    sink.ended = false;
    ASSERT_TRUE(player.OpenMedia(testsupport::Fixture(c.file), 1, 0)) << player.LastErrorText();
    EXPECT_EQ(player.HasVideo(), c.video);
    ASSERT_TRUE(sink.Pump(
        player, [&] { return sink.ended; }, 15s));
    EXPECT_GE(sink.positions.size(), 10u);
    EXPECT_NEAR(sink.positions.back(), player.Duration(), 60000);
    EXPECT_TRUE(player.IsPaused());
    EXPECT_EQ(sink.pictures > 10, c.video);
    // Playing again after the end starts from the beginning.
    player.Resume();
    sink.Pump(player, nullptr, 300ms);
    EXPECT_LT(player.Position(), 500000);
    EXPECT_FALSE(player.IsPaused());
  }
}

TEST_F(Player, BrokenFilesFailAndLeaveThePlayerClosed) {
  for (const char* name : {"random.avi", "empty.mp4", "truncated.mp4", "missing.mp4"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(player.OpenMedia(testsupport::Fixture(name), 1, 0));
    EXPECT_FALSE(player.IsOpen());
    EXPECT_FALSE(player.LastErrorText().empty());
    player.Resume();  // harmless on a closed player
    player.Seek(1000000);
    EXPECT_EQ(player.Position(), 0);
  }
  // A failure after a good file closes that file too.
  ASSERT_TRUE(player.OpenMedia(testsupport::Fixture("av.mp4"), 1, 0));
  EXPECT_FALSE(player.OpenMedia(testsupport::Fixture("random.avi"), 1, 0));
  EXPECT_FALSE(player.IsOpen());
}

TEST_F(Player, ClosingWhilePlayingReturnsPromptly) {
  ASSERT_TRUE(player.OpenMedia(testsupport::Fixture("seek.mp4"), 1, 0)) << player.LastErrorText();
  sink.Pump(player, nullptr, 300ms);
  const auto start = std::chrono::steady_clock::now();
  player.ClosePlayer();
  // Bounds a hang only, loose enough for a loaded sanitized run; the
  // benchmark measures the time.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_FALSE(player.IsOpen());
  sink.positions.clear();
  sink.Pump(player, nullptr, 200ms);
  EXPECT_TRUE(sink.positions.empty());  // nothing arrives from a closed file
}

// The hook gets each picture as 24-bit rows in the picture buffer's layout
// and what it paints is what the window gets.
TEST_F(Player, VideoHookChangesThePictureShown) {
  sink.paint_hook = true;
  player.SetVideoHook(true);
  ASSERT_TRUE(player.OpenMedia(testsupport::Fixture("halves.mkv"), 1, 1)) << player.LastErrorText();
  ASSERT_TRUE(sink.Pump(
      player, [&] { return sink.picture != nullptr; }, 3s));
  EXPECT_EQ(sink.hook_width, 322);
  EXPECT_EQ(sink.hook_stride, (322 * 3 + 3) / 4 * 4);
  const TPlayerPicture& p = *sink.picture;
  EXPECT_EQ(p.BitsPerPixel, 24);
  EXPECT_EQ(p.Bits[0], 0xFF);
  const uint8_t* bottom = p.Bits + size_t(p.Stride) * (p.Height - 1);
  EXPECT_LT(bottom[3 * 100], 20);  // the black half, untouched

  // Without the hook the picture comes in the screen's 32-bit layout,
  // fitted to the window's size with its shape kept.
  player.SetVideoHook(false);
  player.RefreshVideoWindow(161, 200);
  ASSERT_TRUE(SeekAndLand(0));
  EXPECT_EQ(sink.picture->BitsPerPixel, 32);
  EXPECT_EQ(sink.picture->Width, 161);
  EXPECT_EQ(sink.picture->Height, 120);
  EXPECT_GT(sink.picture->Bits[0], 230);
}

TEST_F(Player, StreamSelectionTakesOnlyStreamsOfItsKind) {
  ASSERT_TRUE(player.OpenMedia(testsupport::Fixture("subs.mkv"), 1, 1)) << player.LastErrorText();
  EXPECT_FALSE(player.SelectAudioStream(0));     // the video stream
  EXPECT_FALSE(player.SelectSubtitleStream(1));  // an audio stream
  EXPECT_FALSE(player.SelectAudioStream(9));
  EXPECT_TRUE(player.SelectSubtitleStream(2));
  EXPECT_TRUE(player.SelectAudioStream(1));
  EXPECT_TRUE(player.SelectAudioStream(-1));
  EXPECT_FALSE(player.HasAudio());
  EXPECT_TRUE(player.IsOpen());
  // The chosen subtitle's text comes with the pictures it belongs to.
  ASSERT_TRUE(SeekAndLand(500000));
  EXPECT_EQ(sink.picture->SubtitleText, "First line");
  EXPECT_TRUE(player.SelectSubtitleStream(-1));
  ASSERT_TRUE(SeekAndLand(500000));
  EXPECT_EQ(sink.picture->SubtitleText, "");
}

TEST(AssEventText, KeepsTheTextWithoutFieldsAndOverrides) {
  EXPECT_EQ(engine::AssEventText("0,0,Default,,0,0,0,,Hello"), "Hello");
  EXPECT_EQ(engine::AssEventText("3,0,Default,,0,0,0,,{\\i1}Two{\\i0}\\Nlines, here"), "Two\nlines, here");
  EXPECT_EQ(engine::AssEventText("Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Old form"), "Old form");
  EXPECT_EQ(engine::AssEventText("0,0,Default"), "");
}

}  // namespace

namespace {

TEST_F(Player, TurnedSourcesShowUpright) {
  // rotated.mp4 holds 320x180 with white on top, turned a quarter: upright it
  // is 180x320 with white on the right.
  ASSERT_TRUE(player.OpenMedia(testsupport::Fixture("rotated.mp4"), 7, 1)) << player.LastErrorText();
  EXPECT_EQ(player.VideoWidth(), 180);
  EXPECT_EQ(player.VideoHeight(), 320);
  ASSERT_TRUE(sink.Pump(
      player, [&] { return sink.picture != nullptr; }, 3s));
  const TPlayerPicture& p = *sink.picture;
  ASSERT_EQ(p.Width, 180);
  ASSERT_EQ(p.Height, 320);
  auto green = [&](int x, int y) {
    return p.Bits[size_t(y) * p.Stride + size_t(x) * (p.BitsPerPixel / 8) + 1];
  };
  EXPECT_GT(green(170, 160), 200);
  EXPECT_LT(green(10, 160), 50);
}

}  // namespace
