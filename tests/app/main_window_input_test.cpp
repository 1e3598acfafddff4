// The main window from the keyboard and with dropped files, as a desktop
// user works it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/main_window.h"
#include "profiles/windows/profile_menu.h"
#include "support/fixtures.h"
#include "support/modal.h"
#include "support/program_folder.h"
#include "support/recorded_messages.h"
#include "tasks/add_sources.h"
#include "tasks/windows/info_dialog.h"
#include "tasks/windows/task_list_view.h"
#include "ui/message_dialog.h"
#include "ui/skin.h"
#include "ui/vex_button.h"

namespace fs = std::filesystem;

namespace {

using testsupport::SystemKey;

// Works the main window through synthetic drops, key presses and the add chooser, and checks the
// task list and the recorded messages afterwards. SetUp shows the window and puts the focus in
// Edit3, from where several tests send their keys. Where a key or call opens a modal dialog, the
// test first arms a callback or a polling timer, since the dialog has to be answered while it is
// open. Sources() and the recorded texts are what most checks compare against.
class MainWindowInput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(w_.Initialise(), "");
    w_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w_));
    w_.activateWindow();
    w_.Edit3->setFocus();
  }
  void Drop(const std::vector<std::string>& paths) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const std::string& p : paths) urls << QUrl::fromLocalFile(QString::fromStdString(p));
    mime.setUrls(urls);
    QPoint at(300, 300);
    // The event holds a pointer to mime, not a copy. That is fine here because sendEvent delivers
    // before it returns, while mime is still on the stack.
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w_, &enter);
    // Qt drops only on a widget that accepted the drag on entry. Events sent by hand skip that
    // rule, so the helper checks it itself.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w_, &drop);
  }
  // Returns the paths in list order, so a comparison checks the order of the rows as well as their
  // presence.
  std::vector<std::string> Sources() {
    std::vector<std::string> out;
    for (int i = 0; i < w_.TaskList().count(); ++i) out.push_back(w_.TaskList()[i].SourcePath);
    return out;
  }

  testsupport::ProgramFolderScope dir_{testsupport::ProgramFolderScope::kData |
                                       testsupport::ProgramFolderScope::kCatalogue};
  testsupport::RecordedMessages recorded_;
  std::vector<std::string>& messages_ = recorded_.texts;
  app::TOrvane w_;
};

TEST_F(MainWindowInput, ADroppedFolderAddsItsMediaFilesInNameOrder) {
  testsupport::TempDir drop;
  fs::create_directories(drop.path() / "Holiday" / "day 2");
  fs::copy_file(testsupport::Fixture("wide.mkv"), drop.path() / "Holiday" / "day 2" / "beach.mkv");
  fs::copy_file(testsupport::Fixture("av.mp4"), drop.path() / "Holiday" / "arrival.mp4");
  fs::copy_file(testsupport::Fixture("random.avi"), drop.path() / "Holiday" / "broken.avi");
  fs::copy_file(testsupport::Fixture("audio.mp3"), drop.path() / "Holiday" / "day 1.mp3");
  std::ofstream(drop.path() / "Holiday" / "list.txt") << "not media";
  // The folder comes before the loose file, and the rows must keep that order. Inside the folder,
  // files and subfolders sort together by name: "arrival.mp4", "day 1.mp3", then "day 2" with its
  // beach.mkv. The text file is passed over without a word, while broken.avi has a media extension
  // but random content and is reported.
  Drop({(drop.path() / "Holiday").string(), testsupport::Fixture("audio.wav")});
  EXPECT_EQ(Sources(), (std::vector<std::string>{(drop.path() / "Holiday" / "arrival.mp4").string(),
                                                 (drop.path() / "Holiday" / "day 1.mp3").string(),
                                                 (drop.path() / "Holiday" / "day 2" / "beach.mkv").string(),
                                                 testsupport::Fixture("audio.wav")}));
  // The broken file is left out and named, as the add command does.
  EXPECT_EQ(messages_,
            (std::vector<std::string>{"1 file could not be added: broken.avi (not a media file)."}));
  EXPECT_FALSE(w_.LOGO_IMAGE->isVisible());
  EXPECT_TRUE(w_.run_button->isEnabled());
}

