// The main window's task list and conversion wiring: the engine, the add
// command and the run controller.
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <filesystem>
#include <thread>

#include "app/file_manager.h"
#include "app/main_list_adapter.h"
#include "app/main_run_view.h"
#include "app/main_window.h"
#include "app/progress_window.h"
#include "app/subtitle_wait_dialog.h"
#include "conversion/argument_builder.h"
#include "conversion/batch_runner.h"
#include "conversion/encoder_event_bridge.h"
#include "conversion/subtitle_reader.h"
#include "editing/windows/crop_dialog.h"
#include "editing/windows/effects_dialog.h"
#include "engine/ff_decoder.h"
#include "engine/ff_encoder.h"
#include "maintenance/options_store.h"
#include "maintenance/windows/options_dialog.h"
#include "maintenance/windows/update_controller.h"
#include "profiles/windows/output_settings_dialog.h"
#include "profiles/windows/profile_menu.h"
#include "profiles/windows/save_profile_dialog.h"
#include "settings/processors.h"
#include "tasks/add_sources.h"
#include "tasks/open_filters.h"
#include "tasks/task_removal.h"
#include "tasks/windows/info_dialog.h"
#include "tasks/windows/task_list_view.h"
#include "ui/chooser_folder.h"
#include "ui/message_dialog.h"
#include "ui/skin.h"
#include "ui/vex_button.h"

namespace app {
namespace {

// "AVI *.avi;*.avm" with its patterns as Qt's "AVI (*.avi *.AVI *.avm *.AVM)".
// A filter shows the caption the list gives ("AVI *.avi;*.avm;*.avs"); the
// patterns in parentheses, both cases of each, are what Qt matches and hides.
QString NameFilter(const tasks::OpenFilter& f) {
  QStringList patterns;
  for (const QString& p : QString::fromUtf8(f.Patterns).split(';', Qt::SkipEmptyParts)) {
    patterns << p.toLower() << p.toUpper();
  }
  // A pattern without letters, such as "*.*", is the same in both cases and would otherwise be
  // listed twice.
  patterns.removeDuplicates();
  return QString::fromUtf8(f.Caption) + " (" + patterns.join(' ') + ")";
}

}  // namespace

// Builds the chain that a conversion runs through: the runner drives the encoder, the bridge
// carries its events back to this window, and the run controller acts on them. The order matters,
// since the runner takes the encoder and the bridge, and the controller takes the runner and the
// view. CreateMerge uses both encoder_ and run_, so it must come later. The lambdas read other
// members when they are called, so option and set_dialog may be created after this, but before the
// first run.
void TOrvane::CreateEngine() {
  decoder_ = std::make_unique<engine::TFFDecoder>();
  bridge_ = new conversion::EncoderEventBridge(this);
  encoder_ = std::make_unique<engine::TFFEncoder>();
  runner_ = std::make_unique<conversion::BatchRunner>(*encoder_, bridge_);
  runner_->SetOverlayPath(settings_.program_folder() + "Data/oldfilm.dat");
  run_view_ = std::make_unique<MainRunView>(*this);
  list_adapter_ = std::make_unique<MainListAdapter>(*this);
  run_ = std::make_unique<conversion::RunController>(task_list_, *runner_, *run_view_);
  run_->SetMergeFolder(settings_.folders().MergeFolder());
  run_->SetOptions([this] { return CurrentRunOptions(); });
  run_->SetBuilder([this](int i, conversion::BuiltTask& b) { return BuildTask(i, b); });
  sub_wait = new TForm_sub_wait(this);
  run_->SetSubtitlePreparation([this] { return PrepareSubtitles(); });
  // While a subtitle is extracted, the encoder's news is the wait dialog's.
  bridge_->Progress = [this](int task, int64_t pos, int64_t total) {
    // Returning here keeps extraction progress from reaching the run controller, which would take
    // it for a conversion's.
    if (sub_wait->Active()) return sub_wait->SetProgress(pos, total);
    run_->OnProgress(task, pos, total);
  };
  bridge_->TaskEnd = [this](int task, const conversion::TaskOutcome& outcome) {
    // The end of an extraction task is dropped here; the wait dialog is told once, by BatchEnd.
    if (!sub_wait->Active()) run_->OnTaskEnd(task, outcome);
  };
  bridge_->BatchEnd = [this] {
    if (sub_wait->Active()) return sub_wait->Finish();
    // Output names are reserved for one batch. They are released before the controller hears of
    // the end, so whatever it builds from there starts with an empty set. An extraction returns
    // above and leaves the reservations alone.
    taken_outputs_.clear();
    run_->OnBatchEnd();
  };
  // The timer is only set up here; nothing in this method starts it.
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, [this] { run_->OneSecondTick(); });
  progress_window = new TProgressWindow(this);

