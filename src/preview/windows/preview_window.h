#pragma once
#include <QDialog>
#include <QRect>
#include <string>
#include <vector>

class QLabel;
class QMenu;
class QAction;
class QSlider;
class QTimer;

namespace engine {
class TFFPlayer;
}
namespace tasks {
struct TDVDItem;
}
namespace ui {
class PlayerBridge;
class PlayerScreen;
class TVexButton;
}  // namespace ui

namespace ui {
class TForm_wait;
}

namespace preview {

// "Play": plays one item of a list (the task list, or the downloads
// window's files) with the main window's player: play, pause, stop,
// previous and next, a seek bar, volume and mute, resizing and full screen.
// The pictures are the player's own, drawn into PLAY_WINDOW. UI thread only.
class TForm_play : public QDialog {
  Q_OBJECT
 public:
  TForm_play(engine::TFFPlayer& player, ui::PlayerBridge& bridge, QWidget* parent = nullptr);

  // The preview context, set by whoever opens the window.
  std::vector<tasks::TDVDItem*> PreviewList;
  int PreviewIndex = 0;
  std::string PreviewKind;
  int64_t PreviewDuration = 0;
  bool ResumeAfterSeek = false;
  bool SeekDragging = false;
  bool SeekSettling = false;
  bool FullScreenOn = false;
  bool EscapePressed = false;

  // Plays item `index` of `list` and shows the window modally over `over`.
  int RunFor(std::vector<tasks::TDVDItem*> list, int index, const std::string& kind, QWidget* over);
  // Shows the window without waiting (tests; the modal loop is RunFor's).
  void OpenList(std::vector<tasks::TDVDItem*> list, int index, const std::string& kind);

  // The main window's position handler, while the window shows.
  void OnPosition(int64_t position_us);
  // Playback reached the end.
  void OnEnded();
  // The video hook (player thread): subtitles drawn from an added file.
  void DrawHookSubtitle(uint8_t* bits, int width, int height, int stride, int bits_per_pixel,
                        int64_t time_us);

  // Actions as the controls run them.
  void PlayClick();
  void PauseClick();
  void StopClick();
  void PreviousClick();
  void NextClick();
  void SeekBarMoved(int value);
  void SeekBarReleased();
  // Volume knob at `offset` pixels from the track start (0..54).
  void SetVolumeOffset(int offset);
  void SetMuted(bool muted);
  // Full screen in or out (the menu, F, Enter, Escape); a double click on
  // the video also puts back the play or pause its first click did.
  void ToggleFullScreen();
  void DoubleClickVideo();
  bool Playing() const;

  // Controls, named as the window's layout names them.
  QWidget* Panel2 = nullptr;             // title strip
  ui::TVexButton* VexButton3 = nullptr;  // close
  ui::TVexButton* VexButton4 = nullptr;  // maximise
  ui::TVexButton* VexButton5 = nullptr;  // restore
  ui::PlayerScreen* PLAY_WINDOW = nullptr;
  QLabel* Image5 = nullptr;  // the "no video" picture, centred in PLAY_WINDOW
  // The wait window shown while a file opens (not owned; none: no window).
  void SetWaitDialog(ui::TForm_wait* wait) { wait_ = wait; }
  QSlider* jd_bar = nullptr;
  QWidget* Panel1 = nullptr;  // control strip
  ui::TVexButton* stop_button = nullptr;
  ui::TVexButton* pre_button = nullptr;
  ui::TVexButton* play_button = nullptr;
  ui::TVexButton* pause_button = nullptr;
  ui::TVexButton* next_button = nullptr;
  QLabel* Label8 = nullptr;           // current time
  QLabel* Label7 = nullptr;           // duration
  ui::TVexButton* Image14 = nullptr;  // sound on: click mutes
  ui::TVexButton* Image15 = nullptr;  // muted: click unmutes
  QWidget* Image11 = nullptr;         // volume track
  QWidget* Image13 = nullptr;         // volume fill
  QWidget* Image12 = nullptr;         // volume knob
  QWidget* Image9 = nullptr;          // resize grip
  QTimer* S_H_Timer1 = nullptr;
  QTimer* seek_timer = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* PlayItem = nullptr;
  QAction* PauseItem = nullptr;
  QAction* StopItem = nullptr;
  QAction* FullScreenItem = nullptr;
  QAction* ExitFullScreenItem = nullptr;

  static constexpr int kMinWidth = 210;
  static constexpr int kMinHeight = 150;

 protected:
  void resizeEvent(QResizeEvent*) override;
  void moveEvent(QMoveEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void contextMenuEvent(QContextMenuEvent*) override;
  void paintEvent(QPaintEvent*) override;
  void closeEvent(QCloseEvent*) override;
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  ui::TForm_wait* wait_ = nullptr;
  tasks::TDVDItem* Current() const;
  bool OpenCurrent();
  void SelectStreams(tasks::TDVDItem& item);
  void ShowButtons(bool playing);
  void SwapLater(bool playing);
  void UpdateMenu(bool playing, bool stopped);
  void Layout();
  void SetDuration(int64_t us);
  void SeekBy(int64_t delta_us);

  engine::TFFPlayer& player_;
  ui::PlayerBridge& bridge_;
  bool pending_playing_ = false;  // the button S_H_Timer1 shows next
  int volume_offset_ = 54;
  int64_t seek_target_ = 0;
  QRect normal_geometry_;
  bool was_maximised_ = false;
  QPoint grip_start_;
  QSize size_at_grip_;
  int knob_grab_ = 0;
};

// "%.2d:%.2d:%.2d" of a time in microseconds.
QString PreviewClock(int64_t us);

}  // namespace preview
