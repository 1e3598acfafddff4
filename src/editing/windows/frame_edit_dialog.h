#pragma once
#include <QDialog>
#include <functional>
#include <memory>

#include "editing/band_geometry.h"
#include "editing/effects/fast_bmp.h"

class QLabel;
class QTimer;

namespace engine {
class TFFDecoder;
}
namespace tasks {
class TaskList;
struct TDVDItem;
}  // namespace tasks
namespace ui {
class TVexButton;
}

namespace editing {
class EditBand;
class FrameView;

// What the crop and effects dialogs share: the source view with its band,
// the result view, playing the source on a timer with its own decoder, the
// seek track, Reset, OK, Cancel with the save question. A dialog is made
// once and edits the task list's current item each time it is opened; the
// item changes only on OK. UI thread only.
class FrameEditDialog : public QDialog {
  Q_OBJECT
 public:
  FrameEditDialog(tasks::TaskList& list, const QString& title, int extra_height, int tick_ms,
                  QWidget* parent);
  ~FrameEditDialog() override;

  // Opens the dialog modally for item `index` (item 0 when out of range),
  // centred over `over`.
  int RunFor(int index, QWidget* over);

  FrameView* Image32 = nullptr;  // the source with the band
  FrameView* Image = nullptr;    // the result
  EditBand* band = nullptr;
  ui::TVexButton* Play_Button = nullptr;
  ui::TVexButton* pause_button = nullptr;
  ui::TVexButton* stop_button = nullptr;
  ui::TVexButton* rest_button = nullptr;
  ui::TVexButton* OK_button = nullptr;
  ui::TVexButton* cancel_button = nullptr;
  ui::TVexButton* VexButton1 = nullptr;    // close
  QLabel* Label7 = nullptr;                // duration
  QLabel* Label8 = nullptr;                // current time
  QLabel* Label9 = nullptr;                // "/"
  QWidget* Image_volume = nullptr;         // the seek bar
  QWidget* Image_volume_button = nullptr;  // the seek knob
  QTimer* Timer_edit = nullptr;

  bool Changed() const { return changed_; }
  bool Playing() const;
  // The band as a frame rectangle, as last computed.
  const FrameRect& Region() const { return region_; }
  const effects::TFastBMP& Frame() const { return frame_; }

  // The playing clock in microseconds, steady (default: the machine's
  // monotonic clock); tests set their own.
  void SetClock(std::function<int64_t()> clock) { clock_ = std::move(clock); }
  // One timer tick as the timer runs it.
  void Tick();
  // The time of the picture shown, and of one picture of the source.
  int64_t ShownPosition() const { return shown_; }
  int64_t FrameTime() const { return frame_time_; }

  // Actions as the buttons run them (tests drive them directly too).
  void Play();
  void PauseClick();
  void StopClick();
  void SeekToKnob(int knob_left);
  void Reset();
  void Accept();

 public slots:
  void reject() override;

 protected:
  // Called once the source frame is in the frame bitmap (item loaded, a tick,
  // a seek): the subclass draws the result view.
  virtual void Render() = 0;
  // The opening's item-specific part: before loading (levels, flips) and
  // after the first frame (placing the band).
  virtual void LoadItem(const tasks::TDVDItem& item) = 0;
  virtual void PlaceBand(const tasks::TDVDItem& item) = 0;
  virtual void ResetItemState() = 0;
  virtual void Store(tasks::TDVDItem& item) = 0;
  // Where Stop and Reset seek to (microseconds).
  virtual int64_t StopPosition() const { return 0; }
  // Whether Reset also goes back to StopPosition and shows that picture.
  virtual bool ResetSeeks() const { return false; }
  // The band moved or changed size (the region is already recomputed).
  virtual void BandChanged() {}

  void MarkChanged();
  // Computes the frame rectangle from the band.
  void ComputeRegion();
  ViewRect ViewRectangle() const { return view_rect_; }
  ViewScale Scale() const { return scale_; }
  int64_t Duration() const { return duration_; }
  bool Loaded() const { return loaded_; }
  tasks::TDVDItem* Item();
  void ShowResult(const effects::TFastBMP& picture);
  // The band over the whole frame.
  void BandOverWholeView();
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  // Where the dialog's own buttons start (below the seek track).
  int ButtonRow() const { return button_row_; }

 private:
  void Open();
  bool DecodeShown(bool skip_one);
  // The picture just decoded is shown from now on: the clock runs from it.
  void Anchor();
  void ShowFrame();
  void MoveKnob(int left);
  void OnBandResized();
  void Close(bool accepted);

  tasks::TaskList& list_;
  std::unique_ptr<engine::TFFDecoder> decoder_;
  effects::TFastBMP frame_;
  int index_ = 0;
  int64_t duration_ = 0;
  ViewRect view_rect_;
  ViewScale scale_;
  FrameRect region_;
  int button_row_ = 0;
  bool changed_ = false;
  bool busy_ = false;
  bool loaded_ = false;
  bool knob_held_ = false;
  int knob_grab_ = 0;
  std::function<int64_t()> clock_;
  int64_t frame_time_ = 40000;
  int64_t shown_ = 0;         // time of the picture shown
  int64_t anchor_shown_ = 0;  // ... when the clock was last set
  int64_t anchor_clock_ = 0;
};

// A decoder's picture as a frame bitmap; an empty one when the copy fails.
effects::TFastBMP ToFastBmp(engine::TFFDecoder& decoder);

}  // namespace editing
