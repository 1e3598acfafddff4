/*
 * Lets the user cut a section out of the current list item by dragging two markers or stepping
 * frame by frame, with a player it is handed as the preview. Showing the dialog runs Activate,
 * which copies the item's section into state_ and opens the source. Marker moves change the times
 * in state_ and seek the player; its reports come back through OnPosition, which moves the
 * playhead and pauses at the end of a played section. OK writes state_ to the item, and OK and
 * Cancel both leave through done, which closes the player. Commands that wait for a seek run a
 * nested event loop, so reports can arrive in the middle of them.
 */
#include "editing/windows/trim_dialog.h"

#include <QApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPainter>

#include "editing/frame_timing.h"
#include "engine/ff_player.h"
#include "tasks/task_list.h"
#include "tasks/text_helpers.h"
#include "ui/message_dialog.h"
#include "ui/player_screen.h"
#include "ui/skin.h"
#include "ui/vex_button.h"

namespace editing {
namespace {

constexpr int kTrackTop = 482;  // the range bar; markers straddle it
constexpr int kVolumeTop = 512;

QString Clock(int64_t us) { return QString::fromStdString(tasks::ClockText(us)); }

ui::TVexButton* Button(QWidget* parent, const char* name, QRect place, const QString& text,
                       const QString& hint) {
  // The dialog's own pictures: the main window has buttons of the same names.
  auto* b = new ui::TVexButton(QString("clip_") + name, parent);
  // Only the picture name carries the prefix; the object name stays the plain one.
  b->setObjectName(name);
  b->setGeometry(place);
  b->SetFallbackText(text);
  if (!hint.isEmpty()) b->setToolTip(hint);
  return b;
}

QWidget* Strip(QWidget* parent, const char* name, QRect place, QColor colour) {
  auto* w = new QWidget(parent);
  w->setObjectName(name);
  w->setGeometry(place);
  // Without this the palette's Window colour would not be painted for a plain child widget.
  w->setAutoFillBackground(true);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, colour);
  w->setPalette(pal);
  return w;
}

QLabel* TimeLabel(QWidget* parent, const char* name, QRect place, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  l->setGeometry(place);
  return l;
}

}  // namespace

TForm_clip::TForm_clip(tasks::TaskList& list, engine::TFFPlayer& player, ui::PlayerBridge& bridge,
                       QWidget* main_window)
    : ui::CardDialog("Clip", QSize(900, 600), main_window), list_(list), player_(player) {
  setObjectName("TForm_clip");
  setWindowFlag(Qt::WindowStaysOnTopHint);
  CreateControls();
  // Must follow CreateControls, which makes play_window.
  bridge.AddScreen(play_window);
}

