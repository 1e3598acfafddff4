/*
 * Plays the items of a preview list, one at a time, in a frameless window that stays on top.
 * OpenList stores the list and index and hands over to PlayClick, which resumes a paused player or
 * has OpenCurrent open the item at PreviewIndex. The list holds plain pointers, so the items must
 * outlive their use here. Progress comes back through OnPosition and OnEnded, where the seek flags
 * decide whether the knob may follow. FullScreenOn steers Layout, which places the child widgets
 * by hand, and the Play and Pause buttons swap with a delay.
 */
#include "preview/windows/preview_window.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <cmath>

#include "conversion/subtitle_drawing.h"
#include "conversion/subtitle_preparation.h"
#include "editing/trim_section.h"
#include "engine/ff_player.h"
#include "tasks/tdvditem.h"
#include "tasks/text_helpers.h"
#include "ui/player_screen.h"
#include "ui/skin.h"
#include "ui/vex_button.h"
#include "ui/wait_dialog.h"
#include "ui/window_drag.h"

namespace preview {
namespace {

// The picture over a source without video: a note on a dark disc.
QPixmap NoVideoPicture() {
  // A skin picture wins; without one the disc is drawn on a transparent pixmap, inset by 2 pixels
  // so that its smoothed edge is not cut off.
  QPixmap skin = ui::SkinPicture("Image5");
  if (!skin.isNull()) return skin;
  QPixmap pm(96, 96);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x2B, 0x2F, 0x38));
  p.drawEllipse(pm.rect().adjusted(2, 2, -2, -2));
  QFont f = p.font();
  f.setPixelSize(52);
  p.setFont(f);
  p.setPen(QColor(0x9E, 0xC6, 0xF7));
  p.drawText(pm.rect(), Qt::AlignCenter, QString::fromUtf8("\u266A"));
  return pm;
}

// Counted up from the window's bottom edge. The control strip takes 51 of these pixels, which
// leaves the lowest 61 rows of the video to bring up the seek bar.
constexpr int kSeekBarReach = 112;

