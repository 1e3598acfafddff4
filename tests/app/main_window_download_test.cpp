// The download button and the downloads at exit, through the main window.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <filesystem>

#include "app/main_window.h"
#include "download/download_thread.h"
#include "download/windows/download_dialog.h"
#include "support/loopback_server.h"
#include "support/modal.h"
#include "support/program_folder.h"
#include "support/recorded_messages.h"
#include "tasks/task_removal.h"
#include "tasks/windows/task_list_view.h"
#include "ui/vex_button.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ClickToClose;
using testsupport::SystemClick;
using testsupport::WhenShown;

// Drives the download button and its dialog against a local HTTP server, then closes the window in
// mid-transfer. SetUp gives the dialog an analyser that offers one quality on that server, whose
// handler sends four bytes and then blocks, so a transfer stays open as long as a test needs it.
// TearDown frees the handler and stops the download threads. Messages are recorded instead of
// shown, and the recorder says yes to the downloads-at-exit question alone.
class MainWindowDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(w_.Initialise(), "");
    messages_.tips.SetMainWindow(&w_);
    w_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w_));
    // A stand-in for yt-dlp: one quality on a server that sends a little
    // and then holds the line.
    w_.download_dialog->SetFallbackAnalyser([this](const std::string&, const std::atomic<bool>&) {
      download::PageAnalysis a;
      a.Ok = true;
      a.Title = "Held";
      a.Qualities.push_back({"mp4, 320x240", server_.Url("/held.mp4"), "", 0});
      return a;
    });
    server_.Handle("/held.mp4", [this](const httplib::Request&, httplib::Response& res) {
      // The response promises 1 << 20 bytes (1048576) but delivers 4, so the client keeps waiting
      // for the rest. The second call, at offset 4, loops until release_ is set, and returning
      // false then aborts the response.
      res.set_content_provider(1 << 20, "video/mp4", [this](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset == 0) return sink.write("part", 4);
        while (!release_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return false;
      });
    });
  }
  void TearDown() override {
    // Set before the threads are stopped, because the handler leaves its loop by this flag alone.
    release_ = true;
    download::TDownloadThread::StopAll();
  }

  // Declared first, so the folder is in place before the window is constructed and outlives it.
  testsupport::ProgramFolderScope dir_{testsupport::ProgramFolderScope::kData |
                                       testsupport::ProgramFolderScope::kCatalogue};
  // Closing with a download running is confirmed.
  testsupport::RecordedMessages messages_{
      [](const std::string& text) { return text == tasks::kDownloadsExitQuestion; }};
  // Atomic because the handler polls it while the test sets it. It stands before server_ so that
  // it is destroyed after the server whose handler reads it.
  std::atomic<bool> release_{false};
  testsupport::LoopbackServer server_;
  app::TOrvane w_;
};

TEST_F(MainWindowDownload, TheButtonOpensTheOneDialogCentredAndItKeepsItsState) {
  ASSERT_TRUE(w_.DOWNLOAD_VIDEO->isVisible());
  download::TForm_download* dialog = w_.download_dialog;
  bool shown = false;
  WhenShown(dialog, [&] {
    shown = true;
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->geometry().center().x(), w_.geometry().center().x());
    dialog->Edit1->setText("https://example.test/not-a-site");
    ClickToClose(*dialog, dialog->yyysys_max);
  });
  SystemClick(w_.DOWNLOAD_VIDEO);
  // A dialog that has not opened yet is also not visible, so shown is needed to tell "closed
  // again" from "never opened".
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown && !dialog->isVisible(); }, 5000));
  WhenShown(dialog, [&] {
    EXPECT_EQ(dialog->Address(), "https://example.test/not-a-site") << "the address stays between openings";
    ClickToClose(*dialog, dialog->yyysys_max);
  });
  SystemClick(w_.DOWNLOAD_VIDEO);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 5000));
}

TEST_F(MainWindowDownload, ADownloadStartedInTheDialogIsARowAndEndsCleanlyAtExit) {
  download::TForm_download* dialog = w_.download_dialog;
  WhenShown(dialog, [&] {
    dialog->Edit1->setText(QString::fromStdString(server_.Url("/page")));
    dialog->VexButton1Click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->Analysing(); }, 10000));
    EXPECT_EQ(dialog->ComboBox1->count(), 1);
    dialog->VexButton2Click();  // closes the dialog once the row is there
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->Starting(); }, 10000));
    // Closes a dialog that stayed open after a failed start, so its modal state cannot hold up the
    // rest of the test.
    if (dialog->isVisible()) dialog->reject();
  });
  SystemClick(w_.DOWNLOAD_VIDEO);
  ASSERT_TRUE(messages_.texts.empty()) << messages_.texts.front();
  ASSERT_EQ(w_.TaskList().count(), 1);
  EXPECT_TRUE(w_.Clear_button->isEnabled());
  EXPECT_TRUE(w_.LOGO_IMAGE->isHidden());
  tasks::TDVDItem& row = w_.TaskList()[0];
  EXPECT_TRUE(row.Downloading);
  // A .part file on disk shows that the transfer has reached the folder, so the close below meets
  // a download in progress.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (const auto& e : fs::directory_iterator(dir_.file("Download_Video")))
          if (e.path().filename().string().find(".part") != std::string::npos) return true;
        return false;
      },
      10000))
      << "the transfer has begun";

  // The server is still holding the line, so the download cannot end by itself: closing has to end
  // it. The checks follow without a wait, so the failed status and the emptied folder must be
  // there when close() returns.
  w_.close();
  EXPECT_EQ(messages_.texts, std::vector<std::string>{tasks::kDownloadsExitQuestion});
  EXPECT_EQ(row.DownloadStatus, download::kDownloadFailed);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir_.file("Download_Video")))
    left.push_back(e.path().filename().string());
  EXPECT_TRUE(left.empty()) << left.front();
}

}  // namespace
