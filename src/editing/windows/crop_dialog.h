#pragma once
#include "editing/windows/frame_edit_dialog.h"

namespace editing {

// "Crop": cuts a rectangle out of the current item's picture and mirrors or
// turns it; the right view shows the result as the conversion writes it.
class TForm_crop : public FrameEditDialog {
  Q_OBJECT
 public:
  TForm_crop(tasks::TaskList& list, QWidget* parent = nullptr);

  ui::TVexButton* VexButton2 = nullptr;  // flip horizontal
  ui::TVexButton* VexButton3 = nullptr;  // flip vertical
  ui::TVexButton* VexButton4 = nullptr;  // rotate left 90
  ui::TVexButton* VexButton5 = nullptr;  // rotate right 90

  bool FlipHorizontal() const { return flip_horizontal_; }
  bool FlipVertical() const { return flip_vertical_; }
  int Rotation() const { return rotation_; }
  bool BandResized() const { return cropped_; }
  // The right view's picture for the current frame.
  effects::TFastBMP Result() const;

  void FlipHorizontalClick();
  void FlipVerticalClick();
  void Rotate(int degrees);

 protected:
  void Render() override;
  void LoadItem(const tasks::TDVDItem& item) override;
  void PlaceBand(const tasks::TDVDItem& item) override;
  void ResetItemState() override;
  void Store(tasks::TDVDItem& item) override;
  void BandChanged() override { cropped_ = true; }

 private:
  bool flip_horizontal_ = false;
  bool flip_vertical_ = false;
  int rotation_ = 0;
  bool cropped_ = false;
};

}  // namespace editing
