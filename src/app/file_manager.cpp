/*
 * Hands files, folders and links to the desktop, first over the session bus and otherwise through
 * Qt's default handlers.
 */
#include "app/file_manager.h"

#include <QDBusInterface>
#include <QDBusReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace app {

void ShowFileInFolder(const QString& file) {
  QDBusInterface fm("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                    "org.freedesktop.FileManager1", QDBusConnection::sessionBus());
  if (fm.isValid()) {
    QDBusMessage reply = fm.call("ShowItems", QStringList{QUrl::fromLocalFile(file).toString()}, QString());
    // An error reply, for instance from a service without ShowItems, falls through to opening the
    // folder.
    if (reply.type() == QDBusMessage::ReplyMessage) return;
  }
  OpenWithDesktop(QFileInfo(file).absolutePath());
}

void OpenWithDesktop(const QString& folder_or_url) {
  QUrl url = QUrl::fromUserInput(folder_or_url);
  // An absolute path is taken as a local file, so a # or % in a folder name is not read as URL
  // syntax.
  if (QFileInfo(folder_or_url).isAbsolute()) url = QUrl::fromLocalFile(folder_or_url);
  QDesktopServices::openUrl(url);
}

}  // namespace app
