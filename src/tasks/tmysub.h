#pragma once
// One timed subtitle event, owned by its task item's SubtitleEvents. The
// subtitle reader fills it; the frame drawing reads it.
#include <QColor>
#include <QFont>
#include <cstdint>
#include <string>

namespace tasks {

struct TMySub {
  std::string StyleName;  // ASS style; empty for SRT
  int64_t StartTime = 0;  // microseconds, shown from here
  int64_t EndTime = 0;    // microseconds, shown up to and including here
  QFont Font;             // face, size, bold/italic/underline
  QColor FontColor = Qt::white;
  int Alignment = 2;
  int PlayResY = 0;
  std::string Text;  // line breaks as CR LF
};

}  // namespace tasks
