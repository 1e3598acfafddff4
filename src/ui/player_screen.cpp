/*
 * Draws the player's latest picture with its subtitle, and carries the player's events over to the
 * bridge's thread. A wake queues one Drain, which has the player deliver its events; OnPicture
 * then passes a picture to the panels whose handle it carries, and they repaint. In the other
 * direction, a panel's resize reaches the player through the connection made in AddScreen.
 */
#include "ui/player_screen.h"

#include <QMetaObject>
#include <QPainter>
#include <QPainterPath>

#include "engine/ff_player.h"

namespace ui {

PlayerScreen::PlayerScreen(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void PlayerScreen::ShowPicture(std::shared_ptr<const engine::TPlayerPicture> picture) {
  // A picture without pixels leaves the previous one showing; blanking the panel takes
  // ClearPicture.
  if (!picture || !picture->Bits) return;
  const QImage::Format format = picture->BitsPerPixel == 24 ? QImage::Format_BGR888 : QImage::Format_RGB32;
  // The image borrows the picture's pixels and keeps the picture alive.
  auto* keep = new std::shared_ptr<const engine::TPlayerPicture>(picture);
  // QImage calls the cleanup function once its last copy is gone, and only then does the held
  // reference go.
  image_ = QImage(
      picture->Bits, picture->Width, picture->Height, picture->Stride, format,
      [](void* p) { delete static_cast<std::shared_ptr<const engine::TPlayerPicture>*>(p); }, keep);
  subtitle_ = QString::fromStdString(picture->SubtitleText);
  update();
}

void PlayerScreen::ClearPicture() {
  image_ = QImage();
  subtitle_.clear();
  update();
}

void PlayerScreen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  if (image_.isNull()) {
    if (!caption_.isEmpty()) {
      p.setPen(QColor(0x80, 0x80, 0x80));
      p.drawText(rect(), Qt::AlignCenter, caption_);
    }
    return;
  }
  // A 640x360 picture in a 320x240 panel is fitted to 320x180. The next line undoes enlargement,
  // so a picture that already fits keeps its size.
  QSize fitted = image_.size().scaled(size(), Qt::KeepAspectRatio);
  if (image_.width() <= width() && image_.height() <= height()) fitted = image_.size();
  const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
  p.drawImage(target, image_);
  if (subtitle_.isEmpty()) return;
  QFont f = font();
  f.setPixelSize(std::max(12, target.height() / 16));
  f.setBold(true);
  QPainterPath text;
  const QFontMetrics m(f);
  const QStringList lines = subtitle_.split('\n');
  // Baseline of the first line: three lines start two line spacings higher than one, so the last
  // line ends at the same height.
  int y = target.bottom() - m.descent() - 8 - (int(lines.size()) - 1) * m.lineSpacing();
  for (const QString& line : lines) {
    text.addText((width() - m.horizontalAdvance(line)) / 2, y, f, line);
    y += m.lineSpacing();
  }
  p.setRenderHint(QPainter::Antialiasing);
  // Stroked before filling, so the white covers the inner half of the outline.
  p.strokePath(text, QPen(Qt::black, 3));
  p.fillPath(text, Qt::white);
}

void PlayerScreen::resizeEvent(QResizeEvent*) { emit Resized(size()); }

PlayerBridge::PlayerBridge(QObject* parent) : QObject(parent) {}

void PlayerBridge::AddScreen(PlayerScreen* screen) {
  screens_.push_back(screen);
  connect(screen, &PlayerScreen::Resized, this, [this](QSize s) {
    if (player_) player_->RefreshVideoWindow(s.width(), s.height());
  });
}

void PlayerBridge::OnPlayerWake() {
  if (wake_pending_.exchange(true)) return;
  QMetaObject::invokeMethod(this, &PlayerBridge::Drain, Qt::QueuedConnection);
}

void PlayerBridge::Drain() {
  // Cleared before delivery, so a wake that comes during it queues another Drain instead of being
  // lost.
  wake_pending_ = false;
  if (player_) player_->DeliverEvents();
}

void PlayerBridge::OnPosition(int64_t position_us) {
  if (Position) Position(position_us);
}

void PlayerBridge::OnPicture(std::shared_ptr<const engine::TPlayerPicture> picture) {
  for (const QPointer<PlayerScreen>& s : screens_)
    if (s && s->Handle() == picture->Window) s->ShowPicture(picture);
}

void PlayerBridge::OnEnded() {
  if (Ended) Ended();
}

void PlayerBridge::OnVideoHook(engine::THookFrame& frame, int64_t time_us) {
  if (VideoHook) VideoHook(frame, time_us);
}

}  // namespace ui
