/*
 * Gives the crop and effects dialogs their common window, playback and seeking, with the source
 * frame on the left and the subclass's result on the right. Open resets the state, loads the item,
 * decodes a first picture and places the band; after that a new picture goes from the decoder
 * through ToFastBmp into frame_, then to ShowFrame and the virtual Render. Anchor ties the shown
 * picture's time to a clock reading, and Tick decodes when that clock says a picture is due.
 * loaded_ holds back playing, seeking and storing, and busy_ keeps ticks and seeks from nesting.
 */
#include "editing/windows/frame_edit_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "editing/frame_timing.h"
#include "editing/windows/edit_band.h"
#include "editing/windows/frame_view.h"
#include "engine/ff_decoder.h"
#include "tasks/task_list.h"
#include "tasks/text_helpers.h"
#include "ui/message_dialog.h"
#include "ui/skin.h"
#include "ui/vex_button.h"
#include "ui/window_drag.h"

namespace editing {
namespace {
constexpr int kWidth = 900;
constexpr int kKnobMin = 19;
constexpr int kKnobMax = 866;
constexpr int kTrackY = 384;
constexpr int kPaceTick = 10;  // ms
const char* const kTooShort = "The video less than 1 second, can not be edit and play.";
const char* const kLoadFailed = "Video loading failed.";

// `skin`: the button's pictures; names of the main window's buttons would
// borrow their pictures.
ui::TVexButton* MakeButton(QWidget* parent, const char* name, const char* skin, const QString& text,
                           QRect place) {
  auto* b = new ui::TVexButton(skin, parent);
  b->setObjectName(name);
  b->SetFallbackText(text);
  b->setToolTip(text);
  b->setGeometry(place);
  return b;
}

QLabel* MakeLabel(QWidget* parent, const char* name, QRect place) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setGeometry(place);
  return l;
}

// Rounded to whole seconds, halves to even.
int64_t WholeSeconds(int64_t us) { return static_cast<int64_t>(std::nearbyint(double(us) / 1e6)); }

}  // namespace

effects::TFastBMP ToFastBmp(engine::TFFDecoder& decoder) {
  engine::FrameBitmap bmp;
  if (!decoder.FrameToBitmap(&bmp) || bmp.empty()) {
    // A failed copy leaves a black picture of the frame's size.
    return effects::TFastBMP(decoder.FrameWidth(), decoder.FrameHeight());
  }
  effects::TFastBMP out(bmp.Width, bmp.Height);
  int bytes = bmp.Width * 3;
  for (int y = 0; y < bmp.Height; ++y) {
    // Source rows are Stride bytes apart, which may be more than the pixels need, so rows are
    // copied one by one.
    const uint8_t* src = bmp.Pixels.data() + size_t(y) * bmp.Stride;
    uint8_t* dst = out.Row(y);
    if (bmp.Bits == 24) {
      std::copy(src, src + bytes, dst);
    } else {
      // Other depths are read as four bytes a pixel and the fourth is dropped: pixel 2 comes from
      // bytes 8 to 10 and lands on 6 to 8.
      for (int x = 0; x < bmp.Width; ++x) std::copy(src + x * 4, src + x * 4 + 3, dst + x * 3);
    }
  }
  return out;
}