// Makes a left click on a slider's track put the knob at the pointer instead of moving it by a
// page; other hints keep the base style's answer.
class ClickToSeekStyle : public QProxyStyle {
 public:
  // QWidget::setStyle does not take ownership, so the style is made a child of its owner and goes
  // with it.
  explicit ClickToSeekStyle(QObject* owner) { setParent(owner); }
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* ret) const override {
    if (hint == SH_Slider_AbsoluteSetButtons) return Qt::LeftButton;
    return QProxyStyle::styleHint(hint, option, widget, ret);
  }
};

}  // namespace
namespace {
// Heights of the title bar at the top and the control strip at the bottom; in window mode the
// video gets what lies between them.
constexpr int kTitle = 21;
constexpr int kStrip = 51;
constexpr int kTrack = 54;  // the volume track's length

// Buttons take no focus, so Space and the arrow keys reach the dialog's keyPressEvent instead of a
// button clicked earlier.
ui::TVexButton* Button(QWidget* parent, const char* name, const char* skin, const QString& text) {
  auto* b = new ui::TVexButton(skin, parent);
  b->setObjectName(name);
  b->SetFallbackText(text);
  b->setToolTip(text);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

QWidget* Bar(QWidget* parent, const char* name, const QString& style) {
  auto* w = new QWidget(parent);
  w->setObjectName(name);
  w->setStyleSheet(style);
  return w;
}
}  // namespace

// Cuts off fractions and shows negative times as zero: 3,725,900,000 us is 3725 s and gives
// "01:02:05".
QString PreviewClock(int64_t us) {
  int64_t s = std::max<int64_t>(0, us) / 1000000;
  return QString::asprintf("%.2d:%.2d:%.2d", int(s / 3600), int(s / 60 % 60), int(s % 60));
}

TForm_play::TForm_play(engine::TFFPlayer& player, ui::PlayerBridge& bridge, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog | Qt::WindowStaysOnTopHint),
      player_(player),
      bridge_(bridge) {
  setObjectName("TForm_play");
  setWindowTitle("Play");
  setMinimumSize(kMinWidth, kMinHeight);
  resize(689, 473);
  setMouseTracking(true);
  setStyleSheet("QDialog#TForm_play { background: black; } QLabel { color: #DDE3EC; }");

  Panel2 = new QWidget(this);
  Panel2->setObjectName("Panel2");
  Panel2->setStyleSheet("background:#1B1F27;");
  VexButton3 = Button(Panel2, "VexButton3", "play_close", QString::fromUtf8("\u2715"));
  VexButton4 = Button(Panel2, "VexButton4", "play_max", QString::fromUtf8("\u25A1"));
  VexButton5 = Button(Panel2, "VexButton5", "play_restore", QString::fromUtf8("\u25A3"));
  // Maximise and restore share one place in Layout, so one of the two has to be hidden.
  VexButton5->hide();
  connect(VexButton3, &QAbstractButton::clicked, this, &TForm_play::reject);
  connect(VexButton4, &QAbstractButton::clicked, this, [this] {
    setWindowState(Qt::WindowMaximized);
    QTimer::singleShot(300, this, [this] { VexButton4->hide(), VexButton5->show(); });
  });
  connect(VexButton5, &QAbstractButton::clicked, this, [this] {
    setWindowState(Qt::WindowNoState);
    QTimer::singleShot(300, this, [this] { VexButton5->hide(), VexButton4->show(); });
  });

  PLAY_WINDOW = new ui::PlayerScreen(this);
  PLAY_WINDOW->setObjectName("PLAY_WINDOW");
  PLAY_WINDOW->setMouseTracking(true);
  PLAY_WINDOW->installEventFilter(this);
  bridge_.AddScreen(PLAY_WINDOW);
  Image5 = new QLabel(PLAY_WINDOW);
  Image5->setObjectName("Image5");
  Image5->setPixmap(NoVideoPicture());
  // Clicks on the note fall through to PLAY_WINDOW, where eventFilter handles them.
  Image5->setAttribute(Qt::WA_TransparentForMouseEvents);
  Image5->adjustSize();
  Image5->hide();

  // Created after PLAY_WINDOW and so stacked above it: Layout lets the bar cover the video's
  // lowest 18 pixels.
  jd_bar = new QSlider(Qt::Horizontal, this);
  jd_bar->setObjectName("jd_bar");
  // A click on the track takes the knob there and seeks, as a drag does.
  jd_bar->setStyle(new ClickToSeekStyle(jd_bar));
  // The bar counts thousandths of the duration, whatever the length of the source.
  jd_bar->setRange(0, 1000);
  jd_bar->setFocusPolicy(Qt::NoFocus);
  jd_bar->hide();
  connect(jd_bar, &QSlider::sliderMoved, this, &TForm_play::SeekBarMoved);
  // The press has put the knob under the pointer already.
  connect(jd_bar, &QSlider::sliderPressed, this, [this] { SeekBarMoved(jd_bar->value()); });
  connect(jd_bar, &QSlider::sliderReleased, this, &TForm_play::SeekBarReleased);

  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  Panel1->setStyleSheet("background:#1B1F27;");
  stop_button = Button(Panel1, "stop_button", "play_stop", QString::fromUtf8("\u25A0"));
  pre_button = Button(Panel1, "pre_button", "play_pre", QString::fromUtf8("\u25AE\u25C0"));
  play_button = Button(Panel1, "play_button", "play_play", QString::fromUtf8("\u25B6"));
  pause_button = Button(Panel1, "pause_button", "play_pause", QString::fromUtf8("\u275A\u275A"));
  next_button = Button(Panel1, "next_button", "play_next", QString::fromUtf8("\u25B6\u25AE"));
  pause_button->hide();
  connect(stop_button, &QAbstractButton::clicked, this, &TForm_play::StopClick);
  connect(pre_button, &QAbstractButton::clicked, this, &TForm_play::PreviousClick);
  connect(play_button, &QAbstractButton::clicked, this, &TForm_play::PlayClick);
  connect(pause_button, &QAbstractButton::clicked, this, &TForm_play::PauseClick);
  connect(next_button, &QAbstractButton::clicked, this, &TForm_play::NextClick);
  Label8 = new QLabel("00:00:00", Panel1);
  Label8->setObjectName("Label8");
  auto* slash = new QLabel("/", Panel1);
  slash->setObjectName("Label9");
  slash->setGeometry(66, 16, 10, 20);
  Label7 = new QLabel("00:00:00", Panel1);
  Label7->setObjectName("Label7");
  Label8->setGeometry(10, 16, 56, 20);
  Label7->setGeometry(76, 16, 60, 20);
  Image14 = Button(Panel1, "Image14", "play_sound", QString::fromUtf8("\u266A"));
  Image15 = Button(Panel1, "Image15", "play_muted", QString::fromUtf8("\u266A\u00D7"));
  Image15->hide();
  connect(Image14, &QAbstractButton::clicked, this, [this] { SetMuted(true); });
  connect(Image15, &QAbstractButton::clicked, this, [this] { SetMuted(false); });
  Image11 = Bar(Panel1, "Image11", "background:#4A5260; border-radius:2px;");
  Image13 =
      Bar(Panel1, "Image13", QString("background:%1; border-radius:2px;").arg(QColor(ui::kAccent).name()));
  Image12 = Bar(Panel1, "Image12", "background:white; border-radius:5px;");
  Image12->setCursor(Qt::PointingHandCursor);
  // The knob is a plain widget; eventFilter turns its mouse events into volume changes.
  Image12->installEventFilter(this);
  Image9 = Bar(Panel1, "Image9",
               "background:transparent; border-right:2px solid #6B7280; border-bottom:2px solid #6B7280;");
  Image9->setCursor(Qt::SizeFDiagCursor);
  Image9->installEventFilter(this);

  S_H_Timer1 = new QTimer(this);
  S_H_Timer1->setObjectName("S_H_Timer1");
  // Restarting a running single-shot timer puts it off, so of several quick swaps just the last
  // one shows.
  S_H_Timer1->setSingleShot(true);
  S_H_Timer1->setInterval(300);
  connect(S_H_Timer1, &QTimer::timeout, this, [this] { ShowButtons(pending_playing_); });
  seek_timer = new QTimer(this);
  seek_timer->setObjectName("seek_timer");
  seek_timer->setSingleShot(true);
  // For 5 seconds after a seek bar release, reported positions do not move the knob.
  seek_timer->setInterval(5000);
  connect(seek_timer, &QTimer::timeout, this, [this] { SeekSettling = false; });

  PopupMenu1 = new QMenu(this);
  PlayItem = PopupMenu1->addAction("Play", this, &TForm_play::PlayClick);
  PauseItem = PopupMenu1->addAction("Pause", this, &TForm_play::PauseClick);
  StopItem = PopupMenu1->addAction("Stop", this, &TForm_play::StopClick);
  FullScreenItem = PopupMenu1->addAction("Full screen", this, &TForm_play::ToggleFullScreen);
  ExitFullScreenItem = PopupMenu1->addAction("Exit full screen", this, &TForm_play::ToggleFullScreen);
  UpdateMenu(false, true);
  // Starts at full volume. Layout moves the child widgets, so this must come after they have been
  // created.
  SetVolumeOffset(kTrack);
  Layout();
}

// Null when the index lies outside the list, as with an empty list.
tasks::TDVDItem* TForm_play::Current() const {
  return PreviewIndex >= 0 && PreviewIndex < int(PreviewList.size()) ? PreviewList[size_t(PreviewIndex)]
                                                                     : nullptr;
}

bool TForm_play::Playing() const { return player_.IsOpen() && !player_.IsPaused(); }

void TForm_play::SetDuration(int64_t us) {
  PreviewDuration = us;
  Label7->setText(PreviewClock(us));
}

// Sets the duration before PlayClick, which refuses to play without one. An index outside the list
// gives duration 0, so nothing is opened then.
void TForm_play::OpenList(std::vector<tasks::TDVDItem*> list, int index, const std::string& kind) {
  player_.ClosePlayer();
  PreviewList = std::move(list);
  PreviewIndex = index;
  PreviewKind = kind;
  tasks::TDVDItem* item = Current();
  SetDuration(item ? item->Duration : 0);
  Label8->setText(PreviewClock(0));
  jd_bar->setValue(0);
  // Under RunFor the window is already showing and keeps its place.
  if (!isVisible()) {
    ui::CentreOver(this, parentWidget());
    show();
  }
  PlayClick();
}

int TForm_play::RunFor(std::vector<tasks::TDVDItem*> list, int index, const std::string& kind,
                       QWidget* over) {
  ui::CentreOver(this, over);
  // exec blocks until the window closes, so the opening is queued to run inside its event loop.
  // The lambda keeps its own copies of the arguments.
  QTimer::singleShot(0, this, [this, list, index, kind] { OpenList(list, index, kind); });
  return exec();
}

void TForm_play::ShowButtons(bool playing) {
  play_button->setVisible(!playing);
  pause_button->setVisible(playing);
}

// Changes the buttons 300 ms from now; a later call within that time replaces the pending state.
void TForm_play::SwapLater(bool playing) {
  pending_playing_ = playing;
  S_H_Timer1->start();
}

// Stopped disables both full-screen entries; otherwise exactly one of them is enabled, depending
// on FullScreenOn.
void TForm_play::UpdateMenu(bool playing, bool stopped) {
  PlayItem->setEnabled(!playing);
  PauseItem->setEnabled(playing);
  StopItem->setEnabled(!stopped);
  FullScreenItem->setEnabled(!stopped && !FullScreenOn);
  ExitFullScreenItem->setEnabled(!stopped && FullScreenOn);
}

// Applies the item's chosen audio and subtitle to the player. A negative audio stream leaves the
// player's own choice alone.
void TForm_play::SelectStreams(tasks::TDVDItem& item) {
  // Failures are ignored: the file plays with its default streams.
  int audio = editing::AudioStreamOf(item.AudioTracks, item.AudioIndex);
  if (audio >= 0) (void)player_.SelectAudioStream(audio);
  // True when the last entry is "Add subtitle" and is the one selected, for example index 2 of 3
  // entries.
  bool added = !item.Subtitles.empty() && item.SubtitleIndex == int(item.Subtitles.size()) - 1 &&
               item.Subtitles.back() == "Add subtitle";
  bool drawn = added || (!item.SubtitleEvents.empty() && conversion::BurnsSubtitle(item));
  item.SubtitleCursor = 0;
  // The video hook is on just for subtitles drawn by this program; the player is then passed -1
  // rather than one of the file's subtitle streams.
  player_.SetVideoHook(drawn);
  (void)player_.SelectSubtitleStream(drawn ? -1
                                           : editing::SubtitleStreamOf(item.Subtitles, item.SubtitleIndex));
}

// Resets the player, then opens the item at PreviewIndex. False means that there is no such item
// or that it would not open.
bool TForm_play::OpenCurrent() {
  tasks::TDVDItem* item = Current();
  if (!item) return false;
  player_.ClosePlayer();
  player_.SetScreenSize(0, 0);
  player_.SetAudioHook(false);
  player_.SetDisableDisplay(false);
  Image5->hide();
  if (wait_) wait_->ShowWaiting();
  // Override cursors stack, so this one needs its restore below; a return added in between would
  // leave the busy cursor on.
  QApplication::setOverrideCursor(Qt::BusyCursor);
  PLAY_WINDOW->ClearPicture();
  PLAY_WINDOW->SetCaption("");
  player_.RefreshVideoWindow(PLAY_WINDOW->width(), PLAY_WINDOW->height());
  SelectStreams(*item);
  bool opened = player_.OpenMedia(item->SourcePath, PLAY_WINDOW->Handle(), 0);
  if (opened) {
    SelectStreams(*item);
    player_.SetHookBitDepth(32);
    // Scales the 54-pixel track to 0..128: 54 gives 128, 27 gives 64 and 10 gives 24.
    player_.SetAudioVolume(int(tasks::RoundHalfEven(volume_offset_ * 2.3703703703703703704)));
    player_.SetMute(Image15->isVisible());
    // Without pictures: the no-video picture over the file's name.
    if (!player_.HasVideo()) {
      PLAY_WINDOW->SetCaption("\n\n\n\n\n\n" +
                              QFileInfo(QString::fromStdString(item->SourcePath)).fileName());
      Image5->show();
    }
  }
  QApplication::restoreOverrideCursor();
  if (wait_) wait_->CloseWaiting();
  return opened;
}

// A paused player resumes; otherwise the current item is opened anew, even if it is playing. Code
// that switches items must therefore set the duration and close the player first, or a paused old
// item would simply go on.
void TForm_play::PlayClick() {
  // The test is in whole seconds, so a source of 0.4 s counts as empty too.
  if (tasks::RoundHalfEven(double(PreviewDuration) / 1e6) == 0) {
    // Nothing to play: the buttons only flicker.
    ShowButtons(true);
    SwapLater(false);
    return;
  }
  if (player_.IsOpen() && player_.IsPaused()) {
    player_.Resume();
  } else if (!OpenCurrent()) {
    // Open failures leave Pause showing and nothing playing.
    SwapLater(true);
    return;
  }
  SwapLater(true);
  UpdateMenu(true, false);
}

void TForm_play::PauseClick() {
  if (!player_.IsOpen()) return;
  player_.Pause();
  SwapLater(false);
  UpdateMenu(false, false);
}

// Closes the player but keeps the list and index, so Play opens the same item again. The note
// picture covers the empty screen until OpenCurrent hides it.
void TForm_play::StopClick() {
  player_.ClosePlayer();
  player_.SetScreenSize(0, 0);
  PLAY_WINDOW->ClearPicture();
  Image5->show();
  Label8->setText(PreviewClock(0));
  jd_bar->setValue(0);
  SwapLater(false);
  UpdateMenu(false, true);
}

// Does nothing on the first item; there is no wrap to the end of the list.
void TForm_play::PreviousClick() {
  if (PreviewIndex <= 0) return;
  --PreviewIndex;
  SetDuration(Current()->Duration);
  player_.ClosePlayer();
  PlayClick();
}

void TForm_play::NextClick() {
  if (PreviewIndex + 1 >= int(PreviewList.size())) return;
  ++PreviewIndex;
  SetDuration(Current()->Duration);
  player_.ClosePlayer();
  PlayClick();
}

// The clock follows each report, but the knob stays put while it is held or a seek is settling.
// The duration test also guards the division below.
void TForm_play::OnPosition(int64_t position_us) {
  Label8->setText(PreviewClock(position_us));
  if (jd_bar->isSliderDown() || SeekDragging || SeekSettling || PreviewDuration <= 0) return;
  // 30 s into 120 s gives 250; the clamp keeps positions past the stated duration at the right
  // end.
  jd_bar->setValue(int(std::clamp<int64_t>(position_us * 1000 / PreviewDuration, 0, 1000)));
}

// The player is left open, so Stop stays available in the menu.
void TForm_play::OnEnded() {
  SwapLater(false);
  UpdateMenu(false, false);
}

// Pauses on the first move of a drag and notes it in ResumeAfterSeek. Later moves find the player
// paused and leave the flag alone, and a player the user had paused beforehand does not set it.
void TForm_play::SeekBarMoved(int value) {
  if (!player_.IsOpen()) return;
  if (!player_.IsPaused()) {
    player_.Pause();
    ResumeAfterSeek = true;
  }
  SeekDragging = true;
  SeekSettling = true;
  // Multiplying before dividing keeps the precision: value 250 of 120 s gives 30 s.
  seek_target_ = PreviewDuration * value / 1000;
  player_.Seek(seek_target_);
  Label8->setText(PreviewClock(seek_target_));
}

// Seeks once more to the last target, then resumes if the drag did the pausing. Without a drag, as
// when no player was open, it does nothing.
void TForm_play::SeekBarReleased() {
  if (!SeekDragging) return;
  player_.Seek(seek_target_);
  if (ResumeAfterSeek) player_.Resume();
  ResumeAfterSeek = false;
  SeekDragging = false;
  seek_timer->start();
}

// Jumps relative to the current position and stays within the source: 5 s back from 3 s lands on
// 0.
void TForm_play::SeekBy(int64_t delta_us) {
  if (!player_.IsOpen()) return;
  int64_t target = std::clamp<int64_t>(player_.Position() + delta_us, 0, PreviewDuration);
  player_.Seek(target);
  Label8->setText(PreviewClock(target));
  if (PreviewDuration > 0) jd_bar->setValue(int(target * 1000 / PreviewDuration));
}

// The offset is both the knob's place on the track in pixels and the volume before scaling, so a
// change needs the player and Layout.
void TForm_play::SetVolumeOffset(int offset) {
  volume_offset_ = std::clamp(offset, 0, kTrack);
  player_.SetAudioVolume(int(tasks::RoundHalfEven(volume_offset_ * 2.3703703703703703704)));
  Layout();
}

void TForm_play::SetMuted(bool muted) {
  player_.SetMute(muted);
  Image14->setVisible(!muted);
  Image15->setVisible(muted);
}

void TForm_play::DoubleClickVideo() {
  // The double click's first click toggled play or pause; the second puts
  // it back, unless Escape left full screen in between.
  if (!EscapePressed && player_.IsOpen()) {
    if (player_.IsPaused())
      PlayClick();
    else
      PauseClick();
  }
  EscapePressed = false;
  ToggleFullScreen();
}

// Needs an open player. Flips the flag first, because Layout and UpdateMenu read it.
void TForm_play::ToggleFullScreen() {
  if (!player_.IsOpen()) return;
  FullScreenOn = !FullScreenOn;
  if (FullScreenOn) {
    // Both are read before showFullScreen changes them; they are what the way back restores.
    normal_geometry_ = geometry();
    was_maximised_ = isMaximized();
    // Layout places just the video in full screen, so the bars have to be hidden here.
    for (QWidget* w : {Panel1, Panel2, static_cast<QWidget*>(jd_bar)}) w->hide();
    showFullScreen();
    // Without a window manager the state alone does not resize the window.
    if (screen()) setGeometry(screen()->geometry());
  } else {
    if (was_maximised_)
      showMaximized();
    else
      showNormal();
    setGeometry(normal_geometry_);
    Panel1->show();
    Panel2->show();
  }
  Layout();
  // The size is read when the timer fires, after the window has had time to settle, and not now.
  QTimer::singleShot(10, this,
                     [this] { player_.RefreshVideoWindow(PLAY_WINDOW->width(), PLAY_WINDOW->height()); });
  UpdateMenu(Playing(), !player_.IsOpen());
}

// Positions follow from the window's size, the volume offset and FullScreenOn, so it must run
// again whenever one of them changes.
void TForm_play::Layout() {
  const int w = width(), h = height();
  if (FullScreenOn) {
    PLAY_WINDOW->setGeometry(0, 0, w, h);
    return;
  }
  Panel2->setGeometry(0, 0, w, kTitle);
  VexButton3->setGeometry(w - 26, 0, 26, kTitle);
  VexButton4->setGeometry(w - 52, 0, 26, kTitle);
  VexButton5->setGeometry(w - 52, 0, 26, kTitle);
  PLAY_WINDOW->setGeometry(0, kTitle, w, h - kTitle - kStrip);
  Image5->move((PLAY_WINDOW->width() - Image5->width()) / 2,
               (PLAY_WINDOW->height() - Image5->height()) / 2 - 20);
  jd_bar->setGeometry(0, h - kStrip - 18, w, 18);
  Panel1->setGeometry(0, h - kStrip, w, kStrip);
  // Play in the middle, previous and stop to its left, next to its right,
  // the volume after next.
  const int cx = w / 2;
  play_button->setGeometry(cx - 18, 7, 36, 36);
  pause_button->setGeometry(cx - 18, 7, 36, 36);
  pre_button->setGeometry(cx - 58, 11, 32, 28);
  stop_button->setGeometry(cx - 94, 11, 32, 28);
  next_button->setGeometry(cx + 26, 11, 32, 28);
  const int s = cx + 96;  // the volume track's start
  Image14->setGeometry(s - 30, 13, 26, 24);
  Image15->setGeometry(s - 30, 13, 26, 24);
  Image11->setGeometry(s, 23, kTrack, 4);
  Image13->setGeometry(s, 23, volume_offset_, 4);
  // The knob is 10 pixels wide; taking off 5 centres it on the end of the filled part.
  Image12->setGeometry(s + volume_offset_ - 5, 20, 10, 10);
  Image9->setGeometry(w - 14, kStrip - 14, 12, 12);
  // The clock hides when the buttons need its room.
  Label8->setVisible(cx - 94 > 140);
  // The total time ends at x = 136 and Stop begins at cx - 94. A width of 470 gives 141 and shows
  // both labels; 468 gives 140 and hides them.
  Label7->setVisible(cx - 94 > 140);
}

void TForm_play::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  Layout();
}