TEST_F(MainWindowInput, DeleteRemovesTheSelectedRowAndEnterShowsItsInformation) {
  w_.AddFiles(
      {testsupport::Fixture("av.mp4"), testsupport::Fixture("wide.mkv"), testsupport::Fixture("audio.mp3")});
  ASSERT_EQ(w_.TaskList().count(), 3);
  w_.TaskList().CurrentTask = 1;
  // The key goes to the edit box, yet the row at CurrentTask must go: of rows 0, 1 and 2 the
  // middle one, wide.mkv, disappears.
  SystemKey(w_.Edit3, Qt::Key_Delete);
  EXPECT_EQ(Sources(),
            (std::vector<std::string>{testsupport::Fixture("av.mp4"), testsupport::Fixture("audio.mp3")}));
  EXPECT_TRUE(w_.Edit3->text().isEmpty());

  // The close button's rules: nothing goes while a run is active.
  w_.PaintBox1->SetRunActive([] { return true; });
  SystemKey(w_.Edit3, Qt::Key_Delete);
  EXPECT_EQ(w_.TaskList().count(), 2);
  w_.PaintBox1->SetRunActive([] { return false; });

  w_.TaskList().CurrentTask = 0;
  bool shown = false;
  // Armed before the key is sent, so the callback is ready when the information dialog appears.
  testsupport::WhenShown(w_.info, [&] {
    shown = true;
    testsupport::ClickToClose(*w_.info, w_.info->VexButton2);
  });
  SystemKey(w_.Edit3, Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown && !w_.info->isVisible(); }, 5000));
}

TEST_F(MainWindowInput, CtrlOOpensTheAddChooserOnAllSupportedFiles) {
  QString filter;
  QTimer poll;
  // The chooser runs its own event loop, in which this timer still fires. Each tick looks for an
  // active modal file dialog, reads its filter and rejects it; without that the key press below
  // would not return.
  QObject::connect(&poll, &QTimer::timeout, &w_, [&] {
    if (auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      filter = chooser->selectedNameFilter();
      chooser->reject();
    }
  });
  poll.start(10);
  // Sent to the window handle rather than to a widget, so the key passes through Qt's shortcut
  // handling as a real one does.
  QTest::keyClick(w_.windowHandle(), Qt::Key_O, Qt::ControlModifier);
  EXPECT_TRUE(filter.startsWith("All Supported Files")) << filter.toStdString();
}

// The add chooser lists its filters as the program names them and opens in
// the home folder, later where the last file was chosen.
TEST_F(MainWindowInput, TheAddChooserShowsItsFiltersAndOpensInTheLastFolder) {
  testsupport::TempDir home;
  QByteArray old_home = qgetenv("HOME");
  // Points the home folder at an empty temporary one, so the expected starting folder is known
  // whoever runs the test. The old value is put back at the end.
  qputenv("HOME", QByteArray::fromStdString(home.path().string()));
  QStringList shown;
  QString folder;
  QString pick;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &w_, [&] {
    auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!chooser) return;
    folder = chooser->directory().absolutePath();
    // This is the object name of the filter box inside Qt's own file dialog. Reading its items
    // gives the text a user sees, not the strings the program passed in.
    if (auto* types = chooser->findChild<QComboBox*>("fileTypeCombo")) {
      shown.clear();
      for (int i = 0; i < types->count(); ++i) shown << types->itemText(i);
    }
    // One timer serves all three openings below: an empty pick cancels the chooser, anything else
    // is selected and accepted.
    if (pick.isEmpty()) {
      chooser->reject();
    } else {
      chooser->selectFile(pick);
      // accept() is protected in QFileDialog, so it is called by name through the meta-object
      // system.
      QMetaObject::invokeMethod(chooser, "accept");
    }
  });
  poll.start(10);
  w_.AddSourcesWithFilter(tasks::AddFilter::Videos);
  EXPECT_EQ(folder, QDir(QString::fromStdString(home.path().string())).absolutePath());
  ASSERT_EQ(shown.size(), 13);
  EXPECT_EQ(shown[0], "AVI *.avi;*.avm;*.avs");
  EXPECT_EQ(shown[4], "MicroSoft TV *.dvr-ms");
  EXPECT_EQ(shown[12], "All Files *.*");
  // Qt shows runs of blanks as one.
  EXPECT_TRUE(shown[9].startsWith("All Supported Audio Files *.MP3;*.AAC;")) << shown[9].toStdString();

  pick = QString::fromStdString(testsupport::Fixture("av.mp4"));
  w_.AddSourcesWithFilter(tasks::AddFilter::AllSupported);
  EXPECT_EQ(w_.TaskList().count(), 1);
  // Cancels the third opening, which serves just to read the folder: it must now be that of the
  // file chosen in the second.
  pick.clear();
  w_.AddSourcesWithFilter(tasks::AddFilter::AllSupported);
  EXPECT_EQ(folder, QFileInfo(QString::fromStdString(testsupport::Fixture("av.mp4"))).absolutePath());
  qputenv("HOME", old_home);
}

