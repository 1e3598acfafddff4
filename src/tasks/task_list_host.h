#pragma once
// What the task list's core operations ask of the windows around them: the
// list's host. The main window implements it; every hook is pure, so a host
// that forgets one does not compile. UI thread only.
#include <string>

namespace tasks {

struct TDVDItem;

class TaskListHost {
 public:
  virtual ~TaskListHost() = default;
  // Wait state of AddSources: busy cursor, the main window's controls
  // disabled (remembering their states) and the wait dialog shown; EndWait
  // restores exactly those states. EndWait follows every BeginWait.
  virtual void BeginWait() = 0;
  virtual void EndWait() = 0;
  // Lets pending window messages run between long steps.
  virtual void ProcessEvents() = 0;
  virtual void ShowLogo(bool shown) = 0;  // LOGO_IMAGE over an empty list
  virtual void RepaintList() = 0;
  // Clear_button, Clear1 and run_button together.
  virtual void SetListCommandsEnabled(bool enabled) = 0;
  virtual void ClosePlayerFile() = 0;
  // The preview window's duration label and the player's current duration.
  virtual void SetPreviewDuration(const std::string& clock_text) = 0;
  // Loads the output settings dialog from the current item.
  virtual void LoadOutputSettings(TDVDItem& item) = 0;
  // The merge dialog forgets a group or a source; ClearMergeModels empties
  // both its current and its last confirmed model.
  virtual void ForgetMergeGroup(int group) = 0;
  virtual void ForgetMergeSource(const std::string& path) = 0;
  virtual void ClearMergeModels() = 0;
  virtual void HideItemListBox() = 0;  // ListBox_item
  // Disables the settings dialog's lists when no item is left.
  virtual void DisableOutputSettings() = 0;
};

// A host with no windows around the list: every hook does nothing.
class NoTaskListHost final : public TaskListHost {
 public:
  void BeginWait() override {}
  void EndWait() override {}
  void ProcessEvents() override {}
  void ShowLogo(bool) override {}
  void RepaintList() override {}
  void SetListCommandsEnabled(bool) override {}
  void ClosePlayerFile() override {}
  void SetPreviewDuration(const std::string&) override {}
  void LoadOutputSettings(TDVDItem&) override {}
  void ForgetMergeGroup(int) override {}
  void ForgetMergeSource(const std::string&) override {}
  void ClearMergeModels() override {}
  void HideItemListBox() override {}
  void DisableOutputSettings() override {}
};

}  // namespace tasks
