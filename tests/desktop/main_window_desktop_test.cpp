// The main window on a real X server with a window manager: where it is
// placed, where its menus and choosers open, and how a drag moves it. The
// window manager's idea of the window's place (read with xdotool) is the
// oracle; the program's own idea must agree with it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "app/main_window.h"
#include "support/program_folder.h"
#include "tasks/windows/task_list_view.h"
#include "ui/message_dialog.h"
#include "ui/skin.h"
#include "ui/vex_button.h"
#include "ui/vex_scroll_bar.h"

namespace {

// The place of a window as the X server has it.
QRect XGeometry(QWidget* w) {
  QProcess p;
  p.start("xdotool", {"getwindowgeometry", "--shell", QString::number(w->winId())});
  if (!p.waitForFinished(5000)) return {};
  QRect r;
  for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
    auto value = [&](const char* key) { return line.mid(int(strlen(key)) + 1).toInt(); };
    if (line.startsWith("X=")) r.moveLeft(value("X"));
    if (line.startsWith("Y=")) r.moveTop(value("Y"));
    if (line.startsWith("WIDTH=")) r.setWidth(value("WIDTH"));
    if (line.startsWith("HEIGHT=")) r.setHeight(value("HEIGHT"));
  }
  return r;
}

// Real pointer input through the X server's test extension.
void Xdo(const QStringList& args) {
  QProcess p;
  p.start("xdotool", args);
  p.waitForFinished(5000);
  QTest::qWait(60);
}
void PointerTo(QPoint at) {
  QRect screen = QGuiApplication::primaryScreen()->geometry();
  at = QPoint(std::clamp(at.x(), screen.left(), screen.right()),
              std::clamp(at.y(), screen.top(), screen.bottom()));
  Xdo({"mousemove", QString::number(at.x()), QString::number(at.y())});
}

void Shot(const QString& name) {
  QString dir = qEnvironmentVariable("QUINTARA_SHOTS");
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  QScreen* screen = QGuiApplication::primaryScreen();
  QSize size = screen->size();
  QString file =
      name.endsWith("screen") ? name : name + QString("_%1x%2").arg(size.width()).arg(size.height());
  screen->grabWindow(0).save(dir + "/" + file + ".png");
}

class MainWindowDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::ClearSkinCache();
    tips_.SetAnswerer([](ui::TForm_Tips&) { return false; });
    ui::SetMessageDialog(&tips_);
    window_ = std::make_unique<app::TOrvane>();
    ASSERT_EQ(window_->Initialise(), "");
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get(), 5000));
    // The window manager has placed it once X and the program agree.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !XGeometry(window_.get()).isEmpty(); }, 5000));
    Settled();
  }
  void TearDown() override {
    window_.reset();
    ui::SetMessageDialog(nullptr);
    ui::ClearSkinCache();
  }
  QPoint Real() { return XGeometry(window_.get()).topLeft(); }
  // The place once the window system has stopped moving the window.
  QPoint Settled() {
    QPoint last = Real();
    for (int i = 0; i < 50; ++i) {
      QTest::qWait(100);
      QPoint now = Real();
      if (now == last && window_->mapToGlobal(QPoint(0, 0)) == now) return now;
      last = now;
    }
    return last;
  }
  QRect Available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

  testsupport::ProgramFolderScope dir_{testsupport::ProgramFolderScope::kData |
                                       testsupport::ProgramFolderScope::kCatalogue |
                                       testsupport::ProgramFolderScope::kOutputVideo};
  ui::TForm_Tips tips_;
  std::unique_ptr<app::TOrvane> window_;
};

TEST_F(MainWindowDesktop, OpensCentredWhereTheProgramKnowsIt) {
  QRect real = XGeometry(window_.get());
  EXPECT_EQ(real.size(), QSize(1000, std::min(650, std::max(Available().height(), 600))));
  EXPECT_EQ(real.center().x(), Available().center().x()) << real.x();
  EXPECT_LE(std::abs(real.center().y() - Available().center().y()), 1) << real.y();
  EXPECT_EQ(window_->mapToGlobal(QPoint(0, 0)), real.topLeft());
}

TEST_F(MainWindowDesktop, MenusOpenUnderTheirButtons) {
  struct Case {
    ui::TVexButton* button;
    QMenu* menu;
    QPoint offset;  // of the menu from the button's top-left corner
    const char* shot;
  };
  const Case cases[] = {{window_->VexButton1, window_->PopupMenu_info, {0, 20}, "window_menu_info"},
                        {window_->VexButton9, window_->PopupMenu3, {0, 64}, "window_menu_add"}};
  for (const Case& c : cases) {
    QPoint button = Real() + c.button->geometry().topLeft();
    PointerTo(button + QPoint(c.button->width() / 2, c.button->height() / 2));
    Xdo({"click", "1"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.menu->isVisible(); }, 5000)) << c.shot;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !XGeometry(c.menu).isEmpty(); }, 3000));
    QTest::qWait(200);
    // Left of its place only where the screen ends.
    QRect menu = XGeometry(c.menu);
    QPoint expected = button + c.offset;
    expected.setX(std::min(expected.x(), Available().right() + 1 - menu.width()));
    EXPECT_EQ(menu.topLeft(), expected) << c.shot;
    Shot(c.shot);
    Xdo({"key", "Escape"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c.menu->isVisible(); }, 3000)) << c.shot;
  }
}

