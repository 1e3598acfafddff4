#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>

namespace {

// The offscreen platform's own screen is 800 x 600, lower than the main
// window, which would then shorten its list; the tests' desktop is larger.
// Returns the configuration file, read while the application starts.
QString UseLargerOffscreenScreen() {
  if (qgetenv("QT_QPA_PLATFORM") != "offscreen") return QString();
  QString path =
      QDir::tempPath() + QString("/quintara-screen-%1.json").arg(QCoreApplication::applicationPid());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return QString();
  f.write(R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1280, "height": 1024,)"
          R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
  f.close();
  qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).toLocal8Bit());
  return path;
}

}  // namespace

// Window tests run in process on the offscreen platform unless told otherwise.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QString screen = UseLargerOffscreenScreen();
  QApplication app(argc, argv);
  if (!screen.isEmpty()) QFile::remove(screen);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
