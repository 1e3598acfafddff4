/*
 * Turns the run controller's requests into changes on the main window: which buttons show, the
 * title and total label, cursors, timers and sounds. ShowRunButton and ShowCancelButton switch
 * between the idle and the running layout, and the cancel button's visibility then serves as the
 * sign that a run is on. News for the desktop goes through the window's DesktopSession, which may
 * be null and is tested before each use.
 */
#include "app/main_run_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "app/desktop_session.h"
#include "app/file_manager.h"
#include "app/main_window.h"
#include "app/progress_window.h"
#include "engine/wave_player.h"
#include "profiles/windows/profile_menu.h"
#include "tasks/windows/task_list_view.h"
#include "ui/message_dialog.h"
#include "ui/vex_button.h"
#include "ui/vex_scroll_bar.h"
#include "ui/wait_dialog.h"

namespace app {

bool MainRunView::Ask(conversion::AskMode mode, const std::string& text) {
  return ui::ShowMessage(mode == conversion::AskMode::Question ? 1 : 0, QString::fromStdString(text));
}

void MainRunView::DisableControls() {
  // The states are kept in run_states_, apart from the wait_states_ of the list adapter, so a wait
  // during a run does not overwrite what RestoreControls needs.
  w_.run_states_.DisableAll(
      &w_, QList<QWidget*>{w_.VexButton6, w_.yyysys_max, w_.VexScrollBar1, w_.run_button, w_.cancel_button,
                           w_.pause_button, w_.resume_button, w_.stop_after_button, w_.PaintBox1, w_.Edit3});
}

void MainRunView::RestoreControls() { w_.run_states_.Restore(); }

// Idle layout. The merge button occupies the same rectangle as pause and resume, so those two must
// be hidden whenever it is shown.
void MainRunView::ShowRunButton() {
  w_.run_button->setEnabled(true);
  w_.run_button->show();
  w_.cancel_button->hide();
  w_.cancel_button->setEnabled(false);
  w_.pause_button->hide();
  w_.resume_button->hide();
  w_.stop_after_button->hide();
  w_.merge_button->show();
}

void MainRunView::ShowCancelButton() {
  w_.cancel_button->setEnabled(true);
  w_.cancel_button->show();
  w_.run_button->hide();
  w_.merge_button->hide();
  // Must come after the cancel button is shown: ShowPaused returns early while that button is
  // hidden, and the pause button would not appear.
  ShowPaused(false);
  w_.stop_after_button->show();
}

void MainRunView::ShowPaused(bool paused) {
  // isVisibleTo asks whether the button would show if the window did, so a hidden window does not
  // make a run look finished.
  if (!w_.cancel_button->isVisibleTo(&w_)) return;  // not running: nothing to show
  w_.pause_button->setVisible(!paused);
  w_.resume_button->setVisible(paused);
  w_.pause_button->setEnabled(true);
  w_.resume_button->setEnabled(true);
}

void MainRunView::SetStopAfterEnabled(bool on) { w_.stop_after_button->setEnabled(on); }

void MainRunView::BatchStarted() {
  if (w_.Desktop()) w_.Desktop()->SetConverting(true);
}

void MainRunView::ShowBatchProgress(double fraction, const std::string& total_remaining) {
  if (fraction < 0) {
    w_.setWindowTitle("Quintara");
    w_.total_label->hide();
    if (w_.Desktop()) w_.Desktop()->SetProgress(-1);
    return;
  }
  // Truncated, not rounded: 0.999 shows as 99 %, and 100 % waits for a fraction of 1.
  const int percent = static_cast<int>(fraction * 100);
  // The clock alone: the title is short and the label says what it is.
  const std::string prefix = "Total remaining: ";
  // With "Total remaining: 00:12" at 0.427 the title reads "42 % · 00:12 — Quintara". A text
  // without the prefix gives an empty clock, which leaves just the percentage.
  const std::string clock =
      total_remaining.rfind(prefix, 0) == 0 ? total_remaining.substr(prefix.size()) : "";
  w_.setWindowTitle(QString::number(percent) + " %" +
                    (clock.empty() ? "" : " · " + QString::fromStdString(clock)) + " — Quintara");
  w_.total_label->setText(QString::fromStdString(total_remaining));
  w_.total_label->setVisible(!total_remaining.empty());
  if (w_.Desktop()) w_.Desktop()->SetProgress(fraction);
}

void MainRunView::BatchEnded(int finished, int failed) {
  if (!w_.Desktop()) return;
  w_.Desktop()->BatchEnded(finished, failed, QString::fromStdString(w_.Settings().OutputDIR()),
                           w_.isActiveWindow());
}

bool MainRunView::CancelButtonVisible() const { return w_.cancel_button->isVisibleTo(&w_); }
void MainRunView::SetRunButtonEnabled(bool on) { w_.run_button->setEnabled(on); }
void MainRunView::SetCancelButtonEnabled(bool on) { w_.cancel_button->setEnabled(on); }

void MainRunView::SetBusyCursor(bool on) {
  // Override cursors stack, so a repeated call with the same value must neither push a second one
  // nor pop one that belongs to other code.
  if (on == busy_) return;
  busy_ = on;
  if (on)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

void MainRunView::ShowProgressWindow() { w_.progress_window->Open("Analyzing...", &w_); }
void MainRunView::CloseProgressWindow() { w_.progress_window->Close(); }
bool MainRunView::ProgressWindowCancelled() const { return w_.progress_window->Cancelled(); }

void MainRunView::ProcessMessages(int ms) {
  QElapsedTimer t;
  t.start();
  // Makes at least one pass, even for 0 ms. Clicks and timers are handled inside this call, so a
  // caller must expect the window and the list to have changed when it returns.
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, ms > 0 ? ms : 1);
  } while (t.elapsed() < ms);
}

void MainRunView::RepaintList() { w_.RepaintList(); }
void MainRunView::HideProfileMenu() {
  if (w_.PRO_MENU->IsOpen()) w_.PRO_MENU->CloseMenu();
}
void MainRunView::ClosePlayerFile() {}

void MainRunView::SetTickTimer(bool on) {
  if (on)
    w_.Timer1->start();
  else
    w_.Timer1->stop();
}

void MainRunView::ShowWaitDialog(bool on) {
  if (!w_.wait_) return;
  if (on)
    w_.wait_->ShowWaiting();
  else
    w_.wait_->CloseWaiting();
}

void MainRunView::PlaySound(const std::string& wav) { engine::PlayWaveAsync(wav); }

void MainRunView::OpenOutputFolder(const std::string& last_output) {
  QString last = QString::fromStdString(last_output);
  // An empty path or a file deleted since the run falls back to the output folder.
  if (!last.isEmpty() && QFileInfo::exists(last))
    ShowFileInFolder(last);
  else
    OpenWithDesktop(QString::fromStdString(w_.Settings().OutputDIR()));
}

// The zero delay moves the close to a later turn of the event loop instead of closing the window
// inside the controller's call; the timer's handler stops it, so it fires once.
void MainRunView::EnableCloseTimer() { w_.Timer_close->start(0); }
void MainRunView::ShutdownComputer(bool restart) { w_.ShutdownComputer(restart); }

void MainRunView::StartMergeTimer() { w_.Timer_merge->start(); }

}  // namespace app
