/*
 * Exercises the options dialog against a settings store kept in a temporary folder. Each test
 * builds a dialog from a store and a processor count, works its controls or calls its button
 * handlers directly, then compares what the dialog shows with what the store holds. A change
 * reaches the store at once, so Cancel has to write the earlier values back, while OK leaves them
 * as changed. The last test uses a second store, for an installed copy, to compare the folder page
 * of both kinds of setup.
 */
#include "maintenance/windows/options_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <filesystem>

#include "support/fixtures.h"
#include "ui/style_sheet.h"
#include "ui/vex_button.h"
#include "ui/vex_button_trun.h"

using maintenance::TForm_option;

namespace {

// The order of the members matters: folder is read from dir, and store is opened on folder. Google
// Test builds a new fixture for each test, so a value stored by one test is not seen by the next.
struct OptionsFixture : testing::Test {
  testsupport::TempDir dir;
  std::string folder = dir.path().string() + "/";
  settings::SettingsStore store{folder};
};

// The core list has one entry per processor, starting at "1", and the last entry is chosen by
// default. With 8 processors that gives 8 entries and the zero-based index 7; with one processor,
// the single entry at index 0.
TEST_F(OptionsFixture, DefaultsOnOneAndOnManyProcessors) {
  struct Case {
    int processors;
    int cores;
    int index;
  } cases[] = {{1, 1, 0}, {8, 8, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.processors);
    TForm_option d(store, c.processors);
    EXPECT_EQ(d.size(), QSize(500, 411));
    EXPECT_EQ(d.ComboBox4->count(), c.cores);
    EXPECT_EQ(d.ComboBox4->itemText(0), "1");
    EXPECT_EQ(d.CpuCoreIndex(), c.index);
    EXPECT_EQ(d.CoreCount(), c.processors);
    EXPECT_EQ(d.BatchCount(), 0);
    EXPECT_EQ(d.ComboBox2->currentText(), "Auto");
    EXPECT_EQ(d.Priority(), 3);
    EXPECT_TRUE(d.Sound());
    EXPECT_EQ(d.SoundFile().toStdString(), folder + "Complete.wav");
    EXPECT_EQ(d.AfterConversion(), 2);
    // Index 4 is also what an out-of-range stored value falls back to in the next test.
    EXPECT_EQ(d.DownloadLimitIndex(), 4);
    EXPECT_TRUE(d.UpdateCheck());
    EXPECT_EQ(d.UpdateInterval(), 1);
    EXPECT_TRUE(d.DVDloadtip_check->isChecked());
    EXPECT_TRUE(d.gpu_check->isChecked());
    EXPECT_TRUE(d.normal_mode->isChecked());
    EXPECT_EQ(d.Page(), 0);
    EXPECT_TRUE(d.page_buttons[0]->isChecked());
  }
  // Showing the stored values writes nothing.
  EXPECT_FALSE(std::filesystem::exists(folder + "Se001.ini"));
}

// The stored core index is checked against the processors of this machine. With 4 of them the
// valid indexes are 0 to 3, so a stored 11 is shown as 3, the last entry.
TEST_F(OptionsFixture, StoredValuesAreShownAndAStaleCoreIndexMeansAllCores) {
  store.SetCpuCore(11);
  store.SetBatchCount(4);
  store.SetThreadMode(5);
  store.SetSound(false);
  store.SetUpdata(false);
  store.SetDownloadThread(9);  // beyond the list: the default
  TForm_option d(store, 4);
  EXPECT_EQ(d.CpuCoreIndex(), 3);
  EXPECT_EQ(d.BatchCount(), 4);
  EXPECT_EQ(d.Priority(), 5);
  EXPECT_FALSE(d.Sound());
  // Switching the sound off also disables the file field and its browse button; switching the
  // update check off disables the interval list in the same way. This must already hold when the
  // dialog opens, not only after a click.
  EXPECT_FALSE(d.Edit3->isEnabled());
  EXPECT_FALSE(d.openfolderbutton->isEnabled());
  EXPECT_FALSE(d.ComboBox3->isEnabled());
  EXPECT_EQ(d.DownloadLimitIndex(), 4);
}

// Each control is changed once and the store is read back with no OK in between. Cancel must then
// bring back both the controls and the stored values, so both are compared.
TEST_F(OptionsFixture, ChangesAreWrittenAtOnceAndCancelUndoesTheVisit) {
  TForm_option d(store, 4);
  // The spy records each emission, with the new index as its first argument. One change of
  // ComboBox1 must give exactly one emission, carrying 5.
  QSignalSpy after(&d, &TForm_option::AfterConversionChanged);
  d.show();
  d.ComboBox2->setCurrentIndex(6);
  d.priority_radios[0]->click();
  d.Sound_complete->setChecked(false);
  d.Edit3->setText("/tmp/ding.wav");
  d.update_check->setChecked(false);
  d.ComboBox4->setCurrentIndex(1);
  d.ComboBox5->setCurrentIndex(0);
  d.DVDloadtip_check->setChecked(false);
  EXPECT_FALSE(d.KeepSourceDate());  // off until asked for
  d.KeepDate_check->setChecked(true);
  d.ComboBox1->setCurrentIndex(5);
  EXPECT_TRUE(store.KeepSourceDate());
  EXPECT_EQ(store.BatchCount(), 6);
  EXPECT_EQ(store.ThreadMode(), 0);
  EXPECT_FALSE(store.Sound());
  EXPECT_EQ(store.SoundFile(), "/tmp/ding.wav");
  EXPECT_FALSE(store.Updata());
  EXPECT_EQ(store.CpuCore(), 1);
  EXPECT_EQ(store.DownloadThread(), 0);
  EXPECT_FALSE(store.LoadDVDTip());
  ASSERT_EQ(after.count(), 1);
  EXPECT_EQ(after.at(0).at(0).toInt(), 5);

  // The handler is called directly and also closes the dialog.
  d.VexButton3Click();
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.BatchCount(), 0);
  EXPECT_EQ(d.Priority(), 3);
  EXPECT_TRUE(d.Sound());
  EXPECT_TRUE(d.Edit3->isEnabled());
  EXPECT_EQ(d.CpuCoreIndex(), 3);
  EXPECT_EQ(d.AfterConversion(), 2);
  // Going back to index 2 is announced as well, so a listener that was told 5 does not keep it.
  EXPECT_EQ(after.back().at(0).toInt(), 2);
  EXPECT_EQ(store.BatchCount(), 0);
  EXPECT_EQ(store.ThreadMode(), 3);
  EXPECT_TRUE(store.Sound());
  EXPECT_EQ(store.SoundFile(), folder + "Complete.wav");
  EXPECT_TRUE(store.Updata());
  // The value written back is the index shown before the changes, 3 for 4 processors.
  EXPECT_EQ(store.CpuCore(), 3);
  EXPECT_EQ(store.DownloadThread(), 4);
  EXPECT_TRUE(store.LoadDVDTip());
  EXPECT_FALSE(d.KeepSourceDate());
  EXPECT_FALSE(store.KeepSourceDate());