FrameEditDialog::FrameEditDialog(tasks::TaskList& list, const QString& title, int extra_height, int tick_ms,
                                 QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog),
      list_(list),
      decoder_(std::make_unique<engine::TFFDecoder>()) {
  setWindowTitle(title);
  const int height = 480 + extra_height;
  setFixedSize(kWidth, height);
  setMask(ui::RoundedRegion(kWidth, height, 11));
  Image32 = new FrameView(this);
  Image32->setObjectName("Image32");
  Image32->setGeometry(8, 40, 440, 330);
  Image = new FrameView(this);
  Image->setObjectName("Image");
  Image->setGeometry(452, 40, 440, 330);
  band = new EditBand(Image32);
  connect(band, &EditBand::Resized, this, [this] { OnBandResized(); });

  Image_volume = new QWidget(this);
  Image_volume->setObjectName("Image_volume");
  Image_volume->setStyleSheet(QString("background:%1; border-radius:3px;").arg(ui::kAccent));
  Image_volume->setGeometry(kKnobMin + 8, kTrackY + 5, 0, 6);
  Image_volume_button = new QWidget(this);
  Image_volume_button->setObjectName("Image_volume_button");
  Image_volume_button->setStyleSheet(
      QString("background:white; border:2px solid %1; border-radius:8px;").arg(ui::kAccent));
  Image_volume_button->setCursor(Qt::PointingHandCursor);
  Image_volume_button->installEventFilter(this);
  MoveKnob(kKnobMin);

  Label8 = MakeLabel(this, "Label8", {kKnobMin, 404, 70, 20});
  Label9 = MakeLabel(this, "Label9", {kKnobMin + 70, 404, 10, 20});
  Label9->setText("/");
  Label7 = MakeLabel(this, "Label7", {kKnobMin + 82, 404, 70, 20});

  // The base layout is 480 high with the buttons at 440; an extra height of 48 gives 528 and 488.
  button_row_ = 440 + extra_height;
  Play_Button = MakeButton(this, "Play_Button", "edit_play", "Play", {kKnobMin, button_row_, 80, 30});
  pause_button = MakeButton(this, "pause_button", "edit_pause", "Pause", {kKnobMin, button_row_, 80, 30});
  pause_button->hide();
  stop_button = MakeButton(this, "stop_button", "edit_stop", "Stop", {kKnobMin + 88, button_row_, 80, 30});
  rest_button = MakeButton(this, "rest_button", "edit_reset", "Reset", {kWidth - 304, button_row_, 90, 30});
  OK_button = MakeButton(this, "OK_button", "tips_ok", "OK", {kWidth - 212, button_row_, 90, 30});
  OK_button->SetAccent(true);
  cancel_button =
      MakeButton(this, "cancel_button", "tips_cancel", "Cancel", {kWidth - 112, button_row_, 90, 30});
  VexButton1 =
      MakeButton(this, "VexButton1", "tips_close", QString::fromUtf8("\u2715"), {kWidth - 34, 2, 32, 26});
  connect(Play_Button, &QAbstractButton::clicked, this, &FrameEditDialog::Play);
  connect(pause_button, &QAbstractButton::clicked, this, &FrameEditDialog::PauseClick);
  connect(stop_button, &QAbstractButton::clicked, this, &FrameEditDialog::StopClick);
  connect(rest_button, &QAbstractButton::clicked, this, &FrameEditDialog::Reset);
  connect(OK_button, &QAbstractButton::clicked, this, &FrameEditDialog::Accept);
  connect(cancel_button, &QAbstractButton::clicked, this, &FrameEditDialog::reject);
  connect(VexButton1, &QAbstractButton::clicked, this, &FrameEditDialog::reject);

  Timer_edit = new QTimer(this);
  Timer_edit->setObjectName("Timer_edit");
  // Playing follows the source's picture times (see Tick); the timer only
  // looks often enough for any rate up to the tick the dialog was made with.
  Timer_edit->setInterval(std::min(tick_ms, kPaceTick));
  connect(Timer_edit, &QTimer::timeout, this, &FrameEditDialog::Tick);
}

FrameEditDialog::~FrameEditDialog() = default;

