/*
 * Runs an update check and turns its outcome into a dialog. CheckForUpdate refuses a second run
 * while one is under way, reads the source from the settings and has RunCheck call the checker on
 * a worker thread while a nested event loop runs here. The status that comes back picks the
 * message or dialog, and a newer release whose manifest names files goes on to the download dialog
 * once the user accepts.
 */
#include "maintenance/windows/update_controller.h"

#include <QApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QPointer>
#include <thread>

#include "maintenance/windows/new_version_dialog.h"
#include "maintenance/windows/no_update_dialog.h"
#include "maintenance/windows/update_download_dialog.h"
#include "settings/settings_store.h"
#include "ui/message_dialog.h"

namespace maintenance {

// checker_ is CheckManifest until SetChecker replaces it. The dialogs are built once here and
// reused by later checks.
UpdateController::UpdateController(const settings::SettingsStore& store, QWidget* main_window)
    : QObject(main_window), store_(store), main_window_(main_window), checker_(CheckManifest) {
  havenew = new TForm_havenew(main_window);
  nonew = new TForm_nonew(main_window);
  updata = new Tform_updata(store, main_window);
}

void UpdateController::SetEndProgram(std::function<void()> end) { updata->SetEndProgram(std::move(end)); }

UpdateCheckResult UpdateController::RunCheck(const UpdateSource& source) {
  // The request runs on a thread of its own; a local loop keeps the window
  // painting until it answers.
  UpdateCheckResult result;
  QEventLoop loop;
  QPointer<QEventLoop> waiting(&loop);
  Checker checker = checker_;
  double installed = ReadVersionNumber(InstalledVersion(store_.program_folder()));
  // The worker writes the result before it posts quit. A queued quit waits in this thread's event
  // queue, so an answer that arrives before exec has started still ends the loop.
  std::thread worker([&, checker] {
    result = checker(source, installed);
    QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
  });
  // User input is held back during the wait, but timers still fire, so checking_ has to block a
  // second check.
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  // After the join the result is complete and nothing refers to this frame's locals any more.
  worker.join();
  return result;
}

void UpdateController::CheckForUpdate(bool interactive) {
  if (checking_) return;
  if (store_.folders().Installed) {
    if (interactive) ui::ShowMessage(ui::TForm_Tips::kNotice, kPackageManagedText);
    return;
  }
  checking_ = true;
  QApplication::setOverrideCursor(Qt::BusyCursor);
  if (check_button_) check_button_->setEnabled(false);
  UpdateSource source = UpdateSource::FromSettings(store_);
  UpdateCheckResult result = RunCheck(source);
  QApplication::restoreOverrideCursor();
  if (check_button_) check_button_->setEnabled(true);
  checking_ = false;

  switch (result.Status) {
    case UpdateCheckStatus::kNotConfigured:
      if (interactive) ui::ShowMessage(ui::TForm_Tips::kNotice, kNoUpdateServerText);
      return;
    case UpdateCheckStatus::kNothingFetched:
      if (interactive)
        ui::ShowMessage(ui::TForm_Tips::kNotice, "Can not updating, please check your network connection!",
                        "Tips");
      return;
    case UpdateCheckStatus::kDamaged:
      if (interactive) ui::ShowMessage(ui::TForm_Tips::kNotice, kDamagedUpdateText);
      return;
    case UpdateCheckStatus::kUnreadable:
      ui::ShowMessage(ui::TForm_Tips::kNotice, "Server is unavailable, please try again later!", "Tips");
      return;
    case UpdateCheckStatus::kNotNewer:
      if (!interactive) return;
      nonew->SetPage(QString::fromStdString(store_.Link(settings::links::kNoUpdatePage)));
      nonew->RunCentred(main_window_);
      return;
    case UpdateCheckStatus::kNewer: {
      // A release older than this one is refused from now on.
      RememberRelease(store_, result.Release);
      const UpdateManifest& m = result.Manifest;
      havenew->Fill(QString::fromStdString(m.Notes), QString::fromStdString(m.Link),
                    QString::fromStdString(store_.Link(settings::links::kChangeLogPage)));
      // A manifest without files ends here even when the user accepts, as there is nothing to
      // download.
      if (havenew->RunCentred(main_window_) == QDialog::Accepted && !m.Files.empty())
        updata->RunFor(source, result, main_window_);
      return;
    }
  }
}

}  // namespace maintenance
