/*
 * Keeps the chosen effect as levels in levels_ and renders the current frame with them. LoadItem
 * fills the levels and Store writes them back; a click changes them through SetEffectLevel, and
 * PressedFor works out the button states from them. Result joins the levels with the base dialog's
 * current region at render time. The overlay video is opened on first need and then kept for later
 * renders.
 */
#include "editing/windows/effects_dialog.h"

#include <QCoreApplication>
#include <cmath>

#include "editing/effects/effect_renderer.h"
#include "editing/effects/old_film_overlay.h"
#include "editing/windows/edit_band.h"
#include "tasks/tdvditem.h"
#include "ui/vex_button_trun.h"

namespace editing {
namespace {
const char* const kHints[12] = {"None", "Highlight", "Darken", "Grayscale", "Bright", "Pencil drawing",
                                "Blur", "Sharpen",   "Emboss", "Noise",     "Mosaic", "Old film"};
int Round(double v) { return static_cast<int>(std::nearbyint(v)); }

// Leaves the region fields and Duration as they are, so a reset keeps the length LoadItem stored.
void ClearLevels(effects::TEffectState& s) {
  s.ToneLevel = s.SaturationLevel = s.MosaicSize = s.BlurPasses = s.SharpenAmount = 0;
  s.EmbossOn = s.NoiseAmount = s.OldFilmLevel = 0;
  s.PencilOn = false;
}
}  // namespace

// Highlight and Darken share ToneLevel, Grayscale and Bright share SaturationLevel; the sign tells
// them apart. For 1 to 11 just the field behind the button is touched, so a caller wanting a
// single effect clears the others first.
void SetEffectLevel(effects::TEffectState& s, int i, bool on) {
  switch (i) {
    case 1:
      s.ToneLevel = on ? 60 : 0;
      break;
    case 2:
      s.ToneLevel = on ? -80 : 0;
      break;
    case 3:
      s.SaturationLevel = on ? -255 : 0;
      break;
    case 4:
      s.SaturationLevel = on ? 125 : 0;
      break;
    case 5:
      s.PencilOn = on;
      break;
    case 6:
      s.BlurPasses = on ? 2 : 0;
      break;
    case 7:
      s.SharpenAmount = on ? 3 : 0;
      break;
    case 8:
      s.EmbossOn = on ? 1 : 0;
      break;
    case 9:
      s.NoiseAmount = on ? 30 : 0;
      break;
    case 10:
      s.MosaicSize = on ? 20 : 0;
      break;
    case 11:
      s.OldFilmLevel = on ? 10 : 0;
      break;
    default:
      ClearLevels(s);
      break;
  }
}

// Several loaded levels can show several buttons pressed; index 0 is set only when none is.
std::array<bool, 12> PressedFor(const effects::TEffectState& s) {
  std::array<bool, 12> p{};
  p[1] = s.ToneLevel > 0;
  p[2] = s.ToneLevel < 0;
  p[3] = s.SaturationLevel < 0;
  p[4] = s.SaturationLevel > 0;
  p[5] = s.PencilOn;
  p[6] = s.BlurPasses != 0;
  p[7] = s.SharpenAmount != 0;
  p[8] = s.EmbossOn != 0;
  p[9] = s.NoiseAmount != 0;
  p[10] = s.MosaicSize != 0;
  p[11] = s.OldFilmLevel != 0;
  bool any = false;
  for (int i = 1; i < 12; ++i) any = any || p[i];
  p[0] = !any;
  return p;
}

TForm_edit::TForm_edit(tasks::TaskList& list, std::string overlay_path, QWidget* parent)
    : FrameEditDialog(list, "Edit", 48, 33, parent), overlay_path_(std::move(overlay_path)) {
  setObjectName("TForm_edit");
  for (int i = 0; i < 12; ++i) {
    QString name = QString("VexButton_trun%1").arg(i);
    auto* b = new ui::TVexButton_trun("edit_" + name, this);
    b->setObjectName(name);
    b->setCheckable(true);
    // The long hint would not fit the button; the tooltip keeps it whole.
    b->SetFallbackText(i == 5 ? QString("Pencil") : QString(kHints[i]));
    b->setToolTip(kHints[i]);
    b->setGeometry(19 + i * 72, 436, 68, 34);
    connect(b, &QAbstractButton::clicked, this, [this, i] { EffectClick(i); });
    Effects[i] = b;
  }
}

// Defined here because the unique_ptr needs the complete OldFilmOverlay, which the header only
// declares.
TForm_edit::~TForm_edit() = default;

bool TForm_edit::OverlayOpens() { return Overlay()->IsOpen(); }

effects::OldFilmOverlay* TForm_edit::Overlay() {
  if (!overlay_tried_) {
    // Set before opening, so a failed open is not repeated; the object returned is non-null even
    // then, hence the IsOpen tests.
    overlay_tried_ = true;
    overlay_ = std::make_unique<effects::OldFilmOverlay>();
    overlay_->Open(overlay_path_);
  }
  return overlay_.get();
}

void TForm_edit::ShowPressedStates() {
  std::array<bool, 12> p = PressedFor(levels_);
  for (int i = 0; i < 12; ++i) Effects[i]->setChecked(p[i]);
}

void TForm_edit::EffectClick(int i) {
  // A click has already flipped the button; tests call this with the
  // wanted state set the same way.
  bool pressed = Effects[i]->isChecked();
  if (i == 0) {
    SetEffectLevel(levels_, 0, true);
    // setChecked does not emit clicked, so this loop does not re-enter EffectClick.
    for (int k = 0; k < 12; ++k) Effects[k]->setChecked(false);
  } else if (pressed) {
    // Dropping the other levels first makes the effects exclusive: Darken after Blur leaves
    // BlurPasses 0 and ToneLevel -80.
    ClearLevels(levels_);
    SetEffectLevel(levels_, i, true);
    for (int k = 0; k < 12; ++k) Effects[k]->setChecked(k == i);
  } else {
    SetEffectLevel(levels_, i, false);
  }
  Render();
  MarkChanged();
}

void TForm_edit::LoadItem(const tasks::TDVDItem& item) {
  levels_ = effects::TEffectState();
  levels_.ToneLevel = item.ToneLevel;
  levels_.SaturationLevel = item.SaturationLevel;
  levels_.PencilOn = item.PencilOn;
  levels_.MosaicSize = item.MosaicSize;
  levels_.BlurPasses = item.BlurPasses;
  levels_.SharpenAmount = item.SharpenAmount;
  levels_.EmbossOn = item.EmbossOn;
  levels_.NoiseAmount = item.NoiseAmount;
  levels_.OldFilmLevel = item.OldFilmLevel;
  levels_.Duration = item.Duration;
  ShowPressedStates();
}

void TForm_edit::PlaceBand(const tasks::TDVDItem& item) {
  // FrameRect takes left, right, top, bottom, while the band below takes left, top, right, bottom.
  FrameRect stored{item.EffectLeft, item.EffectRight, item.EffectTop, item.EffectBottom};
  if (StoredRegionFits(stored, ViewRectangle(), Scale()))
    band->SetBand({double(item.EffectViewLeft), double(item.EffectViewTop), double(item.EffectViewRight),
                   double(item.EffectViewBottom)});
  else
    BandOverWholeView();
  // The level is tested first, so an item without old film does not open the overlay video.
  if (levels_.OldFilmLevel != 0 && Overlay()->IsOpen()) Overlay()->SeekToStart();
}

effects::TFastBMP TForm_edit::Result() {
  effects::TFastBMP picture(Frame());
  // The region goes into a copy; levels_ keeps only what the item and the buttons set.
  effects::TEffectState s = levels_;
  const FrameRect& r = Region();
  s.EffectLeft = r.Left;
  s.EffectTop = r.Top;
  s.EffectRight = r.Right;
  s.EffectBottom = r.Bottom;
  // While the overlay is read the window stays alive, without user input
  // (which could move the overlay); a tick meanwhile skips its picture.
  effects::RenderEffects(picture, effects::RenderMode::Preview, s, s.OldFilmLevel ? Overlay() : nullptr,
                         [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
  return picture;
}

void TForm_edit::Render() {
  // Result lets events run, so a timer tick can arrive here again; the flag turns that nested call
  // into a no-op.
  if (!Loaded() || rendering_) return;
  rendering_ = true;
  ShowResult(Result());
  rendering_ = false;
}

void TForm_edit::ResetItemState() {
  ClearLevels(levels_);
  ShowPressedStates();
  // Uses overlay_ directly, since Overlay() would open the video just to rewind it.
  if (overlay_ && overlay_->IsOpen()) overlay_->SeekToStart();
}

void TForm_edit::Store(tasks::TDVDItem& item) {
  item.ToneLevel = levels_.ToneLevel;
  item.SaturationLevel = levels_.SaturationLevel;
  item.PencilOn = levels_.PencilOn;
  item.MosaicSize = levels_.MosaicSize;
  item.BlurPasses = levels_.BlurPasses;
  item.SharpenAmount = levels_.SharpenAmount;
  item.EmbossOn = levels_.EmbossOn;
  item.NoiseAmount = levels_.NoiseAmount;
  item.OldFilmLevel = levels_.OldFilmLevel;
  // Both the scaled region and the view's own band are stored: PlaceBand checks the first and
  // restores the band from the second.
  const FrameRect& r = Region();
  item.EffectLeft = r.Left;
  item.EffectTop = r.Top;
  item.EffectRight = r.Right;
  item.EffectBottom = r.Bottom;
  BandRect b = band->Band();
  item.EffectViewLeft = Round(b.Left);
  item.EffectViewTop = Round(b.Top);
  item.EffectViewRight = Round(b.Right);
  item.EffectViewBottom = Round(b.Bottom);
}

}  // namespace editing
