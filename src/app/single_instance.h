#pragma once
#include <QLockFile>
#include <QObject>
#include <QStringList>
#include <memory>

class QLocalServer;

namespace app {

// One running instance per user: a lock file in the user's runtime folder
// and a local server of the same name. A later launch tells the first one
// its executable path, then its file arguments as absolute paths, one a
// line, and exits; the first one raises its main window and takes the files
// only when that path is its own (a copy in another folder just exits).
class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // `folder` defaults to the user's runtime folder.
  explicit SingleInstance(const QString& name, const QString& folder = QString());
  ~SingleInstance() override;

  // True when this process is the first instance: it then holds the lock
  // and listens until it ends.
  bool Acquire();
  // For a later launch: hands `executable` and `files` to the running
  // instance. Returns whether they were delivered.
  bool NotifyRunning(const QString& executable, const QStringList& files = {}) const;

  // The path a running instance compares a later launch's path with.
  void SetOwnExecutable(const QString& path) { own_executable_ = path; }

 signals:
  // A later launch of this same executable asked to be brought forward.
  void RaiseRequested();
  // ... and handed these files (absolute paths); after RaiseRequested.
  void FilesHanded(const QStringList& files);

 private:
  void OnConnection();

  QString lock_path_;
  QString server_path_;
  QString own_executable_;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer* server_ = nullptr;
};

}  // namespace app