  // OK keeps what the visit changed.
  d.show();
  d.ComboBox3->setCurrentIndex(2);
  d.VexButton2Click();
  EXPECT_EQ(store.Autoupdata(), 2);
  EXPECT_EQ(d.UpdateInterval(), 2);
}

// The default button sets its own fixed values rather than undoing the visit: the action after
// conversion becomes 0, although a fresh dialog shows 2. The download limit is left as the user
// set it.
TEST_F(OptionsFixture, DefaultButtonAndPages) {
  TForm_option d(store, 2);
  d.show();
  d.ComboBox1->setCurrentIndex(4);
  d.ComboBox2->setCurrentIndex(3);
  d.priority_radios[1]->click();
  d.Sound_complete->setChecked(false);
  d.ComboBox3->setCurrentIndex(0);
  d.ComboBox5->setCurrentIndex(1);
  d.KeepDate_check->setChecked(true);
  d.VexButton4Click();
  EXPECT_FALSE(d.KeepSourceDate());
  EXPECT_EQ(d.AfterConversion(), 0);
  EXPECT_EQ(d.BatchCount(), 0);
  EXPECT_EQ(d.Priority(), 3);
  EXPECT_TRUE(d.Sound());
  EXPECT_EQ(d.UpdateInterval(), 1);
  // The defaults are stored at once as well, without waiting for OK.
  EXPECT_EQ(store.Autoupdata(), 1);
  EXPECT_EQ(d.DownloadLimitIndex(), 1);  // not among the defaults

  d.enhance_check->setChecked(false);
  EXPECT_FALSE(d.force_mode->isEnabled());
  d.enhance_check->setChecked(true);
  // With its signals blocked the box changes without the dialog hearing of it. The stored value
  // can then turn false only because the click on force_mode writes the check box again.
  d.DVDloadtip_check->blockSignals(true);
  d.DVDloadtip_check->setChecked(false);
  d.DVDloadtip_check->blockSignals(false);
  d.force_mode->click();
  EXPECT_FALSE(store.LoadDVDTip());  // rewritten from the check box

  d.page_buttons[3]->click();
  EXPECT_EQ(d.Page(), 3);
  // The page buttons exclude one another: with page 3 open, only button 3 of the indexes 0 to 4 is
  // checked.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(d.page_buttons[i]->isChecked(), i == 3);
  // Qt ignores a click on a disabled button, so the browse button is enabled first.
  d.openfolderbutton->setEnabled(true);
  // The chooser function replaces the file window, which would otherwise wait for a user. Its path
  // goes through the dialog into the store.
  d.SetFileChooser([](QWidget*) { return QString("/sounds/end.wav"); });
  d.openfolderbutton->click();
  EXPECT_EQ(store.SoundFile(), "/sounds/end.wav");

  // Pictures of the pages are written only when the variable names a folder, numbered from
  // options1.png. The style sheet belongs to the whole application, so it is cleared again for the
  // tests that follow.
  if (!qEnvironmentVariableIsEmpty("QUINTARA_GRAB_DIR")) {
    qApp->setStyleSheet(ui::ApplicationStyleSheet());
    for (int p = 0; p < TForm_option::kPageCount; ++p) {
      d.ShowPage(p);
      d.grab().save(qEnvironmentVariable("QUINTARA_GRAB_DIR") + QString("/options%1.png").arg(p + 1));
    }
    qApp->setStyleSheet(QString());
  }
}

