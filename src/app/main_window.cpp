/*
 * Builds the frameless main window at fixed pixel positions and handles its painting, dragging,
 * wheel and key input. The constructor's order matters, because later steps use widgets made by
 * earlier ones: the list view takes the scroll bar, and the bottom bar's tab order needs the list
 * view. Several buttons share one rectangle, and their visibility decides which of them the user
 * gets. Keyboard focus rests in an off-screen line edit, whose key presses the event filter offers
 * to the list's key handling.
 */
#include "app/main_window.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include "app/about_dialog.h"
#include "app/help_dialog.h"
#include "app/main_list_adapter.h"
#include "app/main_run_view.h"
#include "app/progress_window.h"
#include "conversion/batch_runner.h"
#include "conversion/encoder_event_bridge.h"
#include "conversion/merge_run.h"
#include "conversion/merge_session.h"
#include "conversion/silent_track.h"
#include "engine/ff_decoder.h"
#include "engine/ff_encoder.h"
#include "engine/ff_player.h"
#include "profiles/windows/profile_menu.h"
#include "tasks/windows/task_list_view.h"
#include "ui/skin.h"
#include "ui/vex_button.h"
#include "ui/vex_scroll_bar.h"
#include "ui/window_drag.h"

namespace app {
namespace {

// The parent owns the button, so callers just keep the pointer. An empty tip leaves the button
// without a tooltip.
ui::TVexButton* Button(QWidget* parent, const char* name, QRect place, const QString& fallback,
                       const QString& tip = QString()) {
  auto* b = new ui::TVexButton(name, parent);
  b->setGeometry(place);
  b->SetFallbackText(fallback);
  if (!tip.isEmpty()) b->setToolTip(tip);
  return b;
}

QLabel* SummaryLabel(QWidget* parent, const char* name, int x, int y) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setGeometry(x, y, 200, 20);
  l->setAttribute(Qt::WA_TranslucentBackground);
  return l;
}

}  // namespace

TOrvane::TOrvane(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
  setObjectName("TOrvane");
  setWindowTitle("Quintara");
  // The size is fixed because the controls are placed by absolute coordinates, with no layout to
  // move them.
  setFixedSize(1000, 650);
  background_ = ui::SkinPicture("main_back");
  main_back = this;
  CreateTitleBar();
  CreateToolBar();
  VexScrollBar1 = new ui::TVexScrollBar(this);
  VexScrollBar1->setObjectName("VexScrollBar1");
  VexScrollBar1->setGeometry(734, 115, 17, 470);
  PaintBox1 = new tasks::windows::TaskListView(task_list_, VexScrollBar1, this);
  PaintBox1->setObjectName("PaintBox1");
  PaintBox1->setGeometry(1, 115, 728, 470);
  // Tab alone gives the list the focus. A click on it leaves the focus where it was, normally in
  // Edit3, where the keys are caught.
  PaintBox1->setFocusPolicy(Qt::TabFocus);
  LOGO_IMAGE = new QLabel(this);
  LOGO_IMAGE->setObjectName("LOGO_IMAGE");
  LOGO_IMAGE->setGeometry(1, 113, 753, 473);
  LOGO_IMAGE->setPixmap(ui::SkinPicture("LOGO_IMAGE"));
  LOGO_IMAGE->setCursor(Qt::ArrowCursor);
  LOGO_IMAGE->hide();
  CreateProfileArea();
  CreateBottomBar();
  PRO_MENU = new profiles::ProfileMenu(catalogue_, task_list_, settings_, this);
  CreateMenus();
  CreateEngine();
  CreateDialogs();
  CreateMerge();
  CreatePlayer();
  CreateDownloads();
  Timer_close = new QTimer(this);
  Timer_close->setObjectName("Timer_close");
  connect(Timer_close, &QTimer::timeout, this, [this] {
    // A QTimer repeats until it is stopped. Started with a zero interval, it would call close()
    // again and again if the window declined to close.
    Timer_close->stop();
    close();
  });
  about = new TForm_about(this);
  help = new TForm_help(this);
}

// Runs while the child widgets still exist: QWidget's destructor deletes them after this body and
// after the window's own members are gone.
TOrvane::~TOrvane() { ReleaseAtExit(); }