TEST_F(MainWindowDesktop, TheFileChooserOpensOverTheWindow) {
  QRect chooser;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!d || !d->isVisible()) return;
    QTest::qWait(300);
    chooser = XGeometry(d);
    d->reject();
  });
  poll.start(50);
  QPoint add = Real() + window_->ADD_VIDEO->geometry().center();
  PointerTo(add);
  Xdo({"click", "1"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !chooser.isEmpty(); }, 5000));
  QRect real = XGeometry(window_.get());
  EXPECT_TRUE(real.contains(chooser.center())) << chooser.x() << "," << chooser.y();
  EXPECT_LE((chooser.center() - real.center()).manhattanLength(), 40);
}

TEST_F(MainWindowDesktop, ADragMovesTheWindowByTheDragAndKeepsItsTitleBarOnScreen) {
  // Pressed on the background in the title bar, or low in the window.
  auto drag = [&](QPoint by, QPoint at = {500, 12}) {
    QPoint from = Real() + at;
    PointerTo(from);
    Xdo({"mousedown", "1"});
    for (int i = 1; i <= 8; ++i) PointerTo(from + by * i / 8);
    Xdo({"mouseup", "1"});
  };
  QPoint before = Real();
  for (QPoint by : {QPoint(-200, 80), QPoint(150, -40)}) {
    drag(by);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Real() == before + by; }, 5000))
        << by.x() << "," << by.y() << ": " << Real().x() << "," << Real().y();
    EXPECT_EQ(Settled(), before + by);
    before = Real();
  }
  // Pressed low in the window and taken to the top-left corner of the
  // screen: the title bar stays inside, a grip of it on screen.
  drag({-3000, -3000}, {40, window_->height() - 18});
  QPoint kept = Settled();
  EXPECT_EQ(kept.y(), Available().top());
  EXPECT_LT(kept.x(), Available().left());
  EXPECT_GE(kept.x() + 1000, Available().left() + 100);
  // Down to the screen's bottom edge: the title bar does not leave.
  drag({0, 3000});
  QPoint low = Settled();
  EXPECT_GT(low.y(), kept.y());
  EXPECT_LE(low.y() + 30, Available().bottom() + 1);
}

// For a look: the rows of sources without pictures.
TEST_F(MainWindowDesktop, AudioOnlyRows) {
  window_->AddFiles({testsupport::Fixture("audio.mp3"), testsupport::Fixture("audio.wav")});
  ASSERT_EQ(window_->TaskList().count(), 2);
  window_->RepaintList();
  QTest::qWait(300);
  Shot("window_audio_rows");
}

// Run on a 1024 x 600 screen.
TEST_F(MainWindowDesktop, OnASmallScreenTheListIsShorterAndNothingIsOffScreen) {
  if (Available().height() >= app::TOrvane::kFullHeight)
    GTEST_SKIP() << "needs a screen lower than the window";
  QRect real = XGeometry(window_.get());
  EXPECT_TRUE(Available().contains(real))
      << real.x() << "," << real.y() << " " << real.width() << "x" << real.height();
  EXPECT_EQ(real.height(), std::max(Available().height(), int(app::TOrvane::kMinimumHeight)));
  const int loss = app::TOrvane::kFullHeight - real.height();
  EXPECT_EQ(window_->PaintBox1->height(), 470 - loss);
  EXPECT_EQ(window_->VexScrollBar1->height(), 470 - loss);
  const QWidget* controls[] = {window_->run_button, window_->Edit1, window_->merge_button,
                               window_->Set_button, window_->FORMAT_BUTTON};
  for (const QWidget* w : controls) {
    QRect on_screen(real.topLeft() + w->geometry().topLeft(), w->size());
    EXPECT_TRUE(real.contains(on_screen)) << w->objectName().toStdString();
  }
  // The right column still clears the tool bar and the start button.
  EXPECT_GE(window_->FORMAT_BUTTON->y(), window_->ADD_VIDEO->geometry().bottom() + 1);
  EXPECT_GE(window_->run_button->y(), window_->Set_button->geometry().bottom() + 1);
  // Five rows scroll in the shorter list.
  window_->AddFiles({testsupport::Fixture("av.mp4"), testsupport::Fixture("audio.mp3"),
                     testsupport::Fixture("av.avi"), testsupport::Fixture("av.flv")});
  window_->RepaintList();
  EXPECT_EQ(window_->TaskList().count(), 4);
  EXPECT_LT(window_->VexScrollBar1->VisibleHeight(), window_->VexScrollBar1->MaxHeight());
  QTest::qWait(300);
  Shot("window_small_screen");
}

}  // namespace
