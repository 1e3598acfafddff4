#include "app/startup.h"

#include <unistd.h>

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <optional>

#include "app/desktop_session.h"
#include "app/logind_power.h"
#include "app/main_window.h"
#include "app/saved_session.h"
#include "app/single_instance.h"
#include "app/splash_screen.h"
#include "app/task_list_keeper.h"
#include "app/termination_signals.h"
#include "engine/ff_encoder.h"
#include "maintenance/update_install.h"
#include "settings/user_folders.h"
#include "ui/message_dialog.h"
#include "ui/skin.h"
#include "ui/style_sheet.h"
#include "ui/wait_dialog.h"

namespace app {
namespace {

// The program's arguments are files to add (the desktop's "Open with");
// options Qt did not take are no files.
QStringList HandedFiles(QStringList arguments) {
  QStringList files;
  if (!arguments.isEmpty()) arguments.removeFirst();
  for (const QString& a : arguments) {
    if (a.startsWith('-')) continue;
    const QUrl url(a);
    files << QFileInfo(url.isLocalFile() ? url.toLocalFile() : a).absoluteFilePath();
  }
  return files;
}

std::vector<std::string> PathList(const QStringList& files) {
  std::vector<std::string> out;
  for (const QString& f : files) out.push_back(f.toStdString());
  return out;
}

}  // namespace

int RunApplication(QApplication& application) {
  application.setApplicationName("Quintara");
  application.setApplicationDisplayName("Quintara");

  // An update cut short by a crash gets its old files back; the program then
  // starts again from the files now on disk. An installed copy has none.
  const settings::UserFolders folders = settings::Folders();
  if (!folders.Installed && maintenance::RecoverInterruptedUpdate(folders.Program)) {
    QByteArray self = QCoreApplication::applicationFilePath().toLocal8Bit();
    ::execl(self.constData(), self.constData(), static_cast<char*>(nullptr));
  }

  const QStringList handed = HandedFiles(application.arguments());
  SingleInstance instance("Belmire Orvane");
  if (!instance.Acquire()) {
    instance.NotifyRunning(QCoreApplication::applicationFilePath(), handed);
    return 0;
  }
  application.setStyleSheet(ui::ApplicationStyleSheet());

  auto main_window = std::make_unique<TOrvane>();
  auto* wait = new ui::TForm_wait(main_window.get());
  wait->SetMainWindow(main_window.get());
  main_window->SetWaitDialog(wait);
  auto* tips = new ui::TForm_Tips(main_window.get());
  tips->SetMainWindow(main_window.get());
  ui::SetMessageDialog(tips);
  TLOGO_FLASH splash(ui::ProgramFile("App_date.dat"));

  QString failure = main_window->Initialise();
  if (!failure.isEmpty()) {
    ui::ShowMessage(ui::TForm_Tips::kNotice, kInitFailedText + failure);
    ui::SetMessageDialog(nullptr);
    return 1;
  }
  LogindPower power;
  main_window->SetSystemPower(&power);
  DesktopSession desktop(QDBusConnection::sessionBus(), QDBusConnection::systemBus());
  main_window->SetDesktopSession(&desktop);
  QObject::connect(&instance, &SingleInstance::RaiseRequested, main_window.get(), &TOrvane::ForceForeground);
  QObject::connect(&instance, &SingleInstance::FilesHanded, main_window.get(),
                   [w = main_window.get()](const QStringList& files) { w->AddHandedFiles(PathList(files)); });

  // A signal stops the run (its unfinished files go) and ends the program.
  bool terminating = false;
  TerminationSignals termination([&] {
    terminating = true;
    main_window->Encoder().Stop();
    QApplication::quit();
  });
  splash.RunModal();
  if (terminating) {
    ui::SetMessageDialog(nullptr);
    return 0;
  }
  main_window->show();
  const std::string settings_folder = main_window->Settings().folders().Config;
  OfferSavedTasks(*main_window, settings_folder);
  TaskListKeeper keeper(main_window->TaskList(), TaskListFile(settings_folder));
  NoticeUnsavedTasks(keeper, *main_window);
  keeper.Start();
  main_window->AddHandedFiles(PathList(handed));
  // An update the upgrader could not install, or that was cut short, says so once.
  std::optional<std::string> note;
  if (!folders.Installed) note = maintenance::TakeUpdateFailureNote(folders.Program);
  if (note)
    QTimer::singleShot(0, main_window.get(), [reason = QString::fromStdString(*note)] {
      ui::ShowMessage(ui::TForm_Tips::kNotice, QString(maintenance::kUpdateNotInstalled) +
                                                   (reason.isEmpty() ? "" : "\n(" + reason + ")"));
    });
  int status = application.exec();
  // The list as the window left it, whatever ended the program.
  keeper.Flush();
  main_window->SetDesktopSession(nullptr);
  ui::SetMessageDialog(nullptr);
  return status;
}

}  // namespace app
