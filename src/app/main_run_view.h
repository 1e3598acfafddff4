/*
 * Declares the view through which the run controller drives the main window without knowing its
 * widgets. Calls act on the window directly; the view itself remembers nothing but whether its
 * busy cursor is on.
 */
#pragma once
#include "conversion/run_view.h"

namespace app {
class TOrvane;

// The main window as the run controller sees it.
class MainRunView : public conversion::RunView {
 public:
  // The window is borrowed, not owned, and must outlive the view.
  explicit MainRunView(TOrvane& w) : w_(w) {}

  bool Ask(conversion::AskMode mode, const std::string& text) override;
  void DisableControls() override;
  void RestoreControls() override;
  void ShowRunButton() override;
  void ShowCancelButton() override;
  bool CancelButtonVisible() const override;
  void SetRunButtonEnabled(bool on) override;
  void SetCancelButtonEnabled(bool on) override;
  void SetBusyCursor(bool on) override;
  void ShowProgressWindow() override;
  void CloseProgressWindow() override;
  bool ProgressWindowCancelled() const override;
  void ProcessMessages(int ms) override;
  void RepaintList() override;
  void HideProfileMenu() override;
  void ClosePlayerFile() override;
  void SetTickTimer(bool on) override;
  void ShowWaitDialog(bool on) override;
  void PlaySound(const std::string& wav) override;
  void OpenOutputFolder(const std::string& last_output) override;
  void EnableCloseTimer() override;
  void ShutdownComputer(bool restart) override;
  void StartMergeTimer() override;
  void BatchStarted() override;
  void BatchEnded(int finished, int failed) override;
  void ShowBatchProgress(double fraction, const std::string& total_remaining) override;
  // Has an effect only while the cancel button is shown, so ShowCancelButton has to come first.
  void ShowPaused(bool paused) override;
  void SetStopAfterEnabled(bool on) override;

 private:
  TOrvane& w_;
  // True while this view's override cursor is set; it keeps pushes and pops in pairs.
  bool busy_ = false;
};

}  // namespace app
