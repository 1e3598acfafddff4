#pragma once
#include <array>
#include <memory>

#include "editing/effects/effect_state.h"
#include "editing/windows/frame_edit_dialog.h"

namespace effects {
class OldFilmOverlay;
}
namespace ui {
class TVexButton_trun;
}

namespace editing {

// "Edit": picks one picture effect for the current item and the region it
// covers; the right view renders the frame as the conversion hook does.
class TForm_edit : public FrameEditDialog {
  Q_OBJECT
 public:
  // `overlay_path`: the old-film overlay video, opened when first needed.
  TForm_edit(tasks::TaskList& list, std::string overlay_path, QWidget* parent = nullptr);
  ~TForm_edit() override;

  // VexButton_trun0 "None" .. VexButton_trun11 "Old film".
  std::array<ui::TVexButton_trun*, 12> Effects{};
  const effects::TEffectState& Levels() const { return levels_; }
  // Presses (or releases) effect button `i` as a click does.
  void EffectClick(int i);
  // The right view's picture for the current frame.
  effects::TFastBMP Result();
  // Whether the old-film overlay video opens (start-up fails without it).
  bool OverlayOpens();

 protected:
  void Render() override;
  void LoadItem(const tasks::TDVDItem& item) override;
  void PlaceBand(const tasks::TDVDItem& item) override;
  void ResetItemState() override;
  void Store(tasks::TDVDItem& item) override;
  int64_t StopPosition() const override { return 200000; }
  bool ResetSeeks() const override { return true; }

 private:
  void ShowPressedStates();
  effects::OldFilmOverlay* Overlay();

  effects::TEffectState levels_;
  bool rendering_ = false;  // Render is running (its overlay read lets messages run)
  std::string overlay_path_;
  std::unique_ptr<effects::OldFilmOverlay> overlay_;
  bool overlay_tried_ = false;
};

// Sets the level of effect button `i` (1..11) in `state`; 0 turns every
// level off.
void SetEffectLevel(effects::TEffectState& state, int i, bool on);
// Which effect buttons a state shows pressed (index 0 when none is).
std::array<bool, 12> PressedFor(const effects::TEffectState& state);

}  // namespace editing
