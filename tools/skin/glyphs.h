// Line icons drawn on a 24 x 24 grid and scaled into any box, so the title
// bar, tool bar, dialogs and task rows share one icon language.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace skin {

enum class Glyph {
  Close,
  Minimise,
  Menu,
  Gear,
  Help,
  Update,
  Facebook,
  AddFile,
  ChevronDown,
  Download,
  FolderFilm,
  Folder,
  Trash,
  Note,
  Scissors,
  Crop,
  Sparkle,
  Dots,
  Merge,
  Play,
  Check,
  Subtitle,
  Disc,
  Globe,
  Film,
  Plus,
  Pause,
};

// Draws g into box (ideally square) with strokes `stroke` pixels wide.
void drawGlyph(QPainter& p, Glyph g, const QRectF& box, const QColor& colour, qreal stroke);

}  // namespace skin