namespace {
int64_t SteadyMicroseconds() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// Takes the decoder's picture as the new zero point of pacing; a clock_ that is set replaces the
// steady clock.
void FrameEditDialog::Anchor() {
  shown_ = decoder_->FramePosition();
  anchor_shown_ = shown_;
  anchor_clock_ = clock_ ? clock_() : SteadyMicroseconds();
}

tasks::TDVDItem* FrameEditDialog::Item() {
  return index_ >= 0 && index_ < list_.count() ? &list_[index_] : nullptr;
}

bool FrameEditDialog::Playing() const { return Timer_edit->isActive(); }

int FrameEditDialog::RunFor(int index, QWidget* over) {
  index_ = index >= 0 && index < list_.count() ? index : 0;
  if (list_.count() == 0) return QDialog::Rejected;
  Open();
  ui::CentreOver(this, over);
  // Runs even when Open gave up; loaded_ is then false, so OK closes without storing.
  return exec();
}

// Needs a valid index_, since the item is used without a null test; RunFor sees to that.
void FrameEditDialog::Open() {
  tasks::TDVDItem* item = Item();
  Play_Button->show();
  pause_button->hide();
  stop_button->setEnabled(false);
  rest_button->setEnabled(false);
  changed_ = false;
  loaded_ = false;
  band->Arm(false);
  Image32->Clear();
  Image->Clear();
  frame_ = effects::TFastBMP();
  MoveKnob(kKnobMin);
  decoder_->CloseMedia();

  duration_ = item->Duration;
  // Comes before the early returns, so the subclass has this item's settings even when no video
  // opens.
  LoadItem(*item);
  Label7->setText(QString::fromStdString(tasks::ClockText(duration_)));
  Label8->setText("00:00:00");
  // Rounding decides here: 500000 becomes 0 and is refused, 600000 becomes 1 and goes on.
  if (WholeSeconds(duration_) == 0) {
    ui::ShowMessage(ui::TForm_Tips::kNotice, kTooShort);
    return;
  }
  QApplication::setOverrideCursor(Qt::BusyCursor);
  bool opened = decoder_->OpenMedia(item->SourcePath) && decoder_->VideoStreamCount() > 0;
  QApplication::restoreOverrideCursor();
  if (!opened) {
    decoder_->CloseMedia();
    ui::ShowMessage(ui::TForm_Tips::kNotice, kLoadFailed);
    return;
  }
  engine::VideoInfo video;
  frame_time_ = decoder_->ReadVideoInfo(-1, &video) ? FrameDuration(video.FrameRateNum, video.FrameRateDen)
                                                    : FrameDuration(0.0);
  if (decoder_->DecodeFrame()) frame_ = ToFastBmp(*decoder_);
  Anchor();
  ShowFrame();
  // The view rectangle and scale must be set before PlaceBand, where the effects dialog checks a
  // stored region against them.
  view_rect_ = Image32->Drawn();
  scale_ = ScaleOf(frame_.Width(), frame_.Height(), view_rect_);
  // Set before Render, which in the effects dialog does nothing while nothing is loaded.
  loaded_ = true;
  PlaceBand(*item);
  band->Arm(true);
  ComputeRegion();
  Render();
}

void FrameEditDialog::ShowFrame() {
  if (!frame_.IsEmpty()) Image32->SetPicture(frame_.ToImage());
}

void FrameEditDialog::ShowResult(const effects::TFastBMP& picture) { Image->SetPicture(picture.ToImage()); }

void FrameEditDialog::ComputeRegion() { region_ = RectFromBand(band->Band(), view_rect_, scale_); }

void FrameEditDialog::BandOverWholeView() { band->SetBand(WholeView(view_rect_)); }

void FrameEditDialog::MarkChanged() {
  changed_ = true;
  rest_button->setEnabled(true);
}

void FrameEditDialog::OnBandResized() {
  ComputeRegion();
  BandChanged();
  // While playing, the next tick's picture renders with the new region.
  if (!Timer_edit->isActive()) Render();
  MarkChanged();
}

void FrameEditDialog::Play() {
  if (!loaded_) return;
  int64_t described = DescribedDurationUs(decoder_->MediaInfoText());
  engine::VideoInfo video;
  bool video_length = decoder_->ReadVideoInfo(-1, &video) && WholeSeconds(video.Duration) != 0;
  pause_button->show();
  Play_Button->hide();
  // The described length is cut to whole seconds and the stream's is rounded: 900000 counts as 0
  // in the first test and as 1 in the second. Either is enough to play.
  if ((described >= 0 && described / 1000000 != 0) || video_length) {
    // Play may follow a pause, and without this the paused time would count as lag and pictures
    // would be skipped.
    Anchor();
    Timer_edit->start();
    stop_button->setEnabled(true);
    return;
  }
  // Nothing to play: a short flicker of the button says so.
  QTimer::singleShot(200, this, [this] {
    pause_button->hide();
    Play_Button->show();
  });
}

void FrameEditDialog::PauseClick() {
  Timer_edit->stop();
  pause_button->hide();
  Play_Button->show();
}

bool FrameEditDialog::DecodeShown(bool skip_one) {
  if (!decoder_->DecodeFrame()) return false;
  frame_ = ToFastBmp(*decoder_);
  shown_ = decoder_->FramePosition();
  // Late by more than a picture: the next one is decoded and not shown.
  if (!skip_one) return true;
  // Decodes on to the next picture or the end. frame_ keeps the first picture while shown_ takes
  // the skipped one's time: at 0 with 40000 a picture and the clock at 90000, 40000 is shown and
  // shown_ becomes 80000.
  while (!decoder_->DecodeFrame()) {
    if (decoder_->Eof() || !decoder_->IsOpen()) return false;
  }
  shown_ = decoder_->FramePosition();
  return true;
}

void FrameEditDialog::Tick() {
  // Render may let events run, so a tick can arrive inside another tick or a seek.
  if (busy_) return;
  const int64_t now = clock_ ? clock_() : SteadyMicroseconds();
  // The playing position is the anchored picture's time plus the time since: 1000000 anchored
  // 50000 ago gives 1050000, so at 40000 a picture one is due.
  const int due = PicturesDue(shown_, frame_time_, anchor_shown_ + (now - anchor_clock_));
  if (due == 0) return;
  busy_ = true;
  bool shown = DecodeShown(due == 2);
  // A failed decode before the end is not fatal: the view stays and a later tick tries again.
  if (!shown && decoder_->Eof()) {
    busy_ = false;
    StopClick();
    return;
  }
  if (shown) {
    ShowFrame();
    Label8->setText(QString::fromStdString(tasks::ClockText(decoder_->FramePosition())));
    Render();
  }
  MoveKnob(KnobLeftFor(decoder_->FramePosition(), duration_));
  busy_ = false;
}

void FrameEditDialog::StopClick() {
  Timer_edit->stop();
  pause_button->hide();
  Play_Button->show();
  stop_button->setEnabled(false);
  if (loaded_) {
    // The subclass chooses where to stop; the effects dialog goes to 200000, while the label and
    // knob return to the start.
    decoder_->SeekTo(StopPosition());
    Label8->setText(QString::fromStdString(tasks::ClockText(0)));
    if (decoder_->DecodeFrame()) {
      frame_ = ToFastBmp(*decoder_);
      Anchor();
      ShowFrame();
      Render();
    }
  }
  MoveKnob(kKnobMin);
}

void FrameEditDialog::SeekToKnob(int knob_left) {
  // The knob moves even when nothing is loaded or a decode is running; only the seek is skipped
  // then.
  MoveKnob(std::clamp(knob_left, kKnobMin, kKnobMax));
  if (!loaded_ || busy_) return;
  busy_ = true;
  decoder_->SeekTo(PositionForKnob(Image_volume_button->x(), duration_));
  if (decoder_->DecodeFrame()) {
    frame_ = ToFastBmp(*decoder_);
    // While playing, a seek back from 60 s to 10 s would otherwise leave the clock at 60 s, and
    // the following pictures would count as late.
    Anchor();
    ShowFrame();
    Label8->setText(QString::fromStdString(tasks::ClockText(decoder_->FramePosition())));
    Render();
  }
  busy_ = false;
}

void FrameEditDialog::MoveKnob(int left) {
  Image_volume_button->setGeometry(left, kTrackY, 16, 16);
  // The fill starts at the knob's leftmost centre, 27, and ends at its current centre: with left
  // at 119 it is 100 wide and ends at 127.
  Image_volume->setGeometry(kKnobMin + 8, kTrackY + 5, left - kKnobMin, 6);
}

void FrameEditDialog::Reset() {
  // changed_ is left set, so cancelling after a reset still asks about saving.
  rest_button->setEnabled(false);
  ResetItemState();
  if (loaded_) {
    BandOverWholeView();
    ComputeRegion();
    BandChanged();
    if (ResetSeeks()) {
      decoder_->SeekTo(StopPosition());
      if (decoder_->DecodeFrame()) {
        frame_ = ToFastBmp(*decoder_);
        Anchor();
        ShowFrame();
      }
    }
    Render();
  }
}

void FrameEditDialog::Accept() {
  Timer_edit->stop();
  // Without a loaded video nothing is stored, yet the dialog still closes as accepted.
  if (tasks::TDVDItem* item = Item(); item && loaded_) Store(*item);
  Close(true);
}

// Reached from Cancel, the close button and, as QDialog does, the Escape key. A yes to the
// question goes the same way as OK.
void FrameEditDialog::reject() {
  Timer_edit->stop();
  if (changed_ && ui::ShowMessage(ui::TForm_Tips::kQuestion, "Do you want to save changes?")) return Accept();
  Close(false);
}

void FrameEditDialog::Close(bool accepted) {
  Timer_edit->stop();
  // A drag still held must not carry over into the next run.
  knob_held_ = false;
  decoder_->CloseMedia();
  QDialog::done(accepted ? QDialog::Accepted : QDialog::Rejected);
}

void FrameEditDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.fillRect(QRect(0, 0, width(), 30), QColor(ui::kAccent));
  p.setPen(QColor(0xC9, 0xD0, 0xDC));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  p.setPen(Qt::white);
  QFont f = font();
  f.setBold(true);
  p.setFont(f);
  p.drawText(QRect(12, 0, width() - 60, 30), Qt::AlignVCenter, windowTitle());
  // The seek track under the bar.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xE3, 0xE7, 0xEE));
  p.drawRoundedRect(QRect(kKnobMin + 8, kTrackY + 5, kKnobMax - kKnobMin, 6), 3, 3);
}

