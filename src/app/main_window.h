#pragma once
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "conversion/run_controller.h"
#include "profiles/profile_catalogue.h"
#include "settings/settings_store.h"
#include "tasks/open_filters.h"
#include "tasks/task_list.h"
#include "ui/control_states.h"

class QActionGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTimer;

namespace conversion {
class BatchRunner;
class MergeRun;
class MergeSession;
class SilentTrackWriter;
namespace windows {
class TForm_merge;
}
class EncoderEventBridge;
class SystemPower;
}  // namespace conversion
namespace editing {
class TForm_clip;
}
namespace engine {
class TFFDecoder;
class TFFEncoder;
class TFFPlayer;
}  // namespace engine
namespace download {
class TForm_download;
class TForm_downloadfile;
}  // namespace download
namespace editing {
class TForm_crop;
class TForm_edit;
}  // namespace editing
namespace preview {
class TForm_play;
}
namespace maintenance {
class TForm_option;
class UpdateController;
}  // namespace maintenance
namespace profiles {
class ProfileMenu;
class TForm_Set;
class TForm_saveof;
}  // namespace profiles
namespace tasks {
class TForm_INFO;
namespace windows {
class TaskListView;
}
}  // namespace tasks
namespace ui {
class PlayerBridge;
class TForm_wait;
class TVexButton;
class TVexScrollBar;
}  // namespace ui

namespace app {
class DesktopSession;
class MainListAdapter;
class MainRunView;
class TForm_about;
class TForm_help;
class TProgressWindow;
class TForm_sub_wait;

// The main window: a borderless 1000 x 650 frame drawn from its background
// picture, with the title bar buttons, the tool bar, the task list area, the
// profile area, the output folder line and the start button. The features
// place their behaviour into it; the frame itself owns the layout, the
// window-level events, the title bar menus and the output folder controls.
class TOrvane : public QWidget {
  Q_OBJECT
 public:
  // The chosen embedded subtitle of item `index`, extracted and loaded
  // (before its preview); false after "Subtitle is load failed.".
  bool PrepareItemSubtitle(int index);
  explicit TOrvane(QWidget* parent = nullptr);
  ~TOrvane() override;

  // The main window's initialisation. Returns "" on success, else the
  // failure code ("001", "002", "002-1", "003", "005": no old-film overlay)
  // that start-up reports.
  QString Initialise();

  profiles::ProfileCatalogue& Catalogue() { return catalogue_; }
  const settings::SettingsStore& Settings() const { return settings_; }
  void SetSystemPower(conversion::SystemPower* power) { power_ = power; }
  // The desktop's news of a batch; null (as in tests) keeps it quiet.
  void SetDesktopSession(DesktopSession* desktop);
  DesktopSession* Desktop() const { return desktop_; }
  void ShutdownComputer(bool restart);
  // Every show places the window first: centred in the screen's available
  // area, its list shortened where the screen is lower than the window.
  void setVisible(bool visible) override;
  // The window's height for a screen area `available` pixels high: 650,
  // down to kMinimumHeight, the list taking the loss and the controls below
  // its top moving up.
  void FitHeight(int available);
  static constexpr int kFullHeight = 650;
  static constexpr int kMinimumHeight = 600;
  // Brings the window forward: restored, raised and active.
  void ForceForeground();
  bool FirstShow() const { return first_show_; }
  // Runs when the automatic update schedule says a check is due.
  void SetAutomaticUpdateCheck(std::function<void()> check) { automatic_update_check_ = std::move(check); }
  // The wait dialog of long operations; the profile menu stays shut while it shows.
  void SetWaitDialog(ui::TForm_wait* wait);