void TForm_play::moveEvent(QMoveEvent* e) {
  QDialog::moveEvent(e);
  if (player_.IsOpen()) player_.RefreshVideoWindow(PLAY_WINDOW->width(), PLAY_WINDOW->height());
}

// Seek steps are in microseconds, 5 s each way. A volume step is 5 pixels of track: from 54 down
// to 49 takes the player from 128 to 116.
void TForm_play::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Space:
      return Playing() ? PauseClick() : PlayClick();
    case Qt::Key_Left:
      return SeekBy(-5000000);
    case Qt::Key_Right:
      return SeekBy(5000000);
    case Qt::Key_Up:
      return SetVolumeOffset(volume_offset_ + 5);
    case Qt::Key_Down:
      return SetVolumeOffset(volume_offset_ - 5);
    case Qt::Key_F:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return ToggleFullScreen();
    case Qt::Key_Escape:
      if (FullScreenOn) {
        // Tells DoubleClickVideo to skip its play or pause correction once.
        EscapePressed = true;
        ToggleFullScreen();
      }
      return;  // Escape never closes the window
    default:
      QDialog::keyPressEvent(e);
  }
}

void TForm_play::mousePressEvent(QMouseEvent* e) {
  if (e->position().y() < kTitle && !FullScreenOn) ui::StartWindowDrag(this, e, kTitle);
}