  connect(ADD_VIDEO, &QAbstractButton::clicked, this,
          [this] { AddSourcesWithFilter(tasks::AddFilter::AllSupported); });
  // Menu entries are bound by position, so PopupMenu3 must already hold at least two actions,
  // videos first and audio second.
  connect(PopupMenu3->actions().at(0), &QAction::triggered, this,
          [this] { AddSourcesWithFilter(tasks::AddFilter::Videos); });
  connect(PopupMenu3->actions().at(1), &QAction::triggered, this,
          [this] { AddSourcesWithFilter(tasks::AddFilter::Audios); });
  connect(run_button, &QAbstractButton::clicked, this, [this] {
    // Names can be left over from builds that never reached a batch end, and would otherwise still
    // count as taken in this run.
    taken_outputs_.clear();
    run_->StartRun();
  });
  connect(cancel_button, &QAbstractButton::clicked, this, [this] { run_->CancelRun(); });
  connect(pause_button, &QAbstractButton::clicked, this, [this] { run_->PauseRun(); });
  connect(resume_button, &QAbstractButton::clicked, this, [this] { run_->ResumeRun(); });
  connect(stop_after_button, &QAbstractButton::clicked, this, [this] { run_->StopAfterRunning(); });
  connect(Clear_button, &QAbstractButton::clicked, this, &TOrvane::Clear_buttonClick);

  PaintBox1->SetCoreView(list_adapter_.get());
  // The list view gets functions rather than values, so it can ask for the state of the moment
  // instead of keeping a copy that goes stale.
  PaintBox1->SetRunActive([this] { return run_->Running(); });
  PaintBox1->SetClearEnabled([this] { return clear_enabled_ && !run_->Running(); });
  PaintBox1->SetSubtitleLoader([this](int i, const QString& file) {
    // The index test comes first and short-circuits, so an index outside the list yields false
    // without touching task_list_.
    return i >= 0 && i < task_list_.count() &&
           conversion::LoadSubtitleFile(file.toStdString(), task_list_[i]);
  });
  info = new tasks::TForm_INFO(*decoder_, this);
  connect(PaintBox1, &tasks::windows::TaskListView::SourceInfoRequested, this, [this](int i) {
    if (i >= 0 && i < task_list_.count()) info->ShowFor(task_list_[i]);
  });
  // The summary names the first item's encoders.
  connect(PaintBox1, &tasks::windows::TaskListView::ListChanged, this,
          [this] { ShowSummary(catalogue_.CurrentProfile); });
  connect(PaintBox1, &tasks::windows::TaskListView::ShowFileRequested, this,
          [](const QString& path) { ShowFileInFolder(path); });
}

// The flag is stored as well as shown on the button, because the list view's own clear check reads
// it together with the running state.
void TOrvane::SetClearEnabled(bool on) {
  clear_enabled_ = on;
  Clear_button->setEnabled(on);
}

void TOrvane::Clear_buttonClick() {
  tasks::ClearTaskList(task_list_, *list_adapter_);
  RepaintList();
}