void TForm_clip::CreateControls() {
  play_window = new ui::PlayerScreen(this);
  play_window->setObjectName("play_window");
  play_window->setGeometry(17, 38, kTrackWidth, 430);
  play_window->SetCaption("Perview");
  // Siblings made later lie on top, so the range bar comes before the markers that have to stay
  // visible and clickable over it.
  Image_clip = Strip(this, "Image_clip", {kTrackLeft, kTrackTop, kTrackWidth, 10}, QColor(ui::kAccent));
  Image_play = Strip(this, "Image_play", {kTrackLeft, kTrackTop + 12, 0, 4}, QColor(ui::kAccentDark));
  VexButton_start =
      Strip(this, "VexButton_start", {kStartMin, kTrackTop - 8, 10, 26}, QColor(0x27, 0xAE, 0x60));
  VexButoon_end = Strip(this, "VexButoon_end", {kEndMax, kTrackTop - 8, 10, 26}, QColor(0xEB, 0x57, 0x57));
  for (QWidget* m : {VexButton_start, VexButoon_end}) {
    m->setCursor(Qt::SizeHorCursor);
    m->installEventFilter(this);
  }
  VexButton_start->setToolTip("Start");
  VexButoon_end->setToolTip("End");

  Label8 = TimeLabel(this, "Label8", {17, 508, 60, 18}, "00:00:00");
  Label9 = TimeLabel(this, "Label9", {78, 508, 10, 18}, "/");
  Label7 = TimeLabel(this, "Label7", {90, 508, 60, 18}, "00:00:00");
  TimeLabel(this, "Label_section", {700, 508, 110, 18}, "Section length:");
  Label1 = TimeLabel(this, "Label1", {812, 508, 71, 18}, "00:00:00");

  audio_have = Button(this, "audio_have", {142, 505, 32, 22}, QString::fromUtf8("\u266A"), "Mute");
  // Shares its rectangle with audio_have; one of the two is hidden at a time, and the visible one
  // tells the mute state.
  audio_mute = Button(this, "audio_mute", {142, 505, 32, 22}, QString::fromUtf8("\u266A\u2715"), "Sound on");
  audio_mute->hide();
  Strip(this, "Image_volume_track", {kKnobMin, kVolumeTop, kKnobMax - kKnobMin + 10, 4},
        QColor(0xC9, 0xD0, 0xDC));
  Image_volume = Strip(this, "Image_volume", {kKnobMin, kVolumeTop, 58, 4}, QColor(ui::kAccent));
  Image_volume_button =
      Strip(this, "Image_volume_button", {kKnobMax, kVolumeTop - 6, 10, 16}, QColor(ui::kAccentDark));
  Image_volume_button->setCursor(Qt::PointingHandCursor);
  Image_volume_button->installEventFilter(this);

  const int y = 545;
  stop_button = Button(this, "stop_button", {17, y, 44, 36}, QString::fromUtf8("\u25A0"), "Stop");
  VexButton2 = Button(this, "VexButton2", {66, y, 44, 36}, QString::fromUtf8("\u25C0|"), "Previous frame");
  Play_Button = Button(this, "Play_Button", {115, y, 52, 36}, QString::fromUtf8("\u25B6"), "Play");
  pause_button = Button(this, "pause_button", {115, y, 52, 36}, QString::fromUtf8("\u2759\u2759"), "Pause");
  // Play and Pause also share one place. Which of them is visible is the dialog's record of
  // whether it is playing, see Playing.
  pause_button->hide();
  VexButton3 = Button(this, "VexButton3", {172, y, 44, 36}, QString::fromUtf8("|\u25B6"), "Next frame");
  VexButton4 = Button(this, "VexButton4", {228, y, 110, 36}, "Play section", "Play section");
  rest_button = Button(this, "rest_button", {343, y, 80, 36}, "Reset", "Reset");
  OK_button = Button(this, "OK_button", {683, y, 95, 36}, "OK", "");
  OK_button->SetAccent(true);
  cancel_button = Button(this, "cancel_button", {788, y, 95, 36}, "Cancel", "");
  stop_button->setEnabled(false);

  // The card's close button is VexButton1, and closing by it is a Cancel.
  VexButton1 = close_button_;
  VexButton1->setObjectName("VexButton1");
  // Drops all connections from the button to this dialog, so a click runs just the handler
  // connected next, with its save question.
  disconnect(VexButton1, nullptr, this, nullptr);
  connect(VexButton1, &QAbstractButton::clicked, this, &TForm_clip::cancel_buttonClick);

  Panel_wait = new QLabel("Please wait...", this);
  Panel_wait->setObjectName("Panel_wait");
  Panel_wait->setAlignment(Qt::AlignCenter);
  Panel_wait->setGeometry(375, 228, 150, 40);
  Panel_wait->setStyleSheet("background: white; border: 1px solid #C9D0DC; border-radius: 6px;");
  Panel_wait->hide();

  S_H_Timer1 = new QTimer(this);
  S_H_Timer1->setObjectName("S_H_Timer1");
  S_H_Timer1->setSingleShot(true);
  S_H_Timer1->setInterval(300);
  // The button swap is delayed: a command sets show_pause_next_ and starts the timer, and the
  // value is read when it fires, not when it is started.
  connect(S_H_Timer1, &QTimer::timeout, this, [this] { ShowPause(show_pause_next_); });

  connect(Play_Button, &QAbstractButton::clicked, this, &TForm_clip::Play_ButtonClick);
  connect(pause_button, &QAbstractButton::clicked, this, &TForm_clip::pause_buttonClick);
  connect(stop_button, &QAbstractButton::clicked, this, &TForm_clip::stop_buttonClick);
  connect(VexButton2, &QAbstractButton::clicked, this, [this] { StepFrame(-1); });
  connect(VexButton3, &QAbstractButton::clicked, this, [this] { StepFrame(1); });
  connect(VexButton4, &QAbstractButton::clicked, this, &TForm_clip::VexButton4Click);
  connect(rest_button, &QAbstractButton::clicked, this, &TForm_clip::rest_buttonClick);
  connect(OK_button, &QAbstractButton::clicked, this, &TForm_clip::OK_buttonClick);
  connect(cancel_button, &QAbstractButton::clicked, this, &TForm_clip::cancel_buttonClick);
  connect(audio_have, &QAbstractButton::clicked, this, [this] {
    player_.SetMute(true);
    audio_have->hide();
    audio_mute->show();
  });
  connect(audio_mute, &QAbstractButton::clicked, this, [this] {
    player_.SetMute(false);
    audio_mute->hide();
    audio_have->show();
  });
}