void TOrvane::CreateTitleBar() {
  VexButton8 = Button(this, "VexButton8", {703, 1, 43, 26}, "f", "Facebook");
  VexButton4 = Button(this, "VexButton4", {748, 1, 43, 26}, "Upd", "Check update");
  VexButton3 = Button(this, "VexButton3", {793, 1, 48, 26}, "Opt", "Option");
  VexButton2 = Button(this, "VexButton2", {843, 1, 37, 26}, "?", "Help center");
  VexButton1 = Button(this, "VexButton1", {880, 1, 41, 26}, QString::fromUtf8("\u2630"), "Menu");
  VexButton6 = Button(this, "VexButton6", {923, 1, 40, 26}, QString::fromUtf8("\u2013"), "Minimize");
  yyysys_max = Button(this, "yyysys_max", {963, 1, 32, 26}, QString::fromUtf8("\u2715"), "Close");
  connect(VexButton6, &QAbstractButton::clicked, this, &QWidget::showMinimized);
  connect(yyysys_max, &QAbstractButton::clicked, this, &TOrvane::yyysys_maxClick);
  // The lambda reads the pointer at the click, so it can be connected here although the help
  // dialog is created at the end of the constructor.
  connect(VexButton2, &QAbstractButton::clicked, this, [this] { help->RunCentred(this); });
  connect(VexButton8, &QAbstractButton::clicked, this, [this] { OpenLink(settings::links::kFacebookPage); });
}

void TOrvane::CreateToolBar() {
  ADD_VIDEO = Button(this, "ADD_VIDEO", {15, 36, 151, 64}, "Add Files");
  VexButton9 = Button(this, "VexButton9", {168, 36, 55, 64}, QString::fromUtf8("\u25BE"));
  DOWNLOAD_VIDEO = Button(this, "DOWNLOAD_VIDEO", {225, 36, 200, 64}, "Download Video");
  videofile_button = Button(this, "videofile_button", {427, 36, 57, 64}, "Files", "Downloaded videos");
  Clear_button = Button(this, "Clear_button", {486, 36, 142, 64}, "Clear List");
  // Starts disabled like the run button; the list adapter's SetListCommandsEnabled switches the
  // two together.
  Clear_button->setEnabled(false);
}

void TOrvane::CreateProfileArea() {
  FORMAT_BUTTON = Button(this, "FORMAT_BUTTON", {760, 152, 237, 40}, "");
  // TColor 986380 is $0F0D0C: red 0x0C, green 0x0D, blue 0x0F.
  FORMAT_BUTTON->SetCaptionColor(QColor(0x0C, 0x0D, 0x0F));
  // A bare widget that marks a clickable area and shows the hand cursor. The window paints the
  // profile picture beneath it in paintEvent, and eventFilter handles its click.
  PaintBox2 = new QWidget(this);
  PaintBox2->setObjectName("PaintBox2");
  PaintBox2->setGeometry(777, 200, 200, 230);
  PaintBox2->setCursor(Qt::PointingHandCursor);
  PaintBox2->installEventFilter(this);
  Label1 = SummaryLabel(this, "Label1", 792, 472);
  Label2 = SummaryLabel(this, "Label2", 792, 496);
  Label3 = SummaryLabel(this, "Label3", 792, 520);
  Set_button = Button(this, "Set_button", {905, 554, 85, 23}, "Settings");
}