// Creates the dialogs and ties them to the menus and the list. The buttons, PRO_MENU, done_group
// and Edit3 must exist by now, as they are connected directly. CreateMerge relies on set_dialog,
// so it has to follow this method.
void TOrvane::CreateDialogs() {
  saveof = new profiles::TForm_saveof(this);
  set_dialog = new profiles::TForm_Set(task_list_, catalogue_, settings_, this);
  set_dialog->SetSaveDialog(saveof);
  option = new maintenance::TForm_option(settings_, settings::ProcessorCount(), this);
  connect(Set_button, &QAbstractButton::clicked, this, [this] {
    // The dialog is filled from the current item only when there is one. The summary and the list
    // are refreshed after it returns, however it was left.
    if (!task_list_.empty()) set_dialog->LoadCurrentItem();
    set_dialog->RunCentred(this);
    ShowSummary(catalogue_.CurrentProfile);
    RepaintList();
  });
  connect(set_dialog, &profiles::TForm_Set::SettingsApplied, this, [this] {
    run_button->setEnabled(!task_list_.empty());
    RepaintList();
  });
  connect(VexButton3, &QAbstractButton::clicked, this, [this] { option->RunCentred(this); });
  crop = new editing::TForm_crop(task_list_, this);
  effects_dialog = new editing::TForm_edit(task_list_, settings_.program_folder() + "Data/oldfilm.dat", this);
  connect(PaintBox1, &tasks::windows::TaskListView::CropRequested, this, [this](int i) {
    crop->RunFor(i, this);
    RepaintList();
  });
  connect(PaintBox1, &tasks::windows::TaskListView::EffectRequested, this, [this](int i) {
    effects_dialog->RunFor(i, this);
    RepaintList();
  });
  updater = new maintenance::UpdateController(settings_, this);
  updater->SetCheckButton(VexButton4);
  // Ending goes through close(), so the window gets its normal close event instead of the process
  // just stopping.
  updater->SetEndProgram([this] { close(); });
  connect(VexButton4, &QAbstractButton::clicked, this, [this] { updater->CheckForUpdate(true); });
  connect(option, &maintenance::TForm_option::CheckNowRequested, this,
          [this] { updater->CheckForUpdate(true); });
  SetAutomaticUpdateCheck([this] { updater->CheckForUpdate(false); });
  connect(option, &maintenance::TForm_option::AfterConversionChanged, this,
          [this](int i) { SetAfterConversion(i); });
  for (int i = 0; i < done_group->actions().size(); ++i)
    connect(done_group->actions()[i], &QAction::toggled, this, [this, i](bool on) {
      // When the choice moves, the action that loses its check is toggled too; only the one
      // switched on sets the new index.
      if (on) SetAfterConversion(i);
    });
  connect(FORMAT_BUTTON, &QAbstractButton::clicked, PRO_MENU, &profiles::ProfileMenu::OpenMenu);
  connect(PRO_MENU, &profiles::ProfileMenu::ProfileChosen, this, [this](int d) {
    if (!catalogue_.Valid(d)) return;
    FORMAT_BUTTON->SetCaption(QString::fromStdString(catalogue_.Profiles[d].ShortName));
    ShowSummary(d);
  });
  connect(PRO_MENU, &profiles::ProfileMenu::RefillOutputSettings, set_dialog,
          &profiles::TForm_Set::LoadCurrentItem);
  connect(PRO_MENU, &profiles::ProfileMenu::ListRepaintRequested, this, &TOrvane::RepaintList);
  connect(PRO_MENU, &profiles::ProfileMenu::Closed, Edit3, qOverload<>(&QWidget::setFocus));
  connect(set_dialog, &profiles::TForm_Set::UserProfilesChanged, PRO_MENU, &profiles::ProfileMenu::Build);
  // The stored option is applied last, when the actions are already connected.
  SetAfterConversion(option->AfterConversion());
}

// The option dialog and the menu both end up here, which keeps them on one value. An index outside
// the group leaves the earlier choice standing. Checking an action calls back into this method
// through its toggled signal with the same index; the second setChecked changes nothing and emits
// nothing, so the loop stops there.
void TOrvane::SetAfterConversion(int index) {
  const QList<QAction*> actions = done_group->actions();
  if (index < 0 || index >= actions.size()) return;
  after_conversion_ = index;
  actions[index]->setChecked(true);  // the menu shows the choice
}

