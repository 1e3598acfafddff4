// Every request the windows of the main window emit has something that
// answers it: a receiver, or, until its feature is built, a hidden control.
// A new signal without a row, a row whose answer is gone, or a visible button
// that nobody listens to fails here.
//
// To add a window: put it in Senders(). To add a signal: add its row to
// Requests(). When a feature connects a hidden control, turn its row into
// kReceiver.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QMenu>
#include <QMetaMethod>
#include <QRadioButton>
#include <functional>
#include <map>
#include <set>

#include "app/about_dialog.h"
#include "app/help_dialog.h"
#include "app/main_window.h"
#include "app/progress_window.h"
#include "conversion/windows/merge_dialog.h"
#include "download/windows/download_dialog.h"
#include "download/windows/downloads_window.h"
#include "editing/windows/crop_dialog.h"
#include "editing/windows/effects_dialog.h"
#include "maintenance/windows/options_dialog.h"
#include "profiles/windows/output_settings_dialog.h"
#include "profiles/windows/profile_menu.h"
#include "profiles/windows/save_profile_dialog.h"
#include "support/program_folder.h"
#include "tasks/windows/info_dialog.h"
#include "tasks/windows/task_list_view.h"
#include "ui/message_dialog.h"
#include "ui/skin.h"
#include "ui/vex_button.h"
#include "ui/vex_scroll_bar.h"

namespace {

using app::TOrvane;

// QObject::isSignalConnected is protected; a pointer to it named through a
// derived class may be called on any object.
struct SignalProbe : QObject {
  static bool Connected(const QObject* o, const QMetaMethod& m) {
    auto connected = &SignalProbe::isSignalConnected;
    return (o->*connected)(m);
  }
};

bool Connected(const QObject* o, const char* signature) {
  int index = o->metaObject()->indexOfSignal(QMetaObject::normalizedSignature(signature));
  return index >= 0 && SignalProbe::Connected(o, o->metaObject()->method(index));
}

// The windows whose requests the main window answers, by the name rows use.
std::map<std::string, QObject*> Senders(TOrvane& w) {
  return {{"PaintBox1", w.PaintBox1},
          {"VexScrollBar1", w.VexScrollBar1},
          {"PRO_MENU", w.PRO_MENU},
          {"set_dialog", w.set_dialog},
          {"saveof", w.saveof},
          {"option", w.option},
          {"info", w.info},
          {"about", w.about},
          {"help", w.help},
          {"progress_window", w.progress_window},
          {"merge_dialog", w.merge_dialog},
          {"crop", w.crop},
          {"effects_dialog", w.effects_dialog},
          {"downloadfile", w.downloadfile},
          {"download_dialog", w.download_dialog}};
}

enum class Answer { kReceiver, kHidden };
struct Request {
  const char* sender;
  const char* signal;
  Answer answer;
  // For kHidden: true while the control that would emit it is hidden.
  std::function<bool(TOrvane&)> hidden = nullptr;
};

const std::vector<Request>& Requests() {
  static const std::vector<Request> rows = {
      // Task list rows: the play overlay (thumbnail click, double click,
      // " Preview") shows once its window exists.
      {"PaintBox1", "ClipRequested(int)", Answer::kReceiver},
      {"PaintBox1", "CropRequested(int)", Answer::kReceiver},
      {"PaintBox1", "EffectRequested(int)", Answer::kReceiver},
      {"PaintBox1", "PreviewRequested(int,bool)", Answer::kReceiver},
      {"PaintBox1", "SourceInfoRequested(int)", Answer::kReceiver},
      {"PaintBox1", "RetryRequested(int)", Answer::kReceiver},
      {"PaintBox1", "ShowFileRequested(QString)", Answer::kReceiver},
      {"PaintBox1", "ListChanged()", Answer::kReceiver},
      {"VexScrollBar1", "PositionChanged(int)", Answer::kReceiver},
      {"PRO_MENU", "ProfileChosen(int)", Answer::kReceiver},
      {"PRO_MENU", "RefillOutputSettings()", Answer::kReceiver},
      {"PRO_MENU", "ListRepaintRequested()", Answer::kReceiver},
      {"PRO_MENU", "Closed()", Answer::kReceiver},
      {"set_dialog", "SettingsApplied()", Answer::kReceiver},
      {"set_dialog", "UserProfilesChanged()", Answer::kReceiver},
      {"set_dialog", "MergeFlagChanged(bool)", Answer::kReceiver},
      {"merge_dialog", "MergeConfirmed(bool)", Answer::kReceiver},
      {"option", "AfterConversionChanged(int)", Answer::kReceiver},
      {"option", "CheckNowRequested()", Answer::kReceiver},
  };
  return rows;
}

// The signals a window's own classes declare (not those of Qt's classes).
std::vector<QMetaMethod> OwnSignals(const QObject* o) {
  std::vector<QMetaMethod> out;
  for (const QMetaObject* mo = o->metaObject(); mo && mo->className()[0] != 'Q'; mo = mo->superClass())
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i)
      if (mo->method(i).methodType() == QMetaMethod::Signal) out.push_back(mo->method(i));
  return out;
}

