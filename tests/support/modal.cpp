/*
 * Lets a test act on a modal window from inside its event loop, with input sent to the top-level
 * window.
 */
#include "support/modal.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

namespace testsupport {

void WhenShown(QWidget* window, std::function<void()> step) {
  // Owned by the window, so it goes away with a window that never appears.
  auto* timer = new QTimer(window);
  QObject::connect(timer, &QTimer::timeout, window, [window, timer, step] {
    if (!window->isVisible()) return;
    // Stopped before the step, which may run an event loop of its own where the timer would fire
    // again.
    timer->stop();
    timer->deleteLater();
    step();
  });
  timer->start(5);
}

void SystemClick(QWidget* w) {
  QWidget* top = w->window();
  QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, w->mapTo(top, w->rect().center()));
}

void SystemKey(QWidget* w, Qt::Key key) { QTest::keyClick(w->window()->windowHandle(), key); }

void ClickToClose(QDialog& dialog, QWidget* button) {
  SystemClick(button);
  if (QTest::qWaitFor([&] { return !dialog.isVisible(); }, 2000)) return;
  ADD_FAILURE() << dialog.objectName().toStdString() << " stayed open after a click on "
                << button->objectName().toStdString();
  dialog.done(QDialog::Rejected);
}

}  // namespace testsupport
