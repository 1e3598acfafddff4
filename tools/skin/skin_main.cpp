// skin_gen: draws the program's pictures and sounds at build time.
//
// Usage: skin_gen <program folder>. Writes, below that folder:
//   Skin/main_back.png            main window background, 1000 x 650
//   Skin/<button>_{n,h,p}.png     normal, hover and pressed pictures of the title bar,
//                                 tool bar, profile, output folder, merge and run buttons,
//                                 plus _d.png (disabled) for the tool bar, run and settings
//   Skin/tips_back.png, tips_{ok,cancel,close}_*.png   the message dialog
//   Skin/wait_back.png            the wait dialog
//   Skin/list_*.png, check_*.png, play_*.png, Image_*.png, task_progress.png,
//   Skin/Progress_image.png, Skin/LOGO_IMAGE.png       the task list row pictures
//   Icons/<NAME>.png              profile menu icons, 80 x 100 with alpha
//   Format/<NAME>.png             large profile pictures, 200 x 230 with alpha
//   App_date.dat                  the splash picture (a PNG with alpha)
//   quintara.png                  the desktop menu's icon, 256 x 256
//   Load.gif                      the wait animation (48 x 48, 12 frames, looping)
//   Complete.wav                  the completion chime (0.6 s, 44.1 kHz, 16-bit stereo)
// Every file is written under a temporary name and renamed into place.
#include <QFontDatabase>
#include <QGuiApplication>
#include <cstdio>

#include "button_art.h"
#include "chime_wav.h"
#include "control_art.h"
#include "dialog_art.h"
#include "output_folder.h"
#include "profile_art.h"
#include "row_art.h"
#include "spinner_gif.h"
#include "window_art.h"

int main(int argc, char** argv) {
  // Fonts and painting need a GUI application, but never a display.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: skin_gen <program folder>\n");
    return 2;
  }
  if (!QFontDatabase::families().contains(QStringLiteral("Liberation Sans")))
    QFontDatabase::addApplicationFont(
        QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"));

  skin::OutputFolder out(QString::fromLocal8Bit(argv[1]));
  skin::writeWindowArt(out);
  skin::writeButtons(out);
  skin::writeDialogArt(out);
  skin::writeControlArt(out);
  skin::writeProfilePictures(out);
  skin::writeRowArt(out);
  skin::writeSpinnerGif(out, skin::waitCardColour());
  skin::writeChime(out);

  for (const QString& f : out.failures()) std::fprintf(stderr, "skin_gen: %s\n", qPrintable(f));
  std::printf("skin_gen: %d files written\n", out.written());
  return out.failures().isEmpty() ? 0 : 1;
}