tasks::TDVDItem* TForm_clip::Item() const { return list_.Current(); }

void TForm_clip::RunFor() {
  if (!Item()) return;
  RunCentred(parentWidget());
}

void TForm_clip::showEvent(QShowEvent* e) {
  ui::CardDialog::showEvent(e);
  Activate();
}

void TForm_clip::Activate() {
  tasks::TDVDItem* item = Item();
  // A dialog can get further show events while it is open. The flag keeps them from reloading the
  // item over unsaved edits; done clears it for the next opening.
  if (activated_ || !item) return;
  activated_ = true;
  changed_ = false;
  // From here the markers and steps work on this copy of the section, so Cancel can drop it.
  state_ = StateFor(*item);
  duration_ = item->Duration;
  PlaceMarkers(MarkersFor(*item));
  ShowLength();
  rest_button->setEnabled(true);
  player_.SetDisableVideo(false);
  player_.SetDisableDisplay(false);
  player_.SetAudioHook(true);
  Label7->setText(Clock(duration_));
  Label8->setText("00:00:00");
  play_window->ClearPicture();
  SetPlayhead(0);
  ShowPause(false);
  stop_button->setEnabled(false);
  player_.RefreshVideoWindow(play_window->width(), play_window->height());
  // A file the player cannot open leaves the preview black; the section
  // can still be set by hand.
  if (player_.OpenMedia(item->SourcePath, play_window->Handle(), 1)) {
    (void)player_.SelectAudioStream(AudioStreamOf(item->AudioTracks, item->AudioIndex));
    (void)player_.SelectSubtitleStream(SubtitleStreamOf(item->Subtitles, item->SubtitleIndex));
  }
  // Volume, knob and mute are set afresh at each opening, so the controls agree with the player
  // whatever the last session left.
  player_.SetAudioVolume(128);
  SetKnob(kKnobMax);
  player_.SetMute(false);
  audio_mute->hide();
  audio_have->show();
}

MarkerLefts TForm_clip::Markers() const { return {VexButton_start->x(), VexButoon_end->x()}; }

// Moves the widgets and the bar between them, but not the times in state_; callers keep the two in
// step.
void TForm_clip::PlaceMarkers(MarkerLefts m) {
  VexButton_start->move(m.Start, VexButton_start->y());
  VexButoon_end->move(m.End, VexButoon_end->y());
  const Bar bar = RangeBar(m.Start, m.End);
  // Markers that meet or cross would give the bar a negative width, hence the floor of 0.
  Image_clip->setGeometry(bar.Left, Image_clip->y(), std::max(0, bar.Width), Image_clip->height());
}

void TForm_clip::ShowLength() {
  // The length is derived here and stored as well as shown, so this has to run after a change of
  // ClipStart or ClipEnd.
  state_.ClipLength = state_.ClipEnd - state_.ClipStart;
  Label1->setText(Clock(state_.ClipLength));
}

void TForm_clip::SetPlayhead(int width) {
  Image_play->resize(std::clamp(width, 0, kTrackWidth), Image_play->height());
}

void TForm_clip::SetKnob(int left) {
  // Clamped before both widgets are set, as the width of the fill is what DragKnob turns into a
  // volume. At kKnobMin the width is 0.
  left = std::clamp(left, kKnobMin, kKnobMax);
  Image_volume_button->move(left, Image_volume_button->y());
  Image_volume->resize(left - kKnobMin, Image_volume->height());
}

// Lags a Play command by the 300 ms of S_H_Timer1, and is false while the dialog itself is hidden.
bool TForm_clip::Playing() const { return pause_button->isVisible(); }

void TForm_clip::ShowPause(bool pause) {
  pause_button->setVisible(pause);
  Play_Button->setVisible(!pause);
}

// Gives the player time to act while timers and queued calls still run. User input is held back
// until the loop ends, so no click starts a second command inside the first, but state_ may change
// during the wait.
void TForm_clip::Wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// ---- markers and knob ----

