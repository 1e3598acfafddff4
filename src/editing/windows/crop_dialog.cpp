/*
 * Keeps two mirror flags, a rotation and the band's region for one item, and redraws the result
 * view after each change. The base dialog drives it: opening calls LoadItem, PlaceBand and Render
 * in that order, and OK calls Store. Until Store runs, the changes live only in this object, so
 * closing without saving leaves the item as it was.
 */
#include "editing/windows/crop_dialog.h"

#include <cmath>

#include "editing/windows/edit_band.h"
#include "tasks/tdvditem.h"
#include "ui/vex_button.h"

namespace editing {
namespace {
ui::TVexButton* Tool(QWidget* parent, const char* name, const QString& text, int x, int y) {
  auto* b = new ui::TVexButton(QString("crop_") + name, parent);
  b->setObjectName(name);
  b->SetFallbackText(text);
  b->setToolTip(text);
  b->setGeometry(x, y, 92, 30);
  return b;
}
// In the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
int Round(double v) { return static_cast<int>(std::nearbyint(v)); }
}  // namespace

TForm_crop::TForm_crop(tasks::TaskList& list, QWidget* parent)
    : FrameEditDialog(list, "Crop", 0, 50, parent) {
  setObjectName("TForm_crop");
  int y = ButtonRow();
  VexButton2 = Tool(this, "VexButton2", "Flip horizontal", 198, y);
  VexButton3 = Tool(this, "VexButton3", "Flip vertical", 294, y);
  VexButton4 = Tool(this, "VexButton4", "Rotate left 90", 390, y);
  VexButton5 = Tool(this, "VexButton5", "Rotate right 90", 486, y);
  connect(VexButton2, &QAbstractButton::clicked, this, &TForm_crop::FlipHorizontalClick);
  connect(VexButton3, &QAbstractButton::clicked, this, &TForm_crop::FlipVerticalClick);
  connect(VexButton4, &QAbstractButton::clicked, this, [this] { Rotate(-90); });
  connect(VexButton5, &QAbstractButton::clicked, this, [this] { Rotate(90); });
}

void TForm_crop::LoadItem(const tasks::TDVDItem& item) {
  flip_horizontal_ = item.FlipHorizontal;
  flip_vertical_ = item.FlipVertical;
  rotation_ = item.Rotation;
  cropped_ = item.Cropped;
}

// A stored region with no width or no height counts as no crop, and the band then covers the whole
// view.
void TForm_crop::PlaceBand(const tasks::TDVDItem& item) {
  if (item.CropLeft != item.CropRight && item.CropTop != item.CropBottom)
    band->SetBand({double(item.CropViewLeft), double(item.CropViewTop), double(item.CropViewRight),
                   double(item.CropViewBottom)});
  else
    BandOverWholeView();
}

effects::TFastBMP TForm_crop::Result() const {
  return RenderCropView(Frame(), cropped_, Region(), flip_horizontal_, flip_vertical_, rotation_);
}

void TForm_crop::Render() {
  if (!Loaded()) return;
  ShowResult(Result());
}

void TForm_crop::FlipHorizontalClick() {
  flip_horizontal_ = !flip_horizontal_;
  MarkChanged();
  Render();
}

void TForm_crop::FlipVerticalClick() {
  flip_vertical_ = !flip_vertical_;
  MarkChanged();
  Render();
}

// The sum is not wrapped: four right turns leave 360, and one left turn from 0 leaves -90.
void TForm_crop::Rotate(int degrees) {
  rotation_ += degrees;
  MarkChanged();
  Render();
}

void TForm_crop::ResetItemState() {
  rotation_ = 0;
  flip_horizontal_ = false;
  flip_vertical_ = false;
}

void TForm_crop::Store(tasks::TDVDItem& item) {
  item.FlipHorizontal = flip_horizontal_;
  item.FlipVertical = flip_vertical_;
  item.Rotation = rotation_;
  const FrameRect& r = Region();
  // Worked out from the frame size and the region, not from cropped_, which a mere drag of the
  // band sets.
  item.Cropped = IsCropped(Frame().Width(), Frame().Height(), r);
  item.CropLeft = r.Left;
  item.CropRight = r.Right;
  item.CropTop = r.Top;
  item.CropBottom = r.Bottom;
  item.CropBox = {r.Left, r.Right, r.Top, r.Bottom};
  // The band's view coordinates are kept beside the frame region, so PlaceBand can put it back
  // without converting.
  BandRect b = band->Band();
  item.CropViewLeft = Round(b.Left);
  item.CropViewTop = Round(b.Top);
  item.CropViewRight = Round(b.Right);
  item.CropViewBottom = Round(b.Bottom);
}

}  // namespace editing
