#pragma once
#include <functional>
#include <vector>
// TForm_merge: the merge dialog. The user groups the checked sources into
// numbered merge groups and orders each group; OK turns every group of two
// or more into a merged task item. The model lives in MergeSession, which
// the main window keeps between openings. UI thread only.
#include <QImage>

#include "conversion/merge_session.h"
#include "profiles/profile_catalogue.h"
#include "tasks/task_list.h"
#include "ui/card_dialog.h"

namespace ui {
class TVexButton;
}

namespace conversion::windows {
class MergePaintBox;

class TForm_merge : public ui::CardDialog {
  Q_OBJECT
 public:
  TForm_merge(MergeSession& session, tasks::TaskList& list, const profiles::ProfileCatalogue& catalogue,
              QWidget* parent = nullptr);

  // Restores the confirmed model, adds the new eligible items, centres over
  // `over` and shows the dialog modally.
  int Open(QWidget* over);
  // Open's preparation without showing the dialog.
  void Prepare();

  const MergeSession& Session() const { return session_; }
  // Whether these sources would be joined as they are (the run's rule,
  // with the run's build context); the group row then says so.
  void SetCopyCheck(std::function<bool(const std::vector<tasks::TDVDItem*>&)> check) {
    copy_check_ = std::move(check);
  }
  // The picture of merged items (image_merge_icon, or a drawn one).
  static QImage MergeIcon();

  MergePaintBox* PaintBox1 = nullptr;
  ui::TVexButton* list_up_button = nullptr;
  ui::TVexButton* list_down_button = nullptr;
  ui::TVexButton* VexButton4 = nullptr;  // group rows up
  ui::TVexButton* VexButton5 = nullptr;  // group rows down
  ui::TVexButton* VexButton2 = nullptr;  // the selected group's members, next place
  ui::TVexButton* VexButton3 = nullptr;  // and back
  ui::TVexButton* OK_BUTTON = nullptr;
  ui::TVexButton* cancel_button = nullptr;
  ui::TVexButton* VexButton1 = nullptr;  // close

  void OK_BUTTONClick();
  void cancel_buttonClick();

 signals:
  // OK rebuilt the merged items; `pending`: some group had two or more sources.
  void MergeConfirmed(bool pending);

 private:
  void UpdateButtons();
  void LoadPictures();
  tasks::TDVDItem* ItemOf(const std::string& path);

  MergeSession& session_;
  tasks::TaskList& list_;
  const profiles::ProfileCatalogue& catalogue_;
  std::function<bool(const std::vector<tasks::TDVDItem*>&)> copy_check_;
};

}  // namespace conversion::windows