void FrameEditDialog::mousePressEvent(QMouseEvent* e) {
  // A click on the track moves the knob there.
  QRect track(kKnobMin, kTrackY - 4, kKnobMax - kKnobMin + 16, 24);
  // Half the knob's 16 pixels are taken off, so its centre lands under the pointer.
  if (track.contains(e->position().toPoint())) return SeekToKnob(e->position().toPoint().x() - 8);
  ui::StartWindowDrag(this, e, 20);
}

bool FrameEditDialog::eventFilter(QObject* watched, QEvent* e) {
  if (watched != Image_volume_button) return QDialog::eventFilter(watched, e);
  switch (e->type()) {
    case QEvent::MouseButtonPress:
      knob_held_ = true;
      // The grab point inside the knob is kept under the pointer: a knob at 100 held at 5 and
      // moved to 12 goes to 107.
      knob_grab_ = static_cast<QMouseEvent*>(e)->position().toPoint().x();
      return true;
    case QEvent::MouseMove:
      if (knob_held_)
        SeekToKnob(Image_volume_button->x() + static_cast<QMouseEvent*>(e)->position().toPoint().x() -
                   knob_grab_);
      return true;
    case QEvent::MouseButtonRelease:
      knob_held_ = false;
      return true;
    default:
      return QDialog::eventFilter(watched, e);
  }
}

}  // namespace editing