void TForm_play::mouseMoveEvent(QMouseEvent* e) {
  // The seek bar shows while the pointer is near the bottom of the video.
  if (FullScreenOn) return;
  int y = int(e->position().y());
  int bottom = height() - kStrip;
  // With a height of 473, bottom is 422 and the bar shows for y from 402 to 423.
  jd_bar->setVisible(y >= bottom - 20 && y < bottom + 2);
}

void TForm_play::mouseDoubleClickEvent(QMouseEvent*) { DoubleClickVideo(); }

void TForm_play::contextMenuEvent(QContextMenuEvent* e) {
  // Brings the entries in line with the player's present state before the menu opens.
  UpdateMenu(Playing(), !player_.IsOpen());
  PopupMenu1->exec(e->globalPos());
}

void TForm_play::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
}

void TForm_play::closeEvent(QCloseEvent* e) {
  player_.ClosePlayer();
  if (FullScreenOn) {
    EscapePressed = true;
    FullScreenOn = false;
    showNormal();
  }
  QDialog::closeEvent(e);
}

// Also the close button's way out. It undoes full screen before closing, so the window does not
// come back with its bars hidden.
void TForm_play::reject() {
  player_.ClosePlayer();
  if (FullScreenOn) {
    // Has to be cleared before Layout, which would otherwise place just the video.
    FullScreenOn = false;
    showNormal();
    setGeometry(normal_geometry_);
    Panel1->show();
    Panel2->show();
    Layout();
  }
  // A swap still pending would change the buttons after they have been reset here.
  S_H_Timer1->stop();
  ShowButtons(false);
  QDialog::reject();
}

