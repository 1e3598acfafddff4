/*
 * Encodes pictures in memory and writes them, or raw bytes, below one root folder. png() passes
 * its data on to bytes(), which counts a file only once it is committed, and a failed file is
 * noted in a list while the caller carries on.
 */
#include "output_folder.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace skin {

OutputFolder::OutputFolder(QString root) : root_(std::move(root)) {}

QString OutputFolder::prepare(const QString& relative) {
  const QString path = QDir(root_).filePath(relative);
  QDir().mkpath(QFileInfo(path).absolutePath());
  return path;
}

void OutputFolder::png(const QString& relative, const QImage& img) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  if (!img.save(&buffer, "PNG")) {
    fail(relative + ": PNG encoding failed");
    return;
  }
  bytes(relative, data);
}

void OutputFolder::bytes(const QString& relative, const QByteArray& data) {
  // QSaveFile writes to a temporary file beside the target and renames it on commit.
  QSaveFile file(prepare(relative));
  // The chain stops at the first failing step, so a short write never reaches commit() and an
  // existing target stays as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
    fail(relative + ": " + file.errorString());
    return;
  }
  ++written_;
}

void OutputFolder::fail(const QString& what) { failures_.append(what); }

}  // namespace skin
