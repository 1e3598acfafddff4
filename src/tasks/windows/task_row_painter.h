#pragma once
// Composes the task list picture: the visible rows (at most seven), each
// drawn into a row bitmap from the skin pictures, then the play overlays and
// close icons blended onto the list. Pictures come from the program folder's
// Skin/; a missing one is replaced by a drawn stand-in of the same size.
// Main thread only (it uses pixmaps).
#include <QHash>
#include <QImage>
#include <QPixmap>

#include "tasks/list_interaction.h"
#include "tasks/task_list.h"

namespace tasks::windows {

class TaskRowPainter {
 public:
  TaskRowPainter();

  // The list picture (728 x `height`) over `background` for the scroll position.
  QImage PaintList(const TaskList& list, const ListViewState& state, int scroll, bool run,
                   const QPixmap& background, int height = kListHeight);

  // One row as drawn into its 716 x 104 bitmap.
  QImage PaintRow(const TaskList& list, int row, const ListViewState& state, bool run);

  // A skin picture, or its stand-in.
  const QPixmap& Picture(const QString& name);

 private:
  void PaintDownloadRow(QPainter& p, const TDVDItem& item);
  void PaintItemRow(QPainter& p, const TDVDItem& item, int row, const ListViewState& state, bool run);
  void PaintEditButtons(QPainter& p, const TDVDItem& item, int row, const ListViewState& state, bool run);
  void PaintOverlays(QPainter& p, const TDVDItem& item, int row, int top, const ListViewState& state);
  const QImage& PlayOverlay();

  QHash<QString, QPixmap> pictures_;
  QImage play_overlay_;  // play_image through play_mask_image
};

}  // namespace tasks::windows