TEST_F(OptionsFixture, TheFilesPageShowsWhereTheFilesAreAndAnInstalledCopyHasNoUpdateCheck) {
  settings::UserFolders home = settings::InsideProgramFolder(folder);
  home.Installed = true;
  home.Config = "/home/u/.config/Quintara/";
  home.Work = "/home/u/.cache/Quintara/";
  home.Download = "/home/u/Downloads/Quintara/";
  home.Output = "/home/u/Videos/Quintara/";
  settings::SettingsStore installed(home);
  struct Case {
    // The case refers to a store instead of holding one, so both stores must outlive the loop.
    const settings::SettingsStore& store;
    QStringList paths;
    bool installed;
  } cases[] = {
      {store,
       {QString::fromStdString(folder), QString::fromStdString(folder),
        QString::fromStdString(folder + "Download_Video/"), QString::fromStdString(folder),
        QString::fromStdString(folder)},
       false},
      {installed,
       {"/home/u/.config/Quintara/", "/home/u/Videos/Quintara/", "/home/u/Downloads/Quintara/",
        "/home/u/.cache/Quintara/", QString::fromStdString(folder)},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.installed);
    TForm_option d(c.store, 4);
    d.page_buttons[TForm_option::kPageCount - 1]->click();
    EXPECT_EQ(d.Page(), TForm_option::kPageCount - 1);
    // The rows are, in order, settings, output, downloads, work files and program folder. The full
    // path is read from the tool tip.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(d.folder_paths[i]->toolTip(), c.paths[i]) << i;
    // The dialog is never shown in this test, so isVisible would be false for every control.
    // isHidden tells whether the control itself was hidden.
    EXPECT_EQ(d.update_check->isHidden(), c.installed);
    EXPECT_EQ(d.ComboBox3->isHidden(), c.installed);
    EXPECT_EQ(d.package_note->isHidden(), !c.installed);
  }
  // The output folder row follows the chosen folder.
  store.SetOutputDIR("/media/films/");
  // A new dialog is built after the store has changed, and row 1, the output folder, must show the
  // new path.
  TForm_option d(store, 4);
  d.ShowPage(TForm_option::kPageCount - 1);
  EXPECT_EQ(d.folder_paths[1]->toolTip(), "/media/films/");
}

}  // namespace
