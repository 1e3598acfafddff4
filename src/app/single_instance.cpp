/*
 * Lets one process hold a lock and listen on a local socket while later launches send it a line of
 * text. Both sides derive the same two paths from the name and folder. Acquire decides which side
 * a process is on, and NotifyRunning is for the one that failed to get the lock. The listener
 * compares the received path with its own before it emits RaiseRequested.
 */
#include "app/single_instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace app {
namespace {
// Resolves links so that a launch through a symbolic link still matches. The canonical path is
// empty for a file that does not exist, hence the absolute one.
QString Canonical(const QString& path) {
  QString c = QFileInfo(path).canonicalFilePath();
  return c.isEmpty() ? QFileInfo(path).absoluteFilePath() : c;
}
}  // namespace

SingleInstance::SingleInstance(const QString& name, const QString& folder) {
  QString dir = folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) : folder;
  if (dir.isEmpty()) dir = QDir::tempPath();
  lock_path_ = dir + "/" + name + ".lock";
  server_path_ = dir + "/" + name + ".socket";
  own_executable_ = QCoreApplication::applicationFilePath();
}

SingleInstance::~SingleInstance() {
  if (server_) server_->close();
}

bool SingleInstance::Acquire() {
  lock_ = std::make_unique<QLockFile>(lock_path_);
  // Never stale by age: a lock is free only when its owner process is gone.
  lock_->setStaleLockTime(0);
  if (!lock_->tryLock(0)) {
    lock_.reset();
    return false;
  }
  // A crash can leave the socket file behind, and listen() would then fail. Removing it must wait
  // for the lock, or a running instance would lose its socket.
  QLocalServer::removeServer(server_path_);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::OnConnection);
  server_->listen(server_path_);
  return true;
}

bool SingleInstance::NotifyRunning(const QString& executable) const {
  QLocalSocket socket;
  socket.connectToServer(server_path_);
  if (!socket.waitForConnected(1000)) return false;
  socket.write(Canonical(executable).toUtf8() + '\n');
  bool sent = socket.waitForBytesWritten(1000);
  socket.disconnectFromServer();
  return sent;
}

void SingleInstance::OnConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      // The text may arrive in pieces; the newline added by NotifyRunning marks it complete, and
      // until then the next readyRead is awaited.
      if (!socket->canReadLine()) return;
      QString path = QString::fromUtf8(socket->readLine(4096)).trimmed();
      if (path == Canonical(own_executable_)) emit RaiseRequested();
      socket->disconnectFromServer();
    });
  }
}

}  // namespace app
