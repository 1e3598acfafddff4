/*
 * Loads one subtitle file into a temporary task item and prints the events found as JSON lines.
 * Loading first makes sure a Qt GUI application exists, then hands the file to the conversion
 * reader.
 */
#include "cli/subtitles_command.h"

#include <QGuiApplication>

#include "cli/json_writer.h"
#include "conversion/subtitle_preparation.h"
#include "conversion/subtitle_reader.h"

namespace cli {
namespace {

void EnsureGuiApplication() {
  if (QCoreApplication::instance()) return;
  // Must be set before the application is constructed. A platform the user has chosen wins;
  // otherwise "offscreen" lets this run without a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // QGuiApplication keeps references to argc and argv, so they must live as long as it does, hence
  // the statics.
  static int argc = 1;
  static char name[] = "quintara-cli";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
}

}  // namespace

bool LoadCommandLineSubtitle(const std::string& file, tasks::TDVDItem& item) {
  EnsureGuiApplication();
  return conversion::LoadSubtitleFile(file, item);
}

int RunSubtitles(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1 || args[0].rfind("--", 0) == 0) {
    err << "usage: quintara-cli subtitles FILE\n";
    return 2;
  }
  tasks::TDVDItem item;
  if (!LoadCommandLineSubtitle(args[0], item)) {
    err << conversion::kSubtitleLoadFailed << "\n";
    return 1;
  }
  for (const tasks::TMySub& e : item.SubtitleEvents) {
    out << JsonLine()
               .Int("start", e.StartTime)
               .Int("end", e.EndTime)
               .Text("style", e.StyleName)
               .Text("font", e.Font.families().value(0).toStdString())
               .Int("size", e.Font.pixelSize())
               .Text("colour", e.FontColor.name().toStdString())
               .Text("text", e.Text)
               .str()
        << "\n";
  }
  out.flush();
  return 0;
}

}  // namespace cli
