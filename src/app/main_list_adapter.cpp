/*
 * Carries out the task list's requests on the main window's widgets and keeps no state beyond the
 * window reference. BeginWait and EndWait belong together: the second undoes the cursor, the
 * control states and the wait dialog in reverse order.
 */
#include "app/main_list_adapter.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "app/main_window.h"
#include "profiles/windows/output_settings_dialog.h"
#include "tasks/windows/task_list_view.h"
#include "ui/vex_button.h"
#include "ui/vex_scroll_bar.h"
#include "ui/wait_dialog.h"

namespace app {

void MainListAdapter::BeginWait() {
  // Qt stacks override cursors, so a BeginWait without its EndWait would leave the wait cursor on
  // for the whole program.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  w_.wait_states_.DisableAll(&w_, QList<QWidget*>{w_.VexButton6, w_.yyysys_max, w_.Edit3});
  if (w_.wait_) w_.wait_->ShowWaiting();
}

void MainListAdapter::EndWait() {
  if (w_.wait_) w_.wait_->CloseWaiting();
  w_.wait_states_.Restore();
  QApplication::restoreOverrideCursor();
}

void MainListAdapter::ProcessEvents() { QCoreApplication::processEvents(); }

void MainListAdapter::ShowLogo(bool shown) { w_.LOGO_IMAGE->setVisible(shown); }

void MainListAdapter::RepaintList() { w_.RepaintList(); }

void MainListAdapter::SetListCommandsEnabled(bool enabled) {
  w_.SetClearEnabled(enabled);
  w_.run_button->setEnabled(enabled);
}

void MainListAdapter::HideItemListBox() { w_.PaintBox1->HideItemList(); }

void MainListAdapter::LoadOutputSettings(tasks::TDVDItem& item) {
  auto& catalogue = w_.Catalogue();
  // Guards the indexing below: an item whose profile is not in the catalogue leaves the settings
  // dialog as it was.
  if (!catalogue.Valid(item.ProfileIndex)) return;
  w_.set_dialog->LoadFromItem(catalogue.Profiles[item.ProfileIndex], item);
}

void MainListAdapter::DisableOutputSettings() { w_.set_dialog->DisableOutputSettings(); }

void MainListAdapter::ForgetMergeGroup(int group) { w_.ForgetMergeGroup(group); }
void MainListAdapter::ForgetMergeSource(const std::string& path) { w_.ForgetMergeSource(path); }
void MainListAdapter::ClearMergeModels() { w_.ClearMergeModels(); }

}  // namespace app
