// The main window's title bar menus, close and output folder controls.
#include <QActionGroup>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QUrl>

#include "app/about_dialog.h"
#include "app/file_manager.h"
#include "app/main_window.h"
#include "engine/ff_encoder.h"
#include "tasks/task_removal.h"
#include "ui/message_dialog.h"
#include "ui/vex_button.h"

namespace app {

// Builds the title bar menus and handles closing, the configured links and the output folder. Link
// entries go through OpenLink, which looks the target up in settings_ at each click. The close
// button only calls close(), so closeEvent is the one place that asks, stops the run and releases
// the rest. The two folder handlers share the OutputDIR setting: one writes it, the other falls
// back on it. VexButton1 and VexButton9 must exist before CreateMenus connects them.
void TOrvane::CreateMenus() {
  PopupMenu_info = new QMenu(this);
  PopupMenu_info->setObjectName("PopupMenu_info");
  PopupMenu_info->addAction("Product Overview", this, [this] { OpenLink(settings::links::kProductPage); });
  PopupMenu_info->addAction("Support via Email", this,
                            [this] { OpenLink(settings::links::kSupportEmail, "mailto:"); });
  PopupMenu_info->addAction("Support via Twitter", this, [this] { OpenLink(settings::links::kTwitterPage); });
  PopupMenu_info->addAction("Check Update Log", this, [this] { OpenLink(settings::links::kChangeLogPage); });
  PopupMenu_info->addSeparator();
  PopupMenu_info->addAction("About", this, [this] { about->RunCentred(this); });
  connect(VexButton1, &QAbstractButton::clicked, this,
          [this] { PopupMenu_info->popup(VexButton1->mapToGlobal(QPoint(0, 20))); });

  PopupMenu3 = new QMenu(this);
  PopupMenu3->setObjectName("PopupMenu3");
  PopupMenu3->addAction("Add Videos");
  PopupMenu3->addAction("Add Audios");
  connect(VexButton9, &QAbstractButton::clicked, this,
          [this] { PopupMenu3->popup(VexButton9->mapToGlobal(QPoint(0, VexButton9->height()))); });

  PopupMenu_done = new QMenu(this);
  PopupMenu_done->setObjectName("PopupMenu_done");
  // A QActionGroup is exclusive by default, so checking one choice unchecks the previous one.
  done_group = new QActionGroup(this);
  for (const char* caption : {"No Action", "Exit", "Open Destination Folder",
                              "Exit and Open Destinaltion Folder", "Restart Computer", "Shut Down"}) {
    QAction* a = PopupMenu_done->addAction(caption);
    a->setCheckable(true);
    done_group->addAction(a);
  }
  // Counting from 0, entry 2 is "Open Destination Folder", the value after_conversion_ also starts
  // with; a caption inserted ahead of it would break that match.
  done_group->actions().at(2)->setChecked(true);
}

void TOrvane::OpenLink(const char* key, const QString& prefix) {
  QString link = QString::fromStdString(settings_.Link(key));
  if (link.isEmpty()) {
    ui::ShowMessage(ui::TForm_Tips::kNotice, "This link is not configured.");
    return;
  }
  // The prefix is never doubled: with "mailto:", a stored "name" becomes "mailto:name", while
  // "mailto:name" stays as it is.
  OpenWithDesktop(prefix.isEmpty() || link.startsWith(prefix) ? link : prefix + link);
}

void TOrvane::yyysys_maxClick() { close(); }

// Every way of closing the window (its close button, the desktop's close
// command) asks first while a conversion or a download runs.
void TOrvane::closeEvent(QCloseEvent* e) {
  // Both questions come before anything is stopped.
  const bool converting = run_->Running();
  // Each question is asked only if its work is running, and refusing the first skips the second.
  if ((converting &&
       !ui::ShowMessage(ui::TForm_Tips::kQuestion, "Conversion in progress, are you sure exit?")) ||
      (tasks::AnyDownloadRunning(task_list_) &&
       !ui::ShowMessage(ui::TForm_Tips::kQuestion, tasks::kDownloadsExitQuestion))) {
    e->ignore();
    return;
  }
  if (converting) {
    encoder_->Stop();
    Timer1->stop();
  }
  // Runs only once the close is certain, because it detaches the encoder's callbacks, ends the
  // downloads and empties the merge folder of writable files.
  ReleaseAtExit();
  e->accept();
}

void TOrvane::VexButton7Click() {
  QFileDialog dialog(this, "Choose the output folder", QString::fromStdString(settings_.OutputDIR()));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFilter(QDir::AllDirs | QDir::Hidden | QDir::NoDotAndDotDot);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  QString folder = dialog.selectedFiles().first();
  // The stored folder ends in one slash: "/data/out" becomes "/data/out/", and the root "/" is
  // left alone.
  if (!folder.endsWith('/')) folder += '/';
  Edit1->setText(folder);
  settings_.SetOutputDIR(folder.toStdString());
}

void TOrvane::VexButton5Click() {
  QString last = QString::fromStdString(run_->LastOutputFile());
  // The last output may have been moved or deleted since the run, so its existence is tested at
  // each click.
  if (!last.isEmpty() && QFileInfo::exists(last)) {
    ShowFileInFolder(last);
    return;
  }
  OpenWithDesktop(QString::fromStdString(settings_.OutputDIR()));
}

}  // namespace app
