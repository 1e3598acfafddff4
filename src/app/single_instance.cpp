#include "app/single_instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <memory>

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

bool SingleInstance::NotifyRunning(const QString& executable, const QStringList& files) const {
  QLocalSocket socket;
  socket.connectToServer(server_path_);
  if (!socket.waitForConnected(1000)) return false;
  QByteArray message = Canonical(executable).toUtf8() + '\n';
  for (const QString& f : files) {
    // A line per path: a name with a line break cannot be handed over.
    if (f.contains('\n') || f.contains('\r')) continue;
    message += QFileInfo(f).absoluteFilePath().toUtf8() + '\n';
  }
  socket.write(message);
  bool sent = socket.waitForBytesWritten(2000);
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(1000);
  return sent;
}

void SingleInstance::OnConnection() {
  // The whole message is read when the later launch hangs up; whatever a
  // peer of this user sends beyond a sane size is not a launch.
  constexpr qint64 kLargestMessage = 1 << 20;
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, this, [socket, buffer] {
      *buffer += socket->readAll();
      if (buffer->size() > kLargestMessage) {
        buffer->clear();
        socket->abort();
      }
    });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer] {
      *buffer += socket->readAll();
      socket->deleteLater();
      QStringList lines = QString::fromUtf8(*buffer).split('\n', Qt::SkipEmptyParts);
      if (lines.isEmpty() || lines.takeFirst().trimmed() != Canonical(own_executable_)) return;
      emit RaiseRequested();
      if (!lines.isEmpty()) emit FilesHanded(lines);
    });
  }
}

}  // namespace app
