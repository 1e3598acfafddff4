#pragma once
// The window side of the player: the panel its pictures are drawn into and
// the bridge that brings its events to the UI thread.
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "engine/player_types.h"

namespace engine {
class TFFPlayer;
}

namespace ui {

// A black panel showing the player's latest picture centred at its size (a
// picture made for another size is scaled to fit until the next one comes),
// with the picture's subtitle text near the bottom. Main thread only.
class PlayerScreen : public QWidget {
  Q_OBJECT
 public:
  explicit PlayerScreen(QWidget* parent = nullptr);

  // The handle OpenMedia takes for this panel.
  uintptr_t Handle() const { return reinterpret_cast<uintptr_t>(this); }
  void ShowPicture(std::shared_ptr<const engine::TPlayerPicture> picture);
  void ClearPicture();
  const QImage& Image() const { return image_; }
  // The caption shown while there is no picture ("Perview").
  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& text) {
    caption_ = text;
    update();
  }

 signals:
  // The panel's size changed; the player should make pictures for it.
  void Resized(QSize size);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  QImage image_;  // shares the picture's pixels
  QString subtitle_;
  QString caption_;
};

// Carries the player's events to the UI thread: the player wakes it from
// its threads, and one queued call drains everything pending. Pictures go
// to the registered panel whose handle they carry; position and end events
// to the handlers below. Main thread only, except for the hooks.
class PlayerBridge : public QObject, public engine::IPlayerEvents {
  Q_OBJECT
 public:
  explicit PlayerBridge(QObject* parent = nullptr);

  void SetPlayer(engine::TFFPlayer* player) { player_ = player; }
  // A panel pictures may be shown in; it keeps the player told of its size
  // while the player plays into it.
  void AddScreen(PlayerScreen* screen);

  std::function<void(int64_t position_us)> Position;
  std::function<void()> Ended;
  // Player threads (see IPlayerEvents).
  std::function<void(engine::THookFrame&, int64_t)> VideoHook;

  void OnPlayerWake() override;
  void OnPosition(int64_t position_us) override;
  void OnPicture(std::shared_ptr<const engine::TPlayerPicture> picture) override;
  void OnEnded() override;
  void OnVideoHook(engine::THookFrame& frame, int64_t time_us) override;

  // Runs the player's pending events now (the queued call; tests call it).
  void Drain();

 private:
  engine::TFFPlayer* player_ = nullptr;
  std::vector<QPointer<PlayerScreen>> screens_;
  std::atomic<bool> wake_pending_{false};
};

}  // namespace ui
