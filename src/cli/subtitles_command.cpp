#include "cli/subtitles_command.h"

#include <stdlib.h>

#include <QGuiApplication>
#include <filesystem>

#include "cli/json_writer.h"
#include "conversion/subtitle_preparation.h"
#include "conversion/subtitle_reader.h"

namespace cli {
namespace {

// Qt's platform asks for a runtime folder and complains on stderr when
// XDG_RUNTIME_DIR is unset (cron, ssh): such a run gets a private one of
// its own, removed at exit.
class PrivateRuntimeFolder {
 public:
  PrivateRuntimeFolder() {
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quintara-runtime-XXXXXX";
    if (!mkdtemp(pattern.data())) return;  // mode 0700, as a runtime folder must be
    folder_ = pattern;
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(folder_));
  }
  ~PrivateRuntimeFolder() {
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
  }
  PrivateRuntimeFolder(const PrivateRuntimeFolder&) = delete;
  PrivateRuntimeFolder& operator=(const PrivateRuntimeFolder&) = delete;

 private:
  std::string folder_;
};

void EnsureGuiApplication() {
  if (QCoreApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static PrivateRuntimeFolder runtime;  // made before the application, gone after it
  static int argc = 1;
  static char name[] = "quintara-cli";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
}

}  // namespace

bool LoadCommandLineSubtitle(const std::string& file, tasks::TDVDItem& item, std::string* reason) {
  EnsureGuiApplication();
  return conversion::LoadSubtitleFile(file, item, reason);
}

std::string SubtitleLoadFailedText(const std::string& file, const std::string& reason) {
  return std::string(conversion::kSubtitleLoadFailed) + " " + file + ": " + reason;
}

int RunSubtitles(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1 || args[0].rfind("--", 0) == 0) {
    err << "usage: quintara-cli subtitles FILE\n";
    return 2;
  }
  // Listing the events draws nothing: no GUI application (and no runtime
  // folder) is needed.
  tasks::TDVDItem item;
  std::string reason;
  if (!conversion::LoadSubtitleFile(args[0], item, &reason)) {
    err << SubtitleLoadFailedText(args[0], reason) << "\n";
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