  tasks::TaskList& TaskList() { return task_list_; }
  conversion::RunController& Run() { return *run_; }
  engine::TFFEncoder& Encoder() { return *encoder_; }
  // The one player, for the trim dialog and the preview window.
  engine::TFFPlayer& Player() { return *player_; }
  ui::PlayerBridge& PlayerEvents() { return *player_bridge_; }
  // The player's position events (microseconds), for the window showing.
  void OnPosition(int64_t p);
  // Adds files through the chooser set to one of its filters (1-based).
  void AddSourcesWithFilter(tasks::AddFilter filter);
  // Adds the given files as the add command does.
  void AddFiles(const std::vector<std::string>& files);
  // Files handed to the program (its arguments, a later launch): added now,
  // or when the running batch ends, since a run's list does not change.
  void AddHandedFiles(const std::vector<std::string>& files);
  // Puts the tasks of an earlier session back into the list.
  void AddRestoredTasks(std::vector<std::unique_ptr<tasks::TDVDItem>> items);
  // MergePending: the merge flag that the merge dialog's OK and the
  // settings dialog's "Merge into one file" set.
  bool MergePending() const;
  // The after-conversion choice of PopupMenu_done.
  int AfterConversionChoice() const;
  // Repaints the task list.
  void RepaintList();

  // Controls, named as the window's layout names them.
  QWidget* main_back = nullptr;
  ui::TVexButton* VexButton8 = nullptr;
  ui::TVexButton* VexButton4 = nullptr;
  ui::TVexButton* VexButton3 = nullptr;
  ui::TVexButton* VexButton2 = nullptr;
  ui::TVexButton* VexButton1 = nullptr;
  ui::TVexButton* VexButton6 = nullptr;
  ui::TVexButton* yyysys_max = nullptr;
  ui::TVexButton* ADD_VIDEO = nullptr;
  ui::TVexButton* VexButton9 = nullptr;
  ui::TVexButton* DOWNLOAD_VIDEO = nullptr;
  ui::TVexButton* videofile_button = nullptr;
  ui::TVexButton* Clear_button = nullptr;
  tasks::windows::TaskListView* PaintBox1 = nullptr;
  ui::TVexScrollBar* VexScrollBar1 = nullptr;
  QLabel* LOGO_IMAGE = nullptr;
  ui::TVexButton* FORMAT_BUTTON = nullptr;
  profiles::ProfileMenu* PRO_MENU = nullptr;
  QWidget* PaintBox2 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  ui::TVexButton* Set_button = nullptr;
  QLineEdit* Edit1 = nullptr;
  ui::TVexButton* VexButton7 = nullptr;
  ui::TVexButton* VexButton5 = nullptr;
  ui::TVexButton* merge_button = nullptr;
  QCheckBox* Join_check = nullptr;
  ui::TVexButton* run_button = nullptr;
  ui::TVexButton* cancel_button = nullptr;
  // While a batch runs, in merge_button's place: pause or resume it, or
  // let it end after the running tasks; the whole batch's remaining time.
  ui::TVexButton* pause_button = nullptr;
  ui::TVexButton* resume_button = nullptr;
  ui::TVexButton* stop_after_button = nullptr;
  QLabel* total_label = nullptr;
  QLineEdit* Edit3 = nullptr;
  QTimer* Timer_close = nullptr;
  QTimer* Timer1 = nullptr;  // the run's one-second tick
  TProgressWindow* progress_window = nullptr;
  TForm_sub_wait* sub_wait = nullptr;

  QMenu* PopupMenu_info = nullptr;
  QMenu* PopupMenu3 = nullptr;
  QMenu* PopupMenu2 = nullptr;  // the downloads button's: the library, the folder
  QMenu* PopupMenu_done = nullptr;
  QActionGroup* done_group = nullptr;

  TForm_about* about = nullptr;
  TForm_help* help = nullptr;
  tasks::TForm_INFO* info = nullptr;
  profiles::TForm_Set* set_dialog = nullptr;
  profiles::TForm_saveof* saveof = nullptr;
  maintenance::TForm_option* option = nullptr;
  conversion::windows::TForm_merge* merge_dialog = nullptr;
  QTimer* Timer_merge = nullptr;  // 500 ms after a batch: the join of the merge parts
  editing::TForm_clip* clip = nullptr;
  preview::TForm_play* preview = nullptr;
  download::TForm_downloadfile* downloadfile = nullptr;
  download::TForm_download* download_dialog = nullptr;  // the analysis dialog
  editing::TForm_crop* crop = nullptr;
  editing::TForm_edit* effects_dialog = nullptr;
  maintenance::UpdateController* updater = nullptr;

