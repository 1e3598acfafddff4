// The main window's merge wiring: the dialog behind merge_button, the merge
// flag of the settings dialog's "Merge into one file", the parts and silent
// tracks of a run and the join after it.
#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QSignalBlocker>
#include <QTimer>

#include "app/main_window.h"
#include "conversion/merge_run.h"
#include "conversion/merge_session.h"
#include "conversion/merged_items.h"
#include "conversion/silent_track.h"
#include "conversion/windows/merge_dialog.h"
#include "profiles/windows/output_settings_dialog.h"
#include "ui/message_dialog.h"
#include "ui/vex_button.h"

namespace app {

void TOrvane::CreateMerge() {
  merge_session_ = std::make_unique<conversion::MergeSession>();
  silent_track_ = std::make_unique<conversion::SilentTrackWriter>();
  merge_run_ = std::make_unique<conversion::MergeRun>(task_list_, *encoder_, *silent_track_);
  merge_run_->SetContext([this] { return MakeBuildContext(); });
  merge_run_->SetNotice([](const std::string& text) {
    ui::ShowMessage(ui::TForm_Tips::kNotice, QString::fromStdString(text));
  });
  // While a silent track is written the list is being turned into tasks:
  // the window repaints, but clicks wait until the run has its tasks.
  merge_run_->SetProcess([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
  run_->SetMerge(merge_run_.get());

  Timer_merge = new QTimer(this);
  Timer_merge->setObjectName("Timer_merge");
  Timer_merge->setInterval(500);
  Timer_merge->setSingleShot(true);
  connect(Timer_merge, &QTimer::timeout, this, [this] { run_->JoinParts(); });

  merge_dialog = new conversion::windows::TForm_merge(*merge_session_, task_list_, catalogue_, this);
  merge_dialog->SetCopyCheck([this](const std::vector<tasks::TDVDItem*>& sources) {
    return !conversion::CopyJoinExtension(sources, MakeBuildContext()).empty();
  });
  connect(merge_button, &QAbstractButton::clicked, this, [this] {
    merge_dialog->Open(this);
    RepaintList();
  });
  connect(merge_dialog, &conversion::windows::TForm_merge::MergeConfirmed, this, [this](bool pending) {
    merge_run_->SetMergePending(pending);
    // The settings dialog shows the same flag; no notice for this change.
    QSignalBlocker quiet(set_dialog->Join_check);
    set_dialog->Join_check->setChecked(pending);
    if (!task_list_.empty()) run_button->setEnabled(true);
  });
  connect(set_dialog, &profiles::TForm_Set::MergeFlagChanged, this,
          [this](bool on) { merge_run_->SetMergePending(on); });
  set_dialog->Join_check->show();
}

bool TOrvane::MergePending() const { return merge_run_->MergePending(); }

void TOrvane::ForgetMergeGroup(int group) {
  merge_session_->ForgetGroup(group);
  for (const auto& item : task_list_.items())
    if (item->Merged && item->MergeGroup == group)
      for (const auto& s : item->MergeSources) merge_session_->ForgetPath(s->SourcePath);
  conversion::RenumberMergedItems(task_list_, group);
}

void TOrvane::ForgetMergeSource(const std::string& path) { merge_session_->ForgetPath(path); }

void TOrvane::ClearMergeModels() { merge_session_->Clear(); }

}  // namespace app
