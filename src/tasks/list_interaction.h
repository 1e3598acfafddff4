#pragma once
// The task list's reaction to the mouse, as plain state and decisions: the
// list widget feeds in points and buttons and carries out what comes back
// (cursor, hint, fade timer, removal, dialogs, the drop-down list). UI
// thread only, like the list it reads.
#include <array>
#include <string>

#include "tasks/list_geometry.h"
#include "tasks/task_list.h"

namespace tasks {

inline constexpr int kOverlayRest = 80;  // resting opacity of the overlays
inline constexpr int kOverlayFull = 255;
inline constexpr int kFadeStep = 20;

// Edit button states: 0 normal, 1 hover, 2 pressed, 3 lit.
enum EditState { kEditNormal = 0, kEditHover = 1, kEditPressed = 2, kEditLit = 3 };

struct ListViewState {
  int HoverRow = -1;          // row of the play overlay and close button
  bool HoverOnClose = false;  // over the close button, else the thumbnail
  bool FadeIn = false;
  int OverlayAlpha = kOverlayRest;
  int EditHoverRow = -1;
  int ClipState = kEditNormal;
  int CropState = kEditNormal;
  int EffectState = kEditNormal;
  bool ListShowsSubtitles = false;
  bool ListMouseDown = false;
  // The row controls whose dialog exists: one without is neither drawn nor
  // hit, so no click on the list goes unanswered.
  struct Offered {
    bool Clip = true, Crop = true, Effect = true, Preview = true;
  } Offers;

  // The state variable of an edit button part (null for other parts).
  int* EditStateOf(RowPart part);
};

// What each kind of item allows; `run` is true while a conversion runs.
bool CanToggleCheck(const TDVDItem& item, bool run);
bool CanPreviewFromRow(const TDVDItem& item, bool run);
bool CanEdit(const TDVDItem& item, bool run);
bool CanChooseStreams(const TDVDItem& item, bool run);
// Editing as the item allows it, whatever the run.
bool EditableItem(const TDVDItem& item);
// The edit button `part` is shown (its dialog exists); false for other parts.
bool Offered(const ListViewState& s, RowPart part);
// The edit button `part` works on `item`: crop and effects need pictures, so
// a source without video only trims.
bool ButtonFits(const TDVDItem& item, RowPart part);
bool HasPictures(const TDVDItem& item);

struct MoveOutcome {
  bool HandCursor = false;
  std::string Hint;        // "Clip", "Crop" or "Effect"; empty hides the hint
  bool StartFade = false;  // the fade timer should run
};
MoveOutcome ListMouseMove(ListViewState& s, const TaskList& list, int x, int y, int scroll, bool run);

// One step of the fade timer; false when the timer should stop.
bool FadeStep(ListViewState& s);

enum class MouseButton { kLeft, kRight, kMiddle };

enum class DownAction {
  kNone,
  kRemove,            // RemoveTaskItem on CurrentTask
  kPreview,           // prepare the subtitle, then open the preview
  kShowAudioList,     // ListBox_item under the audio box of Row
  kShowSubtitleList,  // ListBox_item under the subtitle box of Row
};
struct DownOutcome {
  int Row = -1;  // the row pressed, -1 below the rows
  DownAction Action = DownAction::kNone;
  bool HandCursor = false;
};
// Sets CurrentTask, toggles the check box, presses an edit button.
DownOutcome ListMouseDown(ListViewState& s, TaskList& list, MouseButton b, int x, int y, int scroll,
                          bool run);

enum class UpAction { kNone, kClip, kCrop, kEffect, kPopup };
struct UpOutcome {
  int Row = -1;
  UpAction Action = UpAction::kNone;
  RowPart Part = RowPart::kNone;  // the edit button released on
  bool HandCursor = false;
};
UpOutcome ListMouseUp(ListViewState& s, const TaskList& list, MouseButton b, int x, int y, int scroll,
                      bool run);

// After an edit dialog opened from `part` has closed.
void EditDialogClosed(ListViewState& s, RowPart part);

// The frames (0..3) the clip, crop and effect buttons of `row` are drawn
// with: lit (3) where the setting is present, and for EditHoverRow the
// button states, a lit button in state 0 keeping 3.
std::array<int, 3> EditFrames(const ListViewState& s, const TDVDItem& item, int row);

// Overlay opacities of `row`: the play overlay and the close icon.
int PlayOverlayAlpha(const ListViewState& s, int row);
int CloseOverlayAlpha(const ListViewState& s, int row);

}  // namespace tasks
