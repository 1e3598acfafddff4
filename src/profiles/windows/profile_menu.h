#pragma once
// PRO_MENU, the profile menu panel of the main window: fourteen category
// tabs over a grid of profile icons, drawn into Menu_Canvas from the
// ProfileMenuModel. It slides in when opened, animates its icons on the Ani
// timer while open, and on a click on an icon makes that profile current
// and applies it to every task item. Main thread only.
#include <QHash>
#include <QPixmap>
#include <QWidget>
#include <vector>

#include "profiles/profile_catalogue.h"
#include "profiles/profile_menu_model.h"
#include "settings/settings_store.h"
#include "tasks/task_list.h"

class QTimer;

namespace profiles {

class ProfileMenu : public QWidget {
  Q_OBJECT
 public:
  // The catalogue, the task list and the store are not owned and must
  // outlive the menu. The panel starts hidden at its place (73, 152),
  // 926 x 306, in `parent` (the main window).
  ProfileMenu(ProfileCatalogue& catalogue, tasks::TaskList& list, const settings::SettingsStore& store,
              QWidget* parent = nullptr);

  // Builds the pages from the catalogue (user profiles appended) and the
  // recent list; call once the catalogue is complete.
  void Build();
  // While `wait` (the wait dialog) shows, OpenMenu does nothing.
  void SetWaitDialog(QWidget* wait) { wait_dialog_ = wait; }

  // Opens the menu on the current page: restarts its icons' animation and
  // slides the panel in from the right in steps of 50 pixels every 10 ms.
  void OpenMenu();
  // Hides the panel and stops Ani (a choice, a press outside, a run).
  void CloseMenu();
  // Moves the panel's place (a main window that lost height moves it up).
  void SetHome(const QRect& home) {
    home_ = home;
    if (!open_) setGeometry(home_);
  }
  bool IsOpen() const { return open_; }
  // Page 1 again from the recent list of the store.
  void RebuildRecentPage();

  const ProfileMenuModel& Model() const { return model_; }
  // The drawing of a profile picture name (null when missing).
  QPixmap IconPicture(const std::string& picture);
  // An icon as the menu draws it: its drawing with its label under it.
  QPixmap IconWithLabel(const ProfileIcon& icon);

  QWidget* Menu_Canvas = nullptr;
  QTimer* Ani = nullptr;

 signals:
  // Profile `profile` was chosen and is now current: the format button's
  // caption and ShowSummary follow it.
  void ProfileChosen(int profile);
  // The task list is not empty: the output settings dialog refills its
  // lists from the new profile and selects the current item's values.
  void RefillOutputSettings();
  // A mouse release on the canvas: the task list repaints.
  void ListRepaintRequested();
  // The menu was hidden: the keyboard focus goes back to the window.
  void Closed();

 protected:
  void paintEvent(QPaintEvent*) override;
  // The panel's margin around the canvas takes presses and does nothing,
  // so they neither close the menu nor move the window.
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void PaintCanvas(QPainter& p);
  void CanvasMove(const QPoint& pt);
  void CanvasPress(const QPoint& pt);
  void Choose(int profile);
  void SlideStep();

  ProfileCatalogue& catalogue_;
  tasks::TaskList& list_;
  const settings::SettingsStore& store_;
  ProfileMenuModel model_;
  QHash<QString, QPixmap> icons_;
  QHash<QString, QPixmap> labelled_;
  QWidget* wait_dialog_ = nullptr;
  QTimer* slide_timer_ = nullptr;
  std::vector<std::pair<int, int>> slide_;
  size_t slide_next_ = 0;
  QRect home_;
  bool open_ = false;
};

}  // namespace profiles