  // Handlers.
  void yyysys_maxClick();
  void Clear_buttonClick();
  // Clear_button's state as the window decides it (a run disables it too).
  void SetClearEnabled(bool on);
  // The after-conversion choice (options dialog and PopupMenu_done alike).
  void SetAfterConversion(int index);
  void VexButton7Click();
  void VexButton5Click();
  void ShowSummary(int profile);
  // The label written under the large picture of the summary.
  const QString& SummaryPictureLabel() const { return summary_label_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void showEvent(QShowEvent*) override;
  void wheelEvent(QWheelEvent*) override;
  void changeEvent(QEvent*) override;
  void closeEvent(QCloseEvent*) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void keyPressEvent(QKeyEvent*) override;
  void dragEnterEvent(QDragEnterEvent*) override;
  void dropEvent(QDropEvent*) override;

 private:
  void CreateTitleBar();
  void CreateToolBar();
  void CreateProfileArea();
  void CreateBottomBar();
  void CreateMenus();
  // Delete, Enter and Ctrl+O for the list, wherever the focus is; true
  // when the key was one of them.
  bool HandleKey(QKeyEvent* e);
  void OpenLink(const char* key, const QString& prefix = QString());
  void FormShow();
  void PlaceOnScreen();
  void ReleaseAtExit();
  void PaintProfilePicture();
  void CreateEngine();
  void CreateDialogs();
  void CreateMerge();
  void ForgetMergeGroup(int group);
  void ForgetMergeSource(const std::string& path);
  void ClearMergeModels();
  conversion::BuildContext MakeBuildContext();
  void CreatePlayer();
  void CreateDownloads();
  void CreateAnalysisDialog();
  // DOWNLOAD_VIDEO: the analysis dialog, then the list as it left it.
  void DownloadVideoClick();
  // Appends a task for a downloaded file; false when it cannot be opened.
  bool ConvertDownloaded(const std::string& file);
  void RemoveTasksOf(const std::string& file);
  bool BuildTask(int list_index, conversion::BuiltTask& out);
  // Extracts and loads the chosen embedded subtitle of every item the run
  // converts; false (after "Subtitle is load failed.") abandons the run.
  bool PrepareSubtitles();
  conversion::RunOptions CurrentRunOptions() const;

  friend class MainRunView;
  friend class MainListAdapter;

  settings::SettingsStore settings_;
  profiles::ProfileCatalogue catalogue_;
  QPixmap background_;
  int shrink_ = 0;                                       // pixels the list lost to a small screen
  std::vector<std::pair<QWidget*, QRect>> full_places_;  // children below the tool bar at full height
  QPixmap profile_picture_;  // background under PaintBox2 with the profile's picture over it
  QString summary_label_;
  conversion::SystemPower* power_ = nullptr;
  DesktopSession* desktop_ = nullptr;
  std::function<void()> automatic_update_check_;
  std::vector<std::string> handed_files_;  // waiting for the run or a dialog to end
  bool handed_retry_ = false;
  tasks::TaskList task_list_;
  std::unique_ptr<engine::TFFDecoder> decoder_;
  std::unique_ptr<engine::TFFEncoder> encoder_;
  std::unique_ptr<engine::TFFPlayer> player_;
  ui::PlayerBridge* player_bridge_ = nullptr;
  conversion::EncoderEventBridge* bridge_ = nullptr;
  std::unique_ptr<MainRunView> run_view_;
  std::unique_ptr<MainListAdapter> list_adapter_;
  std::unique_ptr<conversion::BatchRunner> runner_;
  std::unique_ptr<conversion::RunController> run_;
  std::unique_ptr<conversion::MergeSession> merge_session_;
  std::unique_ptr<conversion::SilentTrackWriter> silent_track_;  // TForm_WAVEFILE's encoder
  std::unique_ptr<conversion::MergeRun> merge_run_;
  std::set<std::string> taken_outputs_;
  ui::TForm_wait* wait_ = nullptr;
  ui::ControlStates run_states_;
  ui::ControlStates wait_states_;
  bool first_show_ = true;
  bool clear_enabled_ = false;
  int after_conversion_ = 2;  // "Open Destination Folder"
  bool released_ = false;
};

}  // namespace app
