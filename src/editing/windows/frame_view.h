#pragma once
#include <QImage>
#include <QWidget>

#include "editing/band_geometry.h"

namespace editing {

// A black picture view that draws its picture centred and scaled to fit,
// aspect kept (the dialogs' Image32 and Image).
class FrameView : public QWidget {
  Q_OBJECT
 public:
  explicit FrameView(QWidget* parent = nullptr);
  void SetPicture(const QImage& picture);
  void Clear();
  const QImage& Picture() const { return picture_; }
  // Where the picture is drawn.
  ViewRect Drawn() const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QImage picture_;
};

}  // namespace editing
