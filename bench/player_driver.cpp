// Drives the player for bench/jobs/player.sh.
//   player_driver seek FILE N   N seeks to random targets while paused: the
//                               time from Seek to the picture reaching the
//                               window, in milliseconds (median, p90, max)
//   player_driver play FILE     plays FILE to its end in a window of the
//                               video's size; prints the drift at the end
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <vector>

#include "counting_bridge.h"
#include "engine/ff_player.h"
#include "ui/player_screen.h"

namespace {

using Bridge = CountingBridge;

// Sleeps in the event loop until `done`: the player's events wake it.
bool WaitFor(const std::function<bool()>& done, int limit_ms) {
  QElapsedTimer t;
  t.start();
  QTimer tick;  // wakes the loop now and then to look at the time limit
  tick.start(100);
  while (!done() && t.elapsed() < limit_ms) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return done();
}

int Seek(engine::TFFPlayer& player, Bridge& bridge, int n) {
  if (!WaitFor([&] { return bridge.pictures > 0; }, 5000)) return 1;
  std::mt19937 random(20261218);
  std::uniform_int_distribution<int64_t> target(0, std::max<int64_t>(1, player.Duration() - 1000000));
  std::vector<double> ms;
  const std::clock_t cpu_start = std::clock();
  for (int i = 0; i < n; ++i) {
    const int before = bridge.pictures;
    QElapsedTimer t;
    t.start();
    player.Seek(target(random));
    if (!WaitFor([&] { return bridge.pictures > before; }, 5000)) return 1;
    ms.push_back(t.nsecsElapsed() / 1e6);
  }
  const double cpu_ms = double(std::clock() - cpu_start) * 1000 / CLOCKS_PER_SEC / n;
  std::sort(ms.begin(), ms.end());
  // The CPU time per seek does not depend on what else the machine runs.
  std::printf("seeks %d median_ms %.1f p90_ms %.1f max_ms %.1f cpu_ms_per_seek %.1f\n", n, ms[ms.size() / 2],
              ms[ms.size() * 9 / 10], ms.back(), cpu_ms);
  return 0;
}

int Play(engine::TFFPlayer& player, Bridge& bridge) {
  player.Resume();
  if (!WaitFor([&] { return bridge.ended; }, int(player.Duration() / 1000) + 30000)) return 1;
  std::printf("pictures %d dropped %d audio_device %d drift_ms %.1f\n", bridge.pictures,
              player.DroppedPictures(), player.AudioDeviceOpen() ? 1 : 0, player.LastDrift() / 1000.0);
  QElapsedTimer t;
  t.start();
  player.ClosePlayer();
  std::printf("close_ms %.1f\n", t.nsecsElapsed() / 1e6);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: player_driver seek FILE N | play FILE\n");
    return 2;
  }
  QApplication app(argc, argv);
  const std::string mode = argv[1];
  Bridge bridge;
  engine::TFFPlayer player(&bridge);
  bridge.SetPlayer(&player);
  ui::PlayerScreen screen;
  bridge.AddScreen(&screen);
  if (!player.OpenMedia(argv[2], screen.Handle(), 1)) {
    std::fprintf(stderr, "%s\n", player.LastErrorText().c_str());
    return 1;
  }
  screen.resize(player.VideoWidth(), player.VideoHeight());
  screen.show();
  player.RefreshVideoWindow(screen.width(), screen.height());
  const int rc =
      mode == "seek" ? Seek(player, bridge, argc > 3 ? std::atoi(argv[3]) : 20) : Play(player, bridge);
  if (rc) std::fprintf(stderr, "the player did not answer in time\n");
  return rc;
}
