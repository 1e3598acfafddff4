#pragma once
#include "tasks/task_list_host.h"

namespace app {
class TOrvane;

// The main window as the task list's core operations see it.
class MainListAdapter : public tasks::TaskListHost {
 public:
  explicit MainListAdapter(TOrvane& w) : w_(w) {}

  void BeginWait() override;
  void EndWait() override;
  void ProcessEvents() override;
  void ShowLogo(bool shown) override;
  void RepaintList() override;
  void SetListCommandsEnabled(bool enabled) override;
  void HideItemListBox() override;
  void LoadOutputSettings(tasks::TDVDItem& item) override;
  void DisableOutputSettings() override;
  // The player's file is closed by the modal dialog that opened it (trim,
  // preview) before it returns: while the list changes none is open.
  void ClosePlayerFile() override {}
  void SetPreviewDuration(const std::string&) override {}
  void ForgetMergeGroup(int group) override;
  void ForgetMergeSource(const std::string& path) override;
  void ClearMergeModels() override;

 private:
  TOrvane& w_;
};

}  // namespace app