// Files that cannot be added are named once, after the add, with why.
TEST_F(MainWindowInput, FilesThatCannotBeAddedAreNamedOnce) {
  std::vector<std::string>& shown = messages_;
  testsupport::TempDir dir;
  const std::string fake = (dir.path() / "fake.mp4").string();
  std::ofstream(fake) << "this is no video";
  // Two of the four files are refused, one at index 1 and one at index 2. fake.mp4 has a fitting
  // extension but holds text, so the content decides. Both refusals must share one message, in the
  // order of the add.
  w_.AddFiles({testsupport::Fixture("av.mp4"), fake, testsupport::Fixture("random.avi"),
               testsupport::Fixture("audio.mp3")});
  EXPECT_EQ(w_.TaskList().count(), 2);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0],
            "2 files could not be added: fake.mp4 (not a media file), random.avi (not a media file).");
  // An add that takes every file says nothing.
  shown.clear();
  w_.AddFiles({testsupport::Fixture("av.flv")});
  EXPECT_TRUE(shown.empty());
  // Calls the notice builder directly to pin the singular wording and the cut from the full path
  // to the bare file name.
  EXPECT_EQ(tasks::RefusedNotice({{"/a/b/x.mkv", "something odd"}}),
            "1 file could not be added: x.mkv (something odd).");
}

TEST_F(MainWindowInput, TabVisitsTheButtonsWithAFocusMarkAndSpacePressesThem) {
  std::set<QWidget*> visited;
  // Sixty presses are a generous upper bound for one trip round the window. Coming past a widget
  // twice does no harm, as visited is a set. Edit3 takes the key when nothing has the focus.
  for (int i = 0; i < 60; ++i) {
    SystemKey(QApplication::focusWidget() ? QApplication::focusWidget() : w_.Edit3, Qt::Key_Tab);
    visited.insert(QApplication::focusWidget());
  }
  for (ui::TVexButton* b : w_.findChildren<ui::TVexButton*>()) {
    // findChildren also returns buttons of child dialogs, which are windows of their own. Those,
    // and hidden or disabled buttons, are not stops for Tab in this window.
    if (b->window() != &w_ || !b->isVisibleTo(&w_) || !b->isEnabled()) continue;
    EXPECT_TRUE(visited.count(b)) << b->objectName().toStdString() << " is not reached by Tab";
  }

  ui::TVexButton* format = w_.FORMAT_BUTTON;
  QImage plain = format->grab().toImage();
  // Takes the focus as Tab would give it. The picture grabbed before must then differ from the one
  // grabbed after, which is how the focus mark is detected.
  format->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(format->hasFocus());
  EXPECT_NE(format->grab().toImage(), plain) << "no focus mark";
  QSignalSpy clicked(format, &QAbstractButton::clicked);
  SystemKey(format, Qt::Key_Space);
  EXPECT_EQ(clicked.count(), 1);
  EXPECT_TRUE(w_.PRO_MENU->IsOpen());
}

}  // namespace
