// Writes generated files below the program folder. Every file is written
// under a temporary name and renamed into place, so an interrupted build
// never leaves a half-written picture under its real name.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace skin {

class OutputFolder {
 public:
  explicit OutputFolder(QString root);

  // Encodes img as PNG at root/relative (sub-folders are created).
  void png(const QString& relative, const QImage& img);
  // Writes data as it is.
  void bytes(const QString& relative, const QByteArray& data);
  // The absolute path of relative, with its folder created.
  QString prepare(const QString& relative);
  // Records a failure reported by a writer outside this class.
  void fail(const QString& what);

  int written() const { return written_; }
  const QStringList& failures() const { return failures_; }

 private:
  QString root_;
  int written_ = 0;
  QStringList failures_;
};

}  // namespace skin
