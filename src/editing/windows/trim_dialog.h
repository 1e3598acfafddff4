#pragma once
#include <QLabel>
#include <QTimer>
#include <cstdint>

#include "editing/trim_section.h"
#include "ui/card_dialog.h"

namespace engine {
class TFFPlayer;
}
namespace tasks {
class TaskList;
struct TDVDItem;
}  // namespace tasks
namespace ui {
class PlayerBridge;
class PlayerScreen;
class TVexButton;
}  // namespace ui

namespace editing {

// "Clip": cuts the current task item down to a section between a start and
// an end marker on a time track, set by dragging, by stepping, or by playing
// the source in the embedded preview play_window. OK stores the section in
// the item; Cancel asks "Do you want to save changes?" when anything moved.
//
// Created once by the main window and reused; each opening (RunFor) edits
// the list's current item with the main window's player, which plays into
// play_window and is closed again whenever the dialog closes. The main
// window hands the player's position events to OnPosition while the dialog
// shows. UI thread only; the short waits of the play and step commands let
// player events through but hold the user's input.
class TForm_clip : public ui::CardDialog {
  Q_OBJECT
 public:
  TForm_clip(tasks::TaskList& list, engine::TFFPlayer& player, ui::PlayerBridge& bridge,
             QWidget* main_window = nullptr);

  // Shows the dialog modally, centred over the main window, for the list's
  // current item. Returns when it has closed.
  void RunFor();
  // The player's position while the dialog shows (microseconds).
  void OnPosition(int64_t p);
  // The player played to the end of the file.
  void OnEnded();

  const TrimState& State() const { return state_; }
  bool Changed() const { return changed_; }
  // Marker lefts as the dialog shows them.
  MarkerLefts Markers() const;
  // A marker drag by dx pixels with the mouse held, then its release (the
  // mouse handlers call these; tests too).
  void DragMarker(TrimMarker which, int dx);
  void ReleaseMarker(TrimMarker which);
  void DragKnob(int dx);

  ui::PlayerScreen* play_window = nullptr;
  QLabel *Label8 = nullptr, *Label9 = nullptr, *Label7 = nullptr, *Label1 = nullptr;
  ui::TVexButton *Play_Button = nullptr, *pause_button = nullptr, *stop_button = nullptr;
  ui::TVexButton *VexButton2 = nullptr, *VexButton3 = nullptr, *VexButton4 = nullptr;
  ui::TVexButton *rest_button = nullptr, *OK_button = nullptr, *cancel_button = nullptr,
                 *VexButton1 = nullptr;
  ui::TVexButton *audio_have = nullptr, *audio_mute = nullptr;
  QWidget *VexButton_start = nullptr, *VexButoon_end = nullptr;
  QWidget *Image_clip = nullptr, *Image_play = nullptr;
  QWidget *Image_volume_button = nullptr, *Image_volume = nullptr;
  QLabel* Panel_wait = nullptr;
  QTimer* S_H_Timer1 = nullptr;

  // Handlers.
  void Play_ButtonClick();
  void pause_buttonClick();
  void stop_buttonClick();
  void VexButton4Click();         // Play section
  void StepFrame(int direction);  // VexButton3 (+1) / VexButton2 (-1)
  void rest_buttonClick();
  void OK_buttonClick();
  void cancel_buttonClick();

 protected:
  void showEvent(QShowEvent*) override;
  void paintEvent(QPaintEvent*) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void done(int result) override;
  void reject() override;

 private:
  void CreateControls();
  void Activate();
  tasks::TDVDItem* Item() const;
  bool Playing() const;
  void ShowPause(bool pause);
  void PlaceMarkers(MarkerLefts m);
  void ShowLength();
  void SetPlayhead(int width);
  void SetKnob(int left);
  void Wait(int ms);

  tasks::TaskList& list_;
  engine::TFFPlayer& player_;
  TrimState state_;
  int64_t duration_ = 1;
  bool activated_ = false;
  bool changed_ = false;
  bool knob_held_ = false;
  int press_x_ = 0;
  bool show_pause_next_ = true;  // what S_H_Timer1 shows when it fires
};

}  // namespace editing
