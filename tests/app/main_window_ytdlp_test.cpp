// The analysis dialog of the main window hands unknown pages to yt-dlp only
// when the program is installed.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "app/main_window.h"
#include "download/download_thread.h"
#include "download/windows/download_dialog.h"
#include "download/ytdlp.h"
#include "support/modal.h"
#include "support/program_folder.h"
#include "support/recorded_messages.h"
#include "ui/vex_button.h"

namespace {

namespace fs = std::filesystem;

// Sets the yt-dlp the window will find before the window exists.
struct YtDlpStandIn {
  // The program path is shared by the whole process, so it is tied to a scope: the destructor
  // replaces it, and one case's script does not reach the next.
  explicit YtDlpStandIn(const std::string& program) { download::SetYtDlpProgram(program); }
  ~YtDlpStandIn() { download::SetYtDlpProgram(""); }
};

// The script ignores its arguments and prints one JSON object with a single format, which is where
// the one quality expected of the installed case comes from.
std::string WriteStandIn(const testsupport::TempDir& dir) {
  const std::string script = dir.file("yt-dlp");
  std::ofstream(script)
      << "#!/bin/sh\necho '{\"title\":\"Stand-in\",\"formats\":[{\"format_id\":\"hls\",\"ext\":\"mp4\","
         "\"width\":640,\"height\":360,\"protocol\":\"m3u8_native\",\"url\":\"http://127.0.0.1:9/"
         "x.m3u8\"}]}'\n";
  // A newly written file is not executable; owner_all adds the execute right needed to start it.
  fs::permissions(script, fs::perms::owner_all);
  return script;
}

// The dialog's answer to one loopback page address.
struct Outcome {
  // A combo box cannot count -1 entries, so this value left in place shows that the dialog's
  // callback did not run.
  int qualities = -1;
  std::vector<std::string> messages;
};

// The order of the locals matters: folder, program and message recorder are ready before the
// window is built, and they outlive it.
Outcome Analyse(const std::string& program) {
  testsupport::ProgramFolderScope dir(testsupport::ProgramFolderScope::kData |
                                      testsupport::ProgramFolderScope::kCatalogue);
  YtDlpStandIn stand_in(program);
  testsupport::RecordedMessages messages;
  app::TOrvane w;
  EXPECT_EQ(w.Initialise(), "");
  messages.tips.SetMainWindow(&w);
  w.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
  download::TForm_download* dialog = w.download_dialog;
  Outcome out;
  // Armed before the click that opens the dialog. The reject at its end closes the dialog, which
  // lets that click return.
  testsupport::WhenShown(dialog, [&] {
    dialog->Edit1->setText("http://127.0.0.1:9/watch?v=1");
    dialog->VexButton1Click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->Analysing(); }, 20000));
    // Read before the dialog is closed, and after the analysis has ended, since the list is filled
    // by its result.
    out.qualities = dialog->ComboBox1->count();
    dialog->reject();
  });
  testsupport::SystemClick(w.DOWNLOAD_VIDEO);
  out.messages = messages.texts;
  download::TDownloadThread::StopAll();
  return out;
}

}  // namespace

// The same page is analysed twice. The path of the missing case is never written, so the page is
// refused with a message and no quality is listed.
TEST(MainWindowYtDlp, UnknownPagesGoToYtDlpOnlyWhenItIsInstalled) {
  testsupport::TempDir bin;
  struct Case {
    const char* what;
    std::string program;
    int qualities;
    std::vector<std::string> messages;
  } cases[] = {
      {"installed", WriteStandIn(bin), 1, {}},
      {"missing", bin.file("not-installed"), 0, {"Invalid URL!"}},
  };
  for (const Case& c : cases) {
    const Outcome out = Analyse(c.program);
    EXPECT_EQ(out.qualities, c.qualities) << c.what;
    EXPECT_EQ(out.messages, c.messages) << c.what;
  }
}
