#pragma once
#include <string>

namespace conversion {

// How the message dialog asks: one button, or two (Confirmed/Declined).
enum class AskMode { Notice, Question };

// The options dialog's after-conversion choices, in their list's order.
enum class AfterConversionAction { NoAction, Exit, OpenFolder, ExitAndOpenFolder, Restart, ShutDown };

// What the run controller asks of the main window. UI thread only.
class RunView {
 public:
  virtual ~RunView() = default;
  // The message dialog; true when confirmed.
  virtual bool Ask(AskMode mode, const std::string& text) = 0;
  // Disables every control but the few a run keeps, saving their states.
  virtual void DisableControls() = 0;
  virtual void RestoreControls() = 0;
  // run_button shown and enabled, cancel_button hidden and disabled.
  virtual void ShowRunButton() = 0;
  // cancel_button shown and enabled, run_button hidden.
  virtual void ShowCancelButton() = 0;
  virtual bool CancelButtonVisible() const = 0;
  virtual void SetRunButtonEnabled(bool on) = 0;
  virtual void SetCancelButtonEnabled(bool on) = 0;
  virtual void SetBusyCursor(bool on) = 0;
  // The "Analyzing..." progress window; Cancelled: its OK or close was pressed.
  virtual void ShowProgressWindow() = 0;
  virtual void CloseProgressWindow() = 0;
  virtual bool ProgressWindowCancelled() const = 0;
  // Lets pending window messages run for about `ms` milliseconds.
  virtual void ProcessMessages(int ms) = 0;
  virtual void RepaintList() = 0;
  virtual void HideProfileMenu() = 0;
  virtual void ClosePlayerFile() = 0;
  // Timer1: the one-second tick while a run is active.
  virtual void SetTickTimer(bool on) = 0;
  virtual void ShowWaitDialog(bool on) = 0;
  virtual void PlaySound(const std::string& wav) = 0;
  // Opens the output folder, with `last_output` selected when it exists.
  virtual void OpenOutputFolder(const std::string& last_output) = 0;
  // Timer_close: its first tick closes the main window.
  virtual void EnableCloseTimer() = 0;
  virtual void ShutdownComputer(bool restart) = 0;
  // Timer_merge (500 ms): its first tick stops it and calls
  // RunController::JoinParts.
  virtual void StartMergeTimer() {}
  // A batch began converting; it ended with `finished` tasks done and
  // `failed` failed (news for the desktop outside the window).
  virtual void BatchStarted() {}
  virtual void BatchEnded(int /*finished*/, int /*failed*/) {}
  // The whole batch: done in [0, 1], and "Total remaining: HH:MM:SS" or "".
  virtual void ShowBatchProgress(double /*fraction*/, const std::string& /*total_remaining*/) {}
  // The pause control shows Resume while paused; the control that stops
  // the batch after its running tasks is enabled while it can.
  virtual void ShowPaused(bool /*paused*/) {}
  virtual void SetStopAfterEnabled(bool /*on*/) {}
};

// The options dialog's choices that a run reads.
struct RunOptions {
  int BatchCountIndex = 0;  // 0 "Auto" (10), else 1..10 tasks at once
  int PriorityIndex = 3;    // Idle .. Highest
  AfterConversionAction AfterConversion = AfterConversionAction::OpenFolder;
  bool Sound = true;
  std::string SoundFile;
  int Processors = 1;
  bool KeepSourceDate = false;  // a finished output takes its source's modification time
};

}  // namespace conversion
