/*
 * Draws the profile menu and turns mouse input on it into a choice of profile. ProfileMenuModel
 * holds the pages, hover and animation state; this widget feeds it mouse positions and timer ticks
 * and repaints Menu_Canvas from it through an event filter. Build has to run before the menu has
 * pages to show. OpenMenu slides the panel in on one timer, and the last slide step starts the
 * second, Ani, for the icons. A press on an icon goes through Choose, which applies the profile,
 * tells the listeners and closes the menu.
 */
#include "profiles/windows/profile_menu.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include "profiles/recent_list.h"
#include "tasks/apply_profile.h"
#include "ui/profile_label.h"
#include "ui/skin.h"

namespace profiles {
namespace {

const QColor kPanel(237, 238, 242);
const QColor kEdge(173, 174, 179);
const QColor kTabHover(222, 223, 230);
const QColor kTab(204, 206, 216);
const QRect kPanelPlace(73, 152, 926, 306);
// The icon animation steps once per tick; the original timer ticked at the
// desktop's timer resolution (about 16 ms), which sets the pace of the look.
constexpr int kAniInterval = 16;
constexpr int kSlideInterval = 10;

QRect ToQRect(const MenuRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

}  // namespace

ProfileMenu::ProfileMenu(ProfileCatalogue& catalogue, tasks::TaskList& list,
                         const settings::SettingsStore& store, QWidget* parent)
    : QWidget(parent), catalogue_(catalogue), list_(list), store_(store), home_(kPanelPlace) {
  setObjectName("PRO_MENU");
  setAutoFillBackground(false);
  setGeometry(home_);
  hide();
  Menu_Canvas = new QWidget(this);
  Menu_Canvas->setObjectName("Menu_Canvas");
  Menu_Canvas->setGeometry(8, 8, kMenuCanvasWidth, kMenuCanvasHeight);
  // Without tracking, moves would arrive only while a button is held, and hovering would not work.
  Menu_Canvas->setMouseTracking(true);
  // PaintCanvas fills the whole area itself, so Qt need not clear it first.
  Menu_Canvas->setAttribute(Qt::WA_OpaquePaintEvent);
  Menu_Canvas->installEventFilter(this);
  Ani = new QTimer(this);
  Ani->setInterval(kAniInterval);
  connect(Ani, &QTimer::timeout, this, [this] {
    model_.Tick();
    Menu_Canvas->update();
  });
  slide_timer_ = new QTimer(this);
  slide_timer_->setInterval(kSlideInterval);
  connect(slide_timer_, &QTimer::timeout, this, &ProfileMenu::SlideStep);
}

// A missing file is cached as a null pixmap too, so it is looked for on disk only once.
QPixmap ProfileMenu::IconPicture(const std::string& picture) {
  QString name = QString::fromStdString(picture);
  auto it = icons_.find(name);
  if (it != icons_.end()) return *it;
  QPixmap pm(ui::ProgramFile("Icons/" + name + ".png"));
  icons_.insert(name, pm);
  return pm;
}

QPixmap ProfileMenu::IconWithLabel(const ProfileIcon& icon) {
  // The line break keeps the two parts apart: "ab" with "c" and "a" with "bc" get different keys.
  const QString key = QString::fromStdString(icon.Picture) + '\n' + QString::fromStdString(icon.Label);
  auto it = labelled_.find(key);
  if (it != labelled_.end()) return *it;
  QPixmap pm = ui::LabelledIcon(IconPicture(icon.Picture), QString::fromStdString(icon.Label));
  labelled_.insert(key, pm);
  return pm;
}

void ProfileMenu::Build() {
  // Labels change when user profiles are saved; the pictures stay.
  labelled_.clear();
  // The model asks for sizes only and handles no pixmaps itself.
  model_.Build(catalogue_, RecentProfiles(store_), [this](const std::string& picture) {
    QPixmap pm = IconPicture(picture);
    // A missing picture is an icon of the usual size with the label alone.
    return pm.isNull() ? std::make_pair(kIconWidth, kIconHeight) : std::make_pair(pm.width(), pm.height());
  });
  Menu_Canvas->update();
}

// The labelled icons can stay cached, since their key holds both picture and label.
void ProfileMenu::RebuildRecentPage() {
  model_.RebuildRecentPage(catalogue_, RecentProfiles(store_));
  Menu_Canvas->update();
}

// Does nothing while the wait dialog shows or a slide is still running. The panel starts with
// width 0 at its right edge, 73 + 926 = 999, and takes its first step at once instead of waiting
// for the timer.
void ProfileMenu::OpenMenu() {
  if (wait_dialog_ && wait_dialog_->isVisible()) return;
  if (slide_timer_->isActive()) return;
  model_.StartOpening();
  slide_ = SlideSteps(home_.width(), home_.left());
  slide_next_ = 0;
  open_ = true;
  setGeometry(home_.left() + home_.width(), home_.top(), 0, home_.height());
  show();
  raise();
  SlideStep();
  slide_timer_->start();
}

// Takes one prepared step per call. The call after the last one stops the timer, sets the exact
// final place and starts the icon animation, which so waits until the panel stands still.
void ProfileMenu::SlideStep() {
  if (slide_next_ < slide_.size()) {
    auto [left, width] = slide_[slide_next_++];
    setGeometry(left, home_.top(), width, home_.height());
    return;
  }
  slide_timer_->stop();
  setGeometry(home_);
  Menu_Canvas->update();
  Ani->start();
}

// Can also interrupt a slide, hence both timers stop and the geometry goes back to its full size.
// open_ is cleared before the signal, so a listener that calls this again causes no second Closed.
void ProfileMenu::CloseMenu() {
  slide_timer_->stop();
  Ani->stop();
  hide();
  setGeometry(home_);
  const bool was_open = open_;
  open_ = false;
  if (was_open) emit Closed();
}

void ProfileMenu::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), kPanel);
}