bool TForm_clip::eventFilter(QObject* watched, QEvent* e) {
  const bool marker = watched == VexButton_start || watched == VexButoon_end;
  if (!marker && watched != Image_volume_button) return ui::CardDialog::eventFilter(watched, e);
  const TrimMarker which = watched == VexButton_start ? kStartMarker : kEndMarker;
  const QEvent::Type type = e->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
    return ui::CardDialog::eventFilter(watched, e);
  auto* me = static_cast<QMouseEvent*>(e);
  switch (type) {
    case QEvent::MouseButtonPress:
      if (me->button() != Qt::LeftButton) return true;
      // Global coordinates, because the widget moves under the pointer and its local x would shift
      // with it. Each move passes on the step since the last event: a press at 500, then moves to
      // 512 and 515, give 12 and 3.
      press_x_ = int(me->globalPosition().x());
      if (marker)
        state_.MarkerHeld = true;
      else
        knob_held_ = true;
      return true;
    case QEvent::MouseMove: {
      const int x = int(me->globalPosition().x());
      if (marker && state_.MarkerHeld)
        DragMarker(which, x - press_x_);
      else if (!marker && knob_held_)
        DragKnob(x - press_x_);
      press_x_ = x;
      return true;
    }
    case QEvent::MouseButtonRelease:
      if (me->button() != Qt::LeftButton) return true;
      // A release without a held marker must not seek.
      if (marker && state_.MarkerHeld) ReleaseMarker(which);
      knob_held_ = false;
      return true;
    default:
      return ui::CardDialog::eventFilter(watched, e);
  }
}

// Runs for each mouse move, so it only updates positions and times; the seek waits for
// ReleaseMarker. The length label is refreshed later, when OnPosition learns of a snap.
void TForm_clip::DragMarker(TrimMarker which, int dx) {
  state_.MarkerHeld = true;
  changed_ = true;
  rest_button->setEnabled(true);
  if (which == kStartMarker) Image_play->hide();
  // The qualifier is needed: the member function of the same name hides the free one.
  const MarkerLefts m = editing::DragMarker(Markers(), which, dx);
  PlaceMarkers(m);
  state_.ClipStart = StartTimeAt(m.Start, duration_);
  state_.ClipEnd = EndTimeAt(m.End, duration_);
}

void TForm_clip::ReleaseMarker(TrimMarker which) {
  state_.MarkerHeld = false;
  // Remembers the marker last released, which is the one StepFrame will move.
  state_.ClipMarker = which;
  if (which == kStartMarker) Image_play->show();
  const bool playing = Playing();
  if (playing) player_.Pause();
  // Set before the seek, so that a position reported during the wait already finds the request.
  state_.SnapMarker = true;
  player_.Seek(which == kStartMarker ? state_.ClipStart : state_.ClipEnd);
  Wait(200);
  if (playing) player_.Resume();
}

void TForm_clip::DragKnob(int dx) {
  // The knob moves first, since the volume is read from the resulting width, limits included.
  SetKnob(Image_volume_button->x() + dx);
  player_.SetAudioVolume(VolumeFor(Image_volume->width()));
}

// ---- the player's news ----

void TForm_clip::OnPosition(int64_t p) {
  // The player's own duration is preferred; the item's stands in while the player reports none.
  const PositionOutcome o = ApplyPosition(state_, p, player_.Duration() > 0 ? player_.Duration() : duration_);
  SetPlayhead(o.Playhead);
  Label8->setText(Clock(p));
  if (o.Pause) {
    player_.Pause();
    ShowPause(false);  // the section has played: Play again
  }
  if (o.Snapped) ShowLength();
}

void TForm_clip::OnEnded() { ShowPause(false); }

// ---- commands ----

void TForm_clip::Play_ButtonClick() {
  // Plain Play is not bound to the section. VexButton4Click relies on this reset and sets the flag
  // again afterwards.
  state_.PlaySection = false;
  // Cancels a pending button swap from an earlier command, which could otherwise show the wrong
  // button.
  S_H_Timer1->stop();
  // The length is rounded to whole seconds: 400000 microseconds gives 0 and takes the short
  // branch, 600000 gives 1 and plays.
  if (tasks::RoundHalfEven(double(duration_) / 1000000) != 0) {
    player_.Resume();
    stop_button->setEnabled(true);
    show_pause_next_ = true;
    S_H_Timer1->start(300);
    return;
  }
  // Too short to play: the buttons only flicker.
  ShowPause(true);
  show_pause_next_ = false;
  S_H_Timer1->start(500);
}

void TForm_clip::pause_buttonClick() {
  player_.Pause();
  ShowPause(false);
}

