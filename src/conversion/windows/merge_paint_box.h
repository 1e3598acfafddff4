#pragma once
// PaintBox1 of the merge dialog: draws the model (the free tiles' grid, the
// six drawn buttons, the group rows with their members) and turns clicks,
// rubber-band selections and drags into model calls. UI thread only.
#include <QImage>
#include <QMap>
#include <QWidget>
#include <functional>
#include <set>

#include "conversion/merge_model.h"

namespace conversion::windows {

class MergePaintBox : public QWidget {
  Q_OBJECT
 public:
  // The six buttons drawn into the box, in their drawing order.
  enum Button { kMerge, kSplit, kRemove, kAdd, kPrev, kNext, kButtonCount };

  explicit MergePaintBox(QWidget* parent = nullptr);

  void SetModel(MergeModel* model) {
    model_ = model;
    update();
  }
  // Tile pictures by source path (already reduced to 60 x 40).
  void SetPictures(QMap<QString, QImage> pictures) { pictures_ = std::move(pictures); }
  // Groups whose sources are joined as they are, without re-encoding.
  void SetCopyGroups(std::set<int> groups) {
    copy_groups_ = std::move(groups);
    update();
  }
  const std::set<int>& CopyGroups() const { return copy_groups_; }
  QImage Picture(const QString& path) const { return pictures_.value(path); }
  static constexpr const char* kCopyJoinText = "Joined without re-encoding";
  // Ctrl+A: selects every free tile.
  void SelectAllFree();

  // Geometry, in box coordinates.
  static QRect TileRect(int grid_index, int grid_scroll);
  static QRect GroupRect(int g, int group_scroll);
  static QRect MemberRect(int g, int place, int group_scroll, int first_visible);
  static QRect ButtonRect(Button b);
  static QString ButtonCaption(Button b);
  bool ButtonEnabled(Button b) const;
  // Runs a drawn button's action when it is enabled.
  bool Press(Button b);

 signals:
  // The model changed: the dialog updates its scroll buttons.
  void ModelChanged();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  int TileAt(QPoint p) const;   // tile index, -1 for none
  int GroupAt(QPoint p) const;  // group row under p, -1 for none
  int InsertPlace(int g, QPoint p) const;
  void PaintTile(QPainter& p, const MergeTile& t, QRect r) const;
  void PaintButtons(QPainter& p) const;
  void PaintGroups(QPainter& p) const;
  void Changed();

  MergeModel* model_ = nullptr;
  QMap<QString, QImage> pictures_;
  std::set<int> copy_groups_;
  QPoint press_;
  bool pressed_ = false;
  bool dragging_ = false;  // selected tiles are being dragged
  bool banding_ = false;   // the rubber band is being drawn
  QRect band_;
  int marker_group_ = -1;  // group row under a drag
  int marker_place_ = -1;  // insertion place in it
  int alone_ = -1;         // a selected tile pressed without a modifier
};

}  // namespace conversion::windows
