#pragma once
#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

namespace ui {

// An image button: normal, hover, pressed and disabled pictures from the
// skin ("<name>_n", "_h", "_p", "_d"), a hand cursor, and an optional caption
// drawn over the picture. Without pictures it draws a flat rounded button
// with its caption, so a missing skin never hides a control.
class TVexButton : public QAbstractButton {
  Q_OBJECT
 public:
  TVexButton(const QString& skin_name, QWidget* parent = nullptr);

  // Text drawn over the picture (the format button's profile name).
  void SetCaption(const QString& text);
  const QString& Caption() const { return caption_; }
  void SetCaptionColor(const QColor& c) {
    caption_color_ = c;
    update();
  }
  // Fallback look for a button without pictures.
  void SetFallbackText(const QString& text) {
    fallback_text_ = text;
    update();
  }
  void SetAccent(bool on) {
    accent_ = on;
    update();
  }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  // Which picture a state shows; the toggle variant overrides it.
  virtual bool ShowsPressed() const { return isDown(); }

 private:
  void PaintFallback(QPainter& p);
  // The keyboard focus: a dashed outline inside the button.
  void PaintFocusMark(QPainter& p);

  QPixmap normal_, hover_, pressed_, disabled_;
  QString caption_;
  QString fallback_text_;
  QColor caption_color_{0x0C, 0x0D, 0x0F};
  bool hovered_ = false;
  bool accent_ = false;
};

}  // namespace ui
