/*
 * Turns mouse moves, presses and releases into changes of ListViewState and an outcome the caller
 * acts on. Each handler finds the row and its part, then tests the item and the run flag. An edit
 * button is pressed on mouse down, acts on mouse up and returns to normal in EditDialogClosed.
 * Moves set the direction of a fade that FadeStep carries out, and the functions at the end turn
 * the state into values for one row.
 */
#include "tasks/list_interaction.h"

#include "tasks/list_row_text.h"

namespace tasks {

// Points into this object. The mouse handlers dereference it without a test because Offered has
// already limited the part to the three edit buttons.
int* ListViewState::EditStateOf(RowPart part) {
  switch (part) {
    case RowPart::kClipButton:
      return &ClipState;
    case RowPart::kCropButton:
      return &CropState;
    case RowPart::kEffectButton:
      return &EffectState;
    default:
      return nullptr;
  }
}

bool CanToggleCheck(const TDVDItem& item, bool run) { return !run && !item.Downloading; }
bool CanPreviewFromRow(const TDVDItem& item, bool run) {
  return !run && !item.Downloading && !item.Merged && !item.Done;
}
// Leaves out the run flag so that ListMouseUp can show a button as hovered during a run and hold
// back only its action.
bool EditableItem(const TDVDItem& item) { return !item.Downloading && !item.Merged && !item.Done; }
bool CanEdit(const TDVDItem& item, bool run) { return !run && EditableItem(item); }
// Wider than CanEdit: merged and finished items still let the user choose streams.
bool CanChooseStreams(const TDVDItem& item, bool run) { return !run && !item.Downloading; }

// False for parts that are not edit buttons, so it also serves as the test for one.
bool Offered(const ListViewState& s, RowPart part) {
  switch (part) {
    case RowPart::kClipButton:
      return s.Offers.Clip;
    case RowPart::kCropButton:
      return s.Offers.Crop;
    case RowPart::kEffectButton:
      return s.Offers.Effect;
    default:
      return false;
  }
}

bool HasPictures(const TDVDItem& item) { return item.VideoStreamCount > 0; }

// Clipping works on sound alone, while the other buttons need a video stream. Callers pair this
// with Offered, since it does not check that the part is a button.
bool ButtonFits(const TDVDItem& item, RowPart part) {
  return part == RowPart::kClipButton || HasPictures(item);
}

namespace {

const char* HintOf(RowPart p) {
  switch (p) {
    case RowPart::kClipButton:
      return "Clip";
    case RowPart::kCropButton:
      return "Crop";
    case RowPart::kEffectButton:
      return "Effect";
    default:
      return "";
  }
}

// Everything but the overlays: edit buttons, the boxes; the overlay fades out.
void MoveElsewhere(ListViewState& s, MoveOutcome& out, const TDVDItem& item, RowPart part, int row,
                   bool run) {
  if (Offered(s, part) && ButtonFits(item, part) && CanEdit(item, run)) {
    // Sets all three states together, so moving from one button to the next leaves no second one
    // hovered.
    s.ClipState = part == RowPart::kClipButton ? kEditHover : kEditNormal;
    s.CropState = part == RowPart::kCropButton ? kEditHover : kEditNormal;
    s.EffectState = part == RowPart::kEffectButton ? kEditHover : kEditNormal;
    s.EditHoverRow = row;
    out.Hint = HintOf(part);
    if (!item.Done) out.HandCursor = true;
  } else if ((part == RowPart::kAudioBox || part == RowPart::kSubtitleBox) && CanChooseStreams(item, run)) {
    out.HandCursor = true;
  }
  // HoverRow is kept, so the overlay fades out in the row where it was lit.
  s.FadeIn = false;
  out.StartFade = s.OverlayAlpha > kOverlayRest;
}

}  // namespace

MoveOutcome ListMouseMove(ListViewState& s, const TaskList& list, int x, int y, int scroll, bool run) {
  MoveOutcome out;
  // Cleared at each move and set again only over a usable edit button; the old button states then
  // no longer show in any row.
  s.EditHoverRow = -1;
  // Below the last row this gives the last row, but PartAt finds no part that far down, so the
  // move only starts the fade out.
  int r = MoveRowAt(y, scroll, list.count());
  if (r < 0) return out;
  const TDVDItem& item = list[r];
  RowPart part = PartAt(x, y, RowTop(r, scroll));
  if (part == RowPart::kCheckBox && CanToggleCheck(item, run)) out.HandCursor = true;
  // The play and close overlays share one alpha value, and HoverOnClose says which of them it
  // belongs to.
  if (part == RowPart::kThumbnail && s.Offers.Preview && CanPreviewFromRow(item, run)) {
    s.HoverOnClose = false;
  } else if (part == RowPart::kCloseButton && !run) {
    s.HoverOnClose = true;
  } else {
    MoveElsewhere(s, out, item, part, r, run);
    return out;
  }
  out.HandCursor = true;
  s.FadeIn = true;
  s.HoverRow = r;
  out.StartFade = s.OverlayAlpha < kOverlayFull;
  return out;
}

// Returns true while more steps are needed and false once the alpha is held at its end value.
bool FadeStep(ListViewState& s) {
  if (s.FadeIn) {
    s.OverlayAlpha += kFadeStep;
    if (s.OverlayAlpha >= 256) {
      s.OverlayAlpha = kOverlayFull;
      return false;
    }
    return true;
  }
  s.OverlayAlpha -= kFadeStep;
  // An alpha that lands exactly on kOverlayRest still returns true; the next step falls below it,
  // is set back and ends the fade.
  if (s.OverlayAlpha < kOverlayRest) {
    s.OverlayAlpha = kOverlayRest;
    return false;
  }
  return true;
}

DownOutcome ListMouseDown(ListViewState& s, TaskList& list, MouseButton b, int x, int y, int scroll,
                          bool run) {
  DownOutcome out;
  s.ListMouseDown = true;
  int r = RowAt(y, scroll, list.count());
  if (r < 0) return out;
  out.Row = r;
  // Any mouse button makes the row current, even during a run. A press outside the rows returns
  // earlier and keeps the current one.
  list.CurrentTask = r;
  TDVDItem& item = list[r];
  RowPart part = PartAt(x, y, RowTop(r, scroll));
  bool left = b == MouseButton::kLeft;
  // Removal is left to the caller through Action and Row; returning here keeps the item untouched.
  if (left && part == RowPart::kCloseButton && !run) {
    out.HandCursor = true;
    out.Action = DownAction::kRemove;
    return out;
  }
  if (left && part == RowPart::kCheckBox && CanToggleCheck(item, run)) item.Checked = !item.Checked;
  // A press changes only the button's look; the action itself waits for ListMouseUp.
  if (left && Offered(s, part) && ButtonFits(item, part) && CanEdit(item, run)) {
    *s.EditStateOf(part) = kEditPressed;
    s.EditHoverRow = r;
    out.HandCursor = true;
  }
  // Only the preview asks for the left button. The audio and subtitle boxes open their lists with
  // any button.
  if (left && part == RowPart::kThumbnail && s.Offers.Preview && CanPreviewFromRow(item, run)) {
    out.Action = DownAction::kPreview;
  } else if (part == RowPart::kAudioBox && CanChooseStreams(item, run)) {
    s.ListShowsSubtitles = false;
    out.Action = DownAction::kShowAudioList;
  } else if (part == RowPart::kSubtitleBox && CanChooseStreams(item, run)) {
    s.ListShowsSubtitles = true;
    out.Action = DownAction::kShowSubtitleList;
  }
  return out;
}

UpOutcome ListMouseUp(ListViewState& s, const TaskList& list, MouseButton b, int x, int y, int scroll,
                      bool run) {
  UpOutcome out;
  // Cleared before the row test, so a release outside the rows also ends the press.
  s.ListMouseDown = false;
  int r = RowAt(y, scroll, list.count());
  if (r < 0) return out;
  out.Row = r;
  RowPart part = PartAt(x, y, RowTop(r, scroll));
  if (b == MouseButton::kLeft && Offered(s, part)) {
    // CurrentTask can lie outside the list, for example at -1, and then no edit action follows.
    const TDVDItem* current =
        list.CurrentTask >= 0 && list.CurrentTask < list.count() ? &list[list.CurrentTask] : nullptr;
    // Both the row under the mouse and the current item must be editable, as they need not be the
    // same row.
    if (EditableItem(list[r]) && ButtonFits(list[r], part) && current && EditableItem(*current)) {
      *s.EditStateOf(part) = kEditHover;
      s.EditHoverRow = r;
      out.HandCursor = true;
      out.Part = part;
      if (!run)
        out.Action = part == RowPart::kClipButton   ? UpAction::kClip
                     : part == RowPart::kCropButton ? UpAction::kCrop
                                                    : UpAction::kEffect;
    }
    return out;
  }
  // A right release anywhere in a row asks for the popup, during a run too.
  if (b == MouseButton::kRight) out.Action = UpAction::kPopup;
  return out;
}

void EditDialogClosed(ListViewState& s, RowPart part) {
  s.EditHoverRow = -1;
  // A part without a button state gives null and changes nothing here.
  if (int* state = s.EditStateOf(part)) *state = kEditNormal;
}

std::array<int, 3> EditFrames(const ListViewState& s, const TDVDItem& item, int row) {
  std::array<bool, 3> lit = {ClipLit(item), CropLit(item), EffectLit(item)};
  std::array<int, 3> frames{};
  // The three states belong to the hovered row alone; other rows must not show its hover or
  // pressed look.
  if (row == s.EditHoverRow) frames = {s.ClipState, s.CropState, s.EffectState};
  for (size_t i = 0; i < 3; ++i)
    if (lit[i] && frames[i] == kEditNormal) frames[i] = kEditLit;
  // The lit frame replaces only the normal one, so a lit button under the mouse still shows as
  // hovered or pressed.
  return frames;
}

// With CloseOverlayAlpha, splits the shared alpha by HoverOnClose: at most one overlay of one row
// gets it, and the others get kOverlayRest.
int PlayOverlayAlpha(const ListViewState& s, int row) {
  return row == s.HoverRow && !s.HoverOnClose ? s.OverlayAlpha : kOverlayRest;
}

int CloseOverlayAlpha(const ListViewState& s, int row) {
  return row == s.HoverRow && s.HoverOnClose ? s.OverlayAlpha : kOverlayRest;
}

}  // namespace tasks