void ProfileMenu::mousePressEvent(QMouseEvent* e) { e->accept(); }
void ProfileMenu::mouseReleaseEvent(QMouseEvent* e) { e->accept(); }
void ProfileMenu::mouseDoubleClickEvent(QMouseEvent* e) { e->accept(); }

bool ProfileMenu::eventFilter(QObject* watched, QEvent* e) {
  if (watched != Menu_Canvas) return QWidget::eventFilter(watched, e);
  switch (e->type()) {
    case QEvent::Paint: {
      // The image starts with undefined contents; the fill at the start of PaintCanvas covers all
      // of it. Drawing off screen first puts the finished picture on the canvas in one go.
      QImage off(Menu_Canvas->size(), QImage::Format_ARGB32_Premultiplied);
      QPainter q(&off);
      PaintCanvas(q);
      q.end();
      QPainter p(Menu_Canvas);
      p.drawImage(0, 0, off);
      return true;
    }
    case QEvent::MouseMove:
      CanvasMove(static_cast<QMouseEvent*>(e)->position().toPoint());
      return true;
    // Only the left button chooses; presses of other buttons are taken and ignored.
    case QEvent::MouseButtonPress:
      if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
        CanvasPress(static_cast<QMouseEvent*>(e)->position().toPoint());
      return true;
    case QEvent::MouseButtonRelease:
      emit ListRepaintRequested();
      return true;
    case QEvent::Wheel:
      // Pages with more than two rows of icons scroll by rows.
      if (model_.ScrollRows(static_cast<QWheelEvent*>(e)->angleDelta().y() > 0 ? -1 : 1))
        Menu_Canvas->update();
      return true;
    default:
      return QWidget::eventFilter(watched, e);
  }
}

// Paints from back to front: body, tabs, icons, then the texts at the bottom. The body ends 20
// pixels above the canvas's lower edge.
void ProfileMenu::PaintCanvas(QPainter& p) {
  const int w = Menu_Canvas->width(), h = Menu_Canvas->height();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  QFont font("Tahoma");
  font.setPointSize(9);
  p.setFont(font);
  p.fillRect(0, 0, w, h, kPanel);
  p.setPen(kEdge);
  p.setBrush(kPanel);
  // The half pixel offsets put the one pixel outline on pixel centres, which keeps it sharp under
  // antialiasing.
  p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 20 - 1), 5, 5);
  for (const ProfilePage& page : model_.Pages()) {
    QRectF tab(page.Left + 0.5, page.Top + 0.5, page.Width - 1, page.Height - 1);
    p.setPen(kEdge);
    // The selected tab has the colour of the body and so looks joined to it.
    p.setBrush(page.Selected ? kPanel : page.Hovered ? kTabHover : kTab);
    p.drawRoundedRect(tab, 5, 5);
    p.setPen(QColor(ui::kText));
    p.drawText(QRect(page.Left, page.Top + 8, page.Width, page.Height), Qt::AlignHCenter | Qt::AlignTop,
               QString::fromStdString(page.Caption));
  }
  for (const ProfileIcon& icon : model_.Current().Icons) {
    if (!model_.IconShown(icon)) continue;
    QPixmap pm = IconWithLabel(icon);
    QRect target = ToQRect(icon.Drawn).translated(0, model_.RowOffset());
    if (pm.isNull() || target.width() <= 0 || target.height() <= 0) continue;
    // At its natural size the picture is copied unscaled and stays crisp; scaling is left to the
    // sizes in between during the animation.
    if (target.size() == pm.size())
      p.drawPixmap(target.topLeft(), pm);
    else
      p.drawPixmap(target, pm);
  }
  if (model_.MoreShown()) {
    p.setPen(QColor(ui::kAccent));
    // The arrow points down while rows remain below, otherwise up.
    QString more =
        model_.MoreRowsBelow() ? QString::fromUtf8("More \u25BE") : QString::fromUtf8("More \u25B4");
    p.drawText(ToQRect(ProfileMenuModel::kMoreRect), Qt::AlignRight | Qt::AlignVCenter, more);
  }
  std::string name = model_.HoveredName();
  if (!name.empty()) {
    p.setPen(QColor(ui::kText));
    p.drawText(QRect(5, 280, w - 130, 16), Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(name));
  }
}

// One model call both updates the hover state and tells whether the hand cursor fits.
void ProfileMenu::CanvasMove(const QPoint& pt) {
  bool hand = model_.MouseMove(pt.x(), pt.y());
  Menu_Canvas->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
  Menu_Canvas->update();
}

// For a press elsewhere, such as on a tab, the model has already taken it in and a repaint is
// enough.
void ProfileMenu::CanvasPress(const QPoint& pt) {
  ProfileMenuModel::Press press = model_.MouseDown(pt.x(), pt.y());
  if (press.What == ProfileMenuModel::Press::kIcon) {
    Choose(press.Profile);
    return;
  }
  Menu_Canvas->update();
}

// The settings dialog is asked to refill before ProfileChosen goes out, and only if there are
// items. The recent page is rebuilt when ChooseProfile reports a change, and the menu closes last.
void ProfileMenu::Choose(int profile) {
  const std::string page = model_.Current().Caption;
  bool changed = tasks::ChooseProfile(list_, catalogue_, store_, profile, page);
  if (!list_.empty()) emit RefillOutputSettings();
  emit ProfileChosen(profile);
  if (changed) RebuildRecentPage();
  CloseMenu();
}

}  // namespace profiles
