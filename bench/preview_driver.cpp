// Drives the preview window for bench/jobs/preview.sh:
//   preview_driver FILE DURATION_US   plays FILE to its end in the preview
//                                      window and prints the pictures shown
//                                      and those dropped for being late
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

#include "counting_bridge.h"
#include "engine/ff_player.h"
#include "preview/windows/preview_window.h"
#include "tasks/tdvditem.h"
#include "ui/player_screen.h"

using Bridge = CountingBridge;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: preview_driver FILE DURATION_US\n");
    return 2;
  }
  QApplication app(argc, argv);
  Bridge bridge;
  engine::TFFPlayer player(&bridge);
  bridge.SetPlayer(&player);
  preview::TForm_play window(player, bridge);
  bridge.Position = [&](int64_t p) { window.OnPosition(p); };
  tasks::TDVDItem item;
  item.SourcePath = argv[1];
  item.Duration = std::atoll(argv[2]);
  window.OpenList({&item}, 0, "");
  QElapsedTimer t;
  t.start();
  QTimer tick;
  tick.start(100);
  const int64_t limit_ms = item.Duration / 1000 + 30000;
  while (!bridge.ended && t.elapsed() < limit_ms)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  std::printf("pictures %d late %d drift_ms %.1f\n", bridge.pictures, player.DroppedPictures(),
              player.LastDrift() / 1000.0);
  player.ClosePlayer();
  return bridge.ended ? 0 : 1;
}