void TOrvane::CreateBottomBar() {
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName("Edit1");
  Edit1->setGeometry(106, 613, 370, 15);
  Edit1->setFrame(false);
  Edit1->setReadOnly(true);
  VexButton7 = Button(this, "VexButton7", {480, 609, 31, 23}, "...", "Choose the output folder");
  VexButton5 = Button(this, "VexButton5", {521, 609, 90, 23}, "Open", "Open the output folder");
  merge_button = Button(this, "merge_button", {625, 590, 127, 29}, "Merge");
  Join_check = new QCheckBox(this);
  Join_check->setObjectName("Join_check");
  Join_check->move(618, 614);
  Join_check->hide();
  run_button = Button(this, "run_button", {835, 601, 135, 38}, "Start conversion");
  run_button->SetAccent(true);
  run_button->setEnabled(false);
  // Lies exactly over the run button, so one of the two has to be hidden at any time.
  cancel_button = Button(this, "cancel_button", {835, 601, 135, 38}, "Cancel");
  cancel_button->hide();
  // Pause, resume and merge share this rectangle; the run view shows one of them according to the
  // state of the run.
  pause_button = Button(this, "pause_button", {625, 590, 127, 29}, "Pause");
  resume_button = Button(this, "resume_button", {625, 590, 127, 29}, "Resume");
  stop_after_button = Button(this, "stop_after_button", {612, 622, 218, 22}, "Stop after the running tasks");
  for (QWidget* w : {static_cast<QWidget*>(pause_button), static_cast<QWidget*>(resume_button),
                     static_cast<QWidget*>(stop_after_button)})
    w->hide();
  total_label = new QLabel(this);
  total_label->setObjectName("total_label");
  total_label->setGeometry(106, 631, 370, 16);
  total_label->hide();
  Edit3 = new QLineEdit(this);
  Edit3->setObjectName("Edit3");
  // Placed outside the window rather than hidden, because a hidden widget cannot hold the keyboard
  // focus.
  Edit3->setGeometry(-200, -200, 10, 10);
  Edit3->installEventFilter(this);
  // Tab from the resting place goes to the list first.
  QWidget::setTabOrder(Edit3, PaintBox1);
  setAcceptDrops(true);
  connect(VexButton7, &QAbstractButton::clicked, this, &TOrvane::VexButton7Click);
  connect(VexButton5, &QAbstractButton::clicked, this, &TOrvane::VexButton5Click);
}

void TOrvane::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!background_.isNull()) {
    // The controls below the tool bar moved up by the list's loss; so does
    // their background.
    const int top = 113;
    p.drawPixmap(0, 0, background_, 0, 0, width(), top);
    // The strip above row 113 is copied unchanged; below it the source starts shrink_ rows further
    // down. With a shrink_ of 20, window row 113 would show picture row 133, which keeps the
    // painted frames behind the moved controls.
    p.drawPixmap(0, top, background_, 0, top + shrink_, width(), height() - top);
  } else {
    // Without a skin picture the window is drawn plainly: back colour, a 30-pixel title strip, a
    // white list area shortened by the same shrink_, and the name as text.
    p.fillRect(rect(), QColor(ui::kWindowBack));
    p.fillRect(QRect(0, 0, width(), 30), QColor(ui::kAccent));
    p.fillRect(QRect(1, 115, 728, 470 - shrink_), Qt::white);
    p.setPen(Qt::white);
    p.drawText(QRect(12, 0, 300, 30), Qt::AlignVCenter, "Quintara");
  }
  // Drawn by the window after the background, at the widget's corner, so it shows through the
  // empty PaintBox2.
  if (!profile_picture_.isNull()) p.drawPixmap(PaintBox2->geometry().topLeft(), profile_picture_);
}

void TOrvane::mousePressEvent(QMouseEvent* e) {
  // A left press on the window itself closes the profile menu.
  if (e->button() == Qt::LeftButton && PRO_MENU->IsOpen()) PRO_MENU->CloseMenu();
  // Reached whether or not a menu was closed, since a frameless window has no system title bar to
  // be moved by.
  ui::StartWindowDrag(this, e);
}

bool TOrvane::eventFilter(QObject* watched, QEvent* e) {
  // Opens on the release, not the press. A plain QWidget passes the press on to its parent, so
  // mousePressEvent has already closed a menu that was open. The event is not consumed here.
  if (watched == PaintBox2 && e->type() == QEvent::MouseButtonRelease) PRO_MENU->OpenMenu();
  // Edit3 holds the focus between uses; the list's keys must not become edits.
  if (watched == Edit3 && e->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(e))) return true;
  // Keys that HandleKey declines also come this way and reach the line edit as usual, which lets
  // Tab move the focus on.
  return QWidget::eventFilter(watched, e);
}

// Wheel turns that no child widget has taken scroll the list. The direction alone is passed on,
// not the distance.
void TOrvane::wheelEvent(QWheelEvent* e) { PaintBox1->WheelScroll(e->angleDelta().y() > 0); }

}  // namespace app