// Reads the widgets anew on each call, so a task is built with the settings in force at that
// moment. The merge dialog's copy check calls this too, which means the output folder can be
// created before any run starts.
conversion::BuildContext TOrvane::MakeBuildContext() {
  conversion::BuildSettings s;
  s.OutputFolder = Edit1->text().toStdString();
  // A deleted output folder is made again; one that cannot be made fails
  // the task, whose message says so.
  std::error_code ec;
  if (!s.OutputFolder.empty()) std::filesystem::create_directories(s.OutputFolder, ec);
  s.CoreIndex = option->CpuCoreIndex();
  const profiles::TForm_Set::Value output = set_dialog->Published();
  s.VbrChecked = output.VbrChecked;
  s.VbrLevel = output.VbrLevel;
  s.NormIndex = output.NormIndex;
  s.AudioEncoderIndex = output.AudioEncoderIndex;
  s.ProgramFolder = settings_.folders().Work;  // the folder holding MergeVideo/
  // Passed by address, so a build is checked against the names that BuildTask has recorded so far
  // in this batch.
  s.TakenOutputs = &taken_outputs_;
  return conversion::MakeBuildContext(s);
}

// Expects a valid list index. The output name is reserved only after a successful build, so a
// failed task blocks no name. If the first item yields movie.mp4, the build of the next one
// already finds that name in taken_outputs_.
bool TOrvane::BuildTask(int list_index, conversion::BuiltTask& out) {
  if (!conversion::BuildTask(task_list_[list_index], MakeBuildContext(), out)) return false;
  taken_outputs_.insert(out.Output.FileName);
  return true;
}

conversion::RunOptions TOrvane::CurrentRunOptions() const {
  conversion::RunOptions o;
  o.BatchCountIndex = option->BatchCount();
  o.PriorityIndex = option->Priority();
  o.Sound = option->Sound();
  o.SoundFile = option->SoundFile().toStdString();
  o.KeepSourceDate = option->KeepSourceDate();
  const int after = AfterConversionChoice();
  // The cast is done only for an index from 0 to ShutDown; any other value leaves the default of
  // RunOptions in place.
  if (after >= 0 && after <= int(conversion::AfterConversionAction::ShutDown))
    o.AfterConversion = conversion::AfterConversionAction(after);
  o.Processors = settings::ProcessorCount();
  return o;
}

int TOrvane::AfterConversionChoice() const { return after_conversion_; }

void TOrvane::AddSourcesWithFilter(tasks::AddFilter choice) {
  const int filter = int(choice);
  QStringList filters;
  for (const tasks::OpenFilter& f : tasks::kOpenFilters) filters << NameFilter(f);
  QFileDialog dialog(this, "Add Files", ui::ChooserFolder());
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setNameFilters(filters);
  // The choice counts from 1 and the list from 0, so a choice of 2 selects filters[1]. A value
  // outside the list leaves the dialog on its own default filter.
  if (filter >= 1 && filter <= filters.size()) dialog.selectNameFilter(filters[filter - 1]);
  if (dialog.exec() != QDialog::Accepted) return;
  std::vector<std::string> files;
  for (const QString& f : dialog.selectedFiles()) files.push_back(f.toStdString());
  // first() must not be called on an empty list, hence the test.
  if (!dialog.selectedFiles().isEmpty()) ui::RememberChosenFile(dialog.selectedFiles().first());
  AddFiles(files);
}

// The common end of the add dialog, dropped files and files handed over by the desktop. Without a
// valid current profile nothing is added and no message appears; the test also has to precede
// Current(), whose result is passed on by pointer.
void TOrvane::AddFiles(const std::vector<std::string>& files) {
  if (!catalogue_.Valid(catalogue_.CurrentProfile)) return;
  tasks::ProbeInput input;
  input.Profile = &catalogue_.Current();
  input.ProfileIndex = catalogue_.CurrentProfile;
  // Files that cannot be added are named, once for the whole add.
  std::vector<tasks::RefusedFile> refused;
  tasks::AddSources(task_list_, *decoder_, files, input, *list_adapter_, &refused);
  if (!refused.empty())
    ui::ShowMessage(ui::TForm_Tips::kNotice, QString::fromStdString(tasks::RefusedNotice(refused)));
}

void TOrvane::RepaintList() { PaintBox1->Repaint(); }

}  // namespace app
