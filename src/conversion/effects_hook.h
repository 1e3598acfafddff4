#pragma once
#include <memory>
#include <string>

#include "conversion/run_entry.h"
#include "editing/effects/effect_state.h"
#include "engine/encoder_types.h"
#include "tasks/task_list.h"

namespace effects {
class OldFilmOverlay;
}

namespace conversion {

// The encoder's output hook: finds the item of an engine task through the
// run table and renders its effects, flips and rotation into the picture
// about to be encoded. Called on the encoder's worker threads, one call at
// a time; it reads the table and the items, which do not change while a
// batch runs, and writes only the picture.
class EffectsHook {
 public:
  EffectsHook(const tasks::TaskList& list, const RunTable& table);
  ~EffectsHook();

  // The old-film overlay video (Data/oldfilm.dat), opened when a picture
  // first needs it; a missing file leaves the old-film effect without overlay.
  void SetOverlayPath(const std::string& path) { overlay_path_ = path; }
  effects::OldFilmOverlay* Overlay() { return overlay_.get(); }

  void OnVideoOutputHook(int task, engine::THookFrame& frame);

  // The item's settings as the renderer takes them, the region moved into
  // the pixels of a picture of frame_width x frame_height.
  static effects::TEffectState StateOf(const tasks::TDVDItem& item, int frame_width, int frame_height);

 private:
  const tasks::TaskList& list_;
  const RunTable& table_;
  std::unique_ptr<effects::OldFilmOverlay> overlay_;
  std::string overlay_path_;
  bool overlay_tried_ = false;  // worker threads, one hook call at a time
};

}  // namespace conversion
