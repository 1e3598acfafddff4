// icon_sizes SOURCE OUTPUT SIZE...: writes SOURCE scaled to each SIZE (a
// square of that many pixels) as OUTPUT/<SIZE>x<SIZE>/apps/quintara.png,
// the layout of an icon theme's folder. Smooth scaling, alpha kept.
#include <QDir>
#include <QImage>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: icon_sizes SOURCE OUTPUT SIZE...\n");
    return 2;
  }
  const QImage source(QString::fromLocal8Bit(argv[1]));
  if (source.isNull()) {
    std::fprintf(stderr, "icon_sizes: cannot read %s\n", argv[1]);
    return 1;
  }
  for (int i = 3; i < argc; ++i) {
    const int size = QString::fromLocal8Bit(argv[i]).toInt();
    if (size <= 0) {
      std::fprintf(stderr, "icon_sizes: bad size %s\n", argv[i]);
      return 2;
    }
    const QString folder = QString("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(size);
    QImage icon = source.size() == QSize(size, size)
                      ? source
                      : source.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!QDir().mkpath(folder) || !icon.save(folder + "/quintara.png", "PNG")) {
      std::fprintf(stderr, "icon_sizes: cannot write %s\n", qPrintable(folder));
      return 1;
    }
  }
  return 0;
}