class MainWindowWiring : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::ClearSkinCache();
    ASSERT_EQ(w_.Initialise(), "");
  }
  void TearDown() override { ui::ClearSkinCache(); }

  testsupport::ProgramFolderScope dir_{testsupport::ProgramFolderScope::kData |
                                       testsupport::ProgramFolderScope::kCatalogue};
  TOrvane w_;
};

TEST_F(MainWindowWiring, EverySignalHasARow) {
  std::set<std::pair<std::string, std::string>> rows;
  for (const Request& r : Requests())
    rows.insert({r.sender, QMetaObject::normalizedSignature(r.signal).toStdString()});
  for (const auto& [name, sender] : Senders(w_)) {
    ASSERT_NE(sender, nullptr) << name;
    for (const QMetaMethod& m : OwnSignals(sender))
      EXPECT_TRUE(rows.count({name, m.methodSignature().toStdString()}))
          << name << " emits " << m.methodSignature().toStdString() << ", which has no row in Requests()";
  }
}

TEST_F(MainWindowWiring, EveryRequestIsReceivedOrItsControlHidden) {
  std::map<std::string, QObject*> senders = Senders(w_);
  for (const Request& r : Requests()) {
    SCOPED_TRACE(std::string(r.sender) + "::" + r.signal);
    ASSERT_TRUE(senders.count(r.sender));
    QObject* sender = senders[r.sender];
    ASSERT_GE(sender->metaObject()->indexOfSignal(QMetaObject::normalizedSignature(r.signal)), 0)
        << "no such signal";
    if (r.answer == Answer::kReceiver) {
      EXPECT_TRUE(Connected(sender, r.signal)) << "nothing receives it";
    } else {
      EXPECT_FALSE(Connected(sender, r.signal)) << "it is received now: make the row kReceiver";
      EXPECT_TRUE(r.hidden(w_)) << "its control shows, but nothing receives the request";
    }
  }
}

// Buttons and menu commands are requests too: each one shown has a receiver.
TEST_F(MainWindowWiring, EveryShownButtonAndMenuCommandIsReceived) {
  std::vector<QWidget*> windows{&w_};
  for (const auto& [name, sender] : Senders(w_))
    if (auto* widget = qobject_cast<QWidget*>(sender); widget && widget->isWindow())
      windows.push_back(widget);
  for (QWidget* window : windows) {
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
      if (b->isHidden() || qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) continue;
      bool received = false;
      for (const char* s : {"clicked(bool)", "pressed()", "released()", "toggled(bool)"})
        received |= Connected(b, s);
      EXPECT_TRUE(received) << window->objectName().toStdString() << ": button "
                            << b->objectName().toStdString() << " shows but does nothing";
    }
    for (QMenu* menu : window->findChildren<QMenu*>()) {
      for (QAction* a : menu->actions()) {
        // Radio entries (PopupMenu_done) only record a choice.
        if (a->isSeparator() || a->isCheckable() || !a->isVisible()) continue;
        EXPECT_TRUE(Connected(a, "triggered(bool)"))
            << menu->objectName().toStdString() << ": \"" << a->text().toStdString() << "\" does nothing";
      }
    }
  }
}

}  // namespace
