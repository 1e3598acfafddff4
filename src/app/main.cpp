#include <QApplication>
#include <clocale>

#include "app/startup.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // Qt takes the user's locale for the C library too; numbers read and
  // written by FFmpeg and the INI files keep their decimal point.
  std::setlocale(LC_NUMERIC, "C");
  return app::RunApplication(application);
}
