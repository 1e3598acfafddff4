#pragma once
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <functional>
#include <utility>
#include <vector>

#include "maintenance/options_store.h"
#include "settings/processors.h"
#include "settings/settings_store.h"
#include "ui/card_dialog.h"

namespace ui {
class TVexButton_trun;
}

namespace maintenance {

// The options dialog "Option" (500 x 411, stays on top): five pages of
// general settings, each change written to Se001.ini at once, and a sixth
// that shows where the program keeps the user's files. Cancel and the close
// button undo the visit, controls and stored values alike. An installed
// copy has no automatic update check: its update page says why. Borrows the
// settings store, which outlives it. Main thread only.
class TForm_option : public ui::CardDialog {
  Q_OBJECT
 public:
  // `processors` fills the core list; tests pass one or many.
  TForm_option(const settings::SettingsStore& store, int processors = settings::ProcessorCount(),
               QWidget* parent = nullptr);

  // What the run, the downloads and the update check read.
  int BatchCount() const { return ComboBox2->currentIndex(); }  // 0 "Auto", n: n tasks
  int Priority() const { return grpPriority->checkedId(); }     // 0 "Idle" .. 5 "Highest"
  int CpuCoreIndex() const { return ComboBox4->currentIndex(); }
  int CoreCount() const { return ComboBox4->currentIndex() + 1; }
  bool Sound() const { return Sound_complete->isChecked(); }
  QString SoundFile() const { return Edit3->text(); }
  bool KeepSourceDate() const { return KeepDate_check->isChecked(); }
  // 0 "No Action", 1 "Exit", 2 "Open Destination Folder", 3 "Exit and Open
  // Destinaltion Folder", 4 "Restart Computer", 5 "Shut Down".
  int AfterConversion() const { return ComboBox1->currentIndex(); }
  int DownloadLimitIndex() const { return ComboBox5->currentIndex(); }  // i allows i + 1 downloads
  bool UpdateCheck() const { return update_check->isChecked(); }
  int UpdateInterval() const { return ComboBox3->currentIndex(); }
  int Page() const { return pages_->currentIndex(); }

  // The sound file chooser; tests replace it. Returns the chosen path or an
  // empty text.
  using FileChooser = std::function<QString(QWidget*)>;
  void SetFileChooser(FileChooser f) { chooser_ = std::move(f); }

  void ShowPage(int page);
  void VexButton2Click();  // OK
  void VexButton3Click();  // Cancel
  void VexButton4Click();  // Default

  QComboBox *ComboBox1, *ComboBox2, *ComboBox3, *ComboBox4, *ComboBox5;
  QCheckBox *Sound_complete, *update_check, *DVDloadtip_check, *gpu_check, *enhance_check;
  QCheckBox* KeepDate_check;  // "Keep the source's date on the output"
  QRadioButton *normal_mode, *force_mode;
  QRadioButton* priority_radios[6];
  QButtonGroup* grpPriority;
  QLineEdit* Edit3;
  ui::TVexButton *openfolderbutton, *Button_now, *VexButton1, *VexButton2, *VexButton3, *VexButton4;
  static constexpr int kPageCount = 6;
  ui::TVexButton_trun* page_buttons[kPageCount];  // VexButton5 .. VexButton10
  QLabel* package_note;                           // an installed copy's update page
  // The files page: one row per folder, in the order of FolderRows().
  QLabel* folder_paths[5];
  // Captions and folders of the files page.
  std::vector<std::pair<QString, QString>> FolderRows() const;

 signals:
  // The after-conversion choice: the main window ticks that entry.
  void AfterConversionChanged(int index);
  void CheckNowRequested();

 public slots:
  void reject() override;

 protected:
  void showEvent(QShowEvent*) override;
  void paintEvent(QPaintEvent*) override;
  void done(int r) override;

 private:
  struct Remembered {
    OptionValues values;
    int after = 2;
    bool gpu = true, enhance = true, normal = true;
  };
  QWidget* BuildGeneralPage();
  QWidget* BuildCpuPage(int processors);
  QWidget* BuildDownloadPage();
  QWidget* BuildUpdatePage();
  QWidget* BuildPicturePage();
  QWidget* BuildFilesPage();
  void ShowFolders();
  void Connect();
  void Show(const Remembered& r);
  Remembered Current() const;

  const settings::SettingsStore& store_;
  QStackedWidget* pages_;
  FileChooser chooser_;
  Remembered remembered_;
  bool has_remembered_ = false;
  bool quiet_ = false;  // set while the controls are filled from the store
};

}  // namespace maintenance
