// The main window's subtitle preparation: embedded Matroska subtitles are
// extracted with the main encoder behind the subtitle wait dialog.
#include "app/main_window.h"
#include "app/subtitle_wait_dialog.h"
#include "conversion/subtitle_preparation.h"
#include "engine/ff_encoder.h"
#include "ui/message_dialog.h"

namespace app {
namespace {

// Lives on the stack for one PrepareSubtitle call; the dialog and the widget it is shown over are
// borrowed.
class MainSubtitleWait : public conversion::SubtitleWaitView {
 public:
  MainSubtitleWait(TForm_sub_wait& dialog, QWidget* over) : dialog_(dialog), over_(over) {}
  void ShowMessage(const std::string& text) override { ui::ShowMessage(0, QString::fromStdString(text)); }
  void RunWaitDialog() override { dialog_.RunModal(over_); }

 private:
  TForm_sub_wait& dialog_;
  QWidget* over_;
};

}  // namespace

bool TOrvane::PrepareItemSubtitle(int index) {
  if (index < 0 || index >= task_list_.count()) return false;
  MainSubtitleWait view(*sub_wait, this);
  return conversion::PrepareSubtitle(task_list_[index], *encoder_, settings_.folders().Work, view);
}

bool TOrvane::PrepareSubtitles() {
  for (int i = 0; i < task_list_.count(); ++i) {
    tasks::TDVDItem& item = task_list_[i];
    // The cursor is reset before the checks below, so skipped items get it too. INT64_MIN lies
    // below every other time value, so no earlier position can carry over from a previous run.
    item.SubtitleCursor = 0;
    item.SubtitleLastTime = INT64_MIN;
    // The first item that cannot be prepared ends the loop, and the items after it are not
    // touched.
    if (item.Checked && !item.Done && !item.Downloading && !PrepareItemSubtitle(i)) return false;
  }
  return true;
}

}  // namespace app