void TForm_clip::stop_buttonClick() {
  stop_button->setEnabled(false);
  SetPlayhead(0);
  player_.Resume();
  player_.Seek(0);
  Wait(100);
  player_.Pause();
  // Repeated because reports arriving during the wait may have moved the playhead.
  SetPlayhead(0);
  show_pause_next_ = false;
  // Restarting the timer also replaces a swap still pending from Play, so the Play button is what
  // comes back.
  S_H_Timer1->start(300);
}

void TForm_clip::VexButton4Click() {
  player_.Seek(state_.ClipStart);
  Wait(200);
  Play_ButtonClick();
  // Has to come after Play_ButtonClick, which clears it; set earlier, playback would run past the
  // section's end.
  state_.PlaySection = true;
}

void TForm_clip::StepFrame(int direction) {
  // Without a file in the player there is no position to step to (and 51
  // tries would hold the dialog for ten seconds).
  if (!player_.IsOpen()) return;
  Panel_wait->show();
  Panel_wait->raise();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  const bool playing = Playing();
  if (playing) player_.SetDisableDisplay(true);
  // A reference into state_, so the assignment after the loop changes the chosen marker directly.
  // Any value but kEndMarker picks the start.
  int64_t& marker = state_.ClipMarker == kEndMarker ? state_.ClipEnd : state_.ClipStart;
  int64_t m = marker;
  // The step is measured from the marker, so the player is first brought there if it stands
  // elsewhere.
  if (player_.Position() != m) {
    player_.Seek(m);
    Wait(200);
  }
  const int64_t p0 = player_.Position();
  const tasks::TDVDItem* item = Item();
  const int64_t frame = FrameDuration(item ? item->SourceFrameRate : 0.0);
  // A seek need not land on a new picture, so the target goes one frame further at each try until
  // StepArrived accepts the position. With a frame of 40000, stepping back from 2000000 tries
  // 1960000, then 1920000, and so on, 51 times at most.
  for (int i = 0; i < 51 && !StepArrived(direction, p0, player_.Position()); ++i) {
    m += direction * frame;
    player_.Seek(m);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    Wait(200);
  }
  // Takes the position the player reached, not the target asked for, so marker and picture agree
  // even when the tries run out.
  marker = player_.Position();
  KeepSectionInOrder(state_, duration_);
  changed_ = true;
  rest_button->setEnabled(true);
  ShowLength();
  if (playing) player_.SetDisableDisplay(false);
  Panel_wait->hide();
  // The other marker may have been carried along.
  PlaceMarkers({StartLeft(state_.ClipStart, duration_), EndLeft(state_.ClipEnd, duration_)});
}

void TForm_clip::rest_buttonClick() {
  changed_ = true;
  PlaceMarkers({});
  // The times are set directly, not computed from marker pixels, so the section ends exactly at
  // duration_.
  state_.ClipStart = 0;
  state_.ClipEnd = duration_;
  ShowLength();
  if (tasks::TDVDItem* item = Item()) item->Trimmed = false;
}

void TForm_clip::OK_buttonClick() {
  // Must precede done, which saves nothing. Without a current item the dialog just closes.
  if (tasks::TDVDItem* item = Item()) StoreSection(*item, state_);
  done(Accepted);
}

void TForm_clip::cancel_buttonClick() {
  // Asks only after an edit; a yes takes the OK path, anything else drops state_.
  if (changed_ && ui::ShowMessage(ui::TForm_Tips::kQuestion, "Do you want to save changes?")) {
    OK_buttonClick();
    return;
  }
  done(Rejected);
}

// Qt sends Escape and the window's close here, so they get the same question as the Cancel button.
// There is no loop, as done does not call reject.
void TForm_clip::reject() { cancel_buttonClick(); }

void TForm_clip::done(int result) {
  // A swap firing after closing would change the buttons of a hidden dialog.
  S_H_Timer1->stop();
  player_.ClosePlayer();
  activated_ = false;
  state_.PlaySection = false;
  ui::CardDialog::done(result);
}

void TForm_clip::paintEvent(QPaintEvent* e) {
  // The base paints first so that its background does not cover the tracks. Child widgets are
  // drawn above both, so these colours show only where the range bar and playhead do not reach.
  ui::CardDialog::paintEvent(e);
  QPainter p(this);
  // The time track under the range bar.
  p.fillRect(QRect(kTrackLeft, kTrackTop, kTrackWidth, 10), QColor(0xE3, 0xE8, 0xF0));
  p.fillRect(QRect(kTrackLeft, kTrackTop + 12, kTrackWidth, 4), QColor(0xEE, 0xF1, 0xF6));
}

}  // namespace editing