// Handles the mouse for the video, the volume knob and the size grip; returning true keeps the
// event from the widget itself. Positions are relative to the watched widget, not to the window.
bool TForm_play::eventFilter(QObject* watched, QEvent* e) {
  if (watched == PLAY_WINDOW) {
    if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
      if (pause_button->isVisible())
        PauseClick();
      else
        PlayClick();
      return true;
    }
    if (e->type() == QEvent::MouseButtonDblClick) {
      DoubleClickVideo();
      return true;
    }
    if (e->type() == QEvent::MouseMove) {
      auto* m = static_cast<QMouseEvent*>(e);
      // Over the video the bar shows in the window's bottom 112 pixels.
      int y = int(m->position().y()) + kTitle;
      if (!FullScreenOn) jd_bar->setVisible(y >= height() - kSeekBarReach);
      return true;  // the window's own rule is for the parts around the video
    }
    return false;
  }
  bool mouse = e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseMove;
  if (!mouse) return QDialog::eventFilter(watched, e);
  auto* m = static_cast<QMouseEvent*>(e);
  if (watched == Image12) {
    // The knob moves along with the pointer, so its local x differs from the grab point just by
    // the newest step: grabbed at 4 and now at 9 adds 5, after which the pointer is at 4 again.
    if (e->type() == QEvent::MouseButtonPress) knob_grab_ = int(m->position().x());
    if (e->type() == QEvent::MouseMove && (m->buttons() & Qt::LeftButton))
      SetVolumeOffset(volume_offset_ + int(m->position().x()) - knob_grab_);
    return e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseMove;
  }
  if (watched == Image9) {
    if (e->type() == QEvent::MouseButtonPress) {
      // The grip moves as the window grows, so the drag is measured on the screen and added to the
      // size at the press: 689 x 473 dragged by 50 and 30 becomes 739 x 503.
      grip_start_ = m->globalPosition().toPoint();
      size_at_grip_ = size();
      return true;
    }
    if (e->type() == QEvent::MouseMove && (m->buttons() & Qt::LeftButton)) {
      QPoint d = m->globalPosition().toPoint() - grip_start_;
      resize(std::max(kMinWidth, size_at_grip_.width() + d.x()),
             std::max(kMinHeight, size_at_grip_.height() + d.y()));
      return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}

// Draws the current item's subtitles for time_us into the given frame; without an item or subtitle
// events the frame stays as it is. Depths other than 24 are handled as 32 bits, the depth
// OpenCurrent asks of the player.
void TForm_play::DrawHookSubtitle(uint8_t* bits, int width, int height, int stride, int bits_per_pixel,
                                  int64_t time_us) {
  tasks::TDVDItem* item = Current();
  if (!item || item->SubtitleEvents.empty()) return;
  if (bits_per_pixel == 24) return conversion::DrawSubtitles(bits, width, height, stride, *item, time_us);
  // This image wraps the caller's buffer without copying it, so painting on it changes the frame
  // itself. The buffer must stay valid until the drawing is done.
  QImage frame(bits, width, height, stride, QImage::Format_RGB32);
  conversion::DrawSubtitles(frame, *item, time_us);
}

}  // namespace preview
