#pragma once
// The program's news outside its window, through the desktop's D-Bus
// services: one notification at the end of a batch, a sleep inhibitor
// while conversions or downloads run, and the launcher's progress. Where no
// bus or no service answers, each is silently off. UI thread.
#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

namespace app {

class DesktopSession : public QObject {
  Q_OBJECT
 public:
  // `session` carries notifications and the launcher signal, `system` logind.
  DesktopSession(QDBusConnection session, QDBusConnection system, QString desktop_id = "quintara.desktop",
                 QObject* parent = nullptr);
  ~DesktopSession() override;

  // Work that keeps the machine awake: a conversion batch, downloads.
  void SetConverting(bool on);
  void SetDownloading(bool on);
  // The batch's progress in [0, 1] for the launcher; a negative value hides it.
  void SetProgress(double fraction);
  // The end of a batch: one notice for the whole batch, only when the user
  // is not looking at the window. "Open folder" asks for `folder`.
  void BatchEnded(int finished, int failed, const QString& folder, bool window_active);

  bool Inhibiting() const { return inhibitor_.isValid(); }

  // "3 tasks finished, 1 failed".
  static QString BatchSummary(int finished, int failed);

 signals:
  void OpenFolderRequested(const QString& folder);

 private slots:
  void OnAction(uint id, const QString& action);

 private:
  void UpdateInhibitor();

  QDBusConnection session_;
  QDBusConnection system_;
  QString app_uri_;
  bool converting_ = false;
  bool downloading_ = false;
  QDBusUnixFileDescriptor inhibitor_;
  bool inhibit_pending_ = false;
  uint notification_ = 0;
  QString notified_folder_;
  double shown_progress_ = -2;
};

}  // namespace app
