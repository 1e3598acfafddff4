#pragma once
// What the task list's core operations ask of the windows around them. The
// main window implements it; tests use the no-op defaults or record calls.
#include <string>

namespace tasks {

struct TDVDItem;

class TaskListView {
 public:
  virtual ~TaskListView() = default;
  // Wait state of AddSources: busy cursor, the main window's controls
  // disabled (remembering their states) and the wait dialog shown; EndWait
  // restores exactly those states. EndWait follows every BeginWait.
  virtual void BeginWait() {}
  virtual void EndWait() {}
  // Lets pending window messages run between long steps.
  virtual void ProcessEvents() {}
  virtual void ShowLogo(bool /*shown*/) {}  // LOGO_IMAGE over an empty list
  virtual void RepaintList() {}
  // Clear_button, Clear1 and run_button together.
  virtual void SetListCommandsEnabled(bool /*enabled*/) {}
  virtual void ClosePlayerFile() {}
  // The preview window's duration label and the player's current duration.
  virtual void SetPreviewDuration(const std::string& /*clock_text*/) {}
  // Loads the output settings dialog from the current item.
  virtual void LoadOutputSettings(TDVDItem& /*item*/) {}
  // The merge dialog forgets a group or a source; ClearMergeModels empties
  // both its current and its last confirmed model.
  virtual void ForgetMergeGroup(int /*group*/) {}
  virtual void ForgetMergeSource(const std::string& /*path*/) {}
  virtual void ClearMergeModels() {}
  virtual void HideItemListBox() {}  // ListBox_item
  // Disables the settings dialog's lists when no item is left.
  virtual void DisableOutputSettings() {}
};

}  // namespace tasks
