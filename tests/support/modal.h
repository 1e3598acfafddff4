#pragma once
// Driving modal windows as the window system does, so that modality applies:
// clicks and keys go to the window under them, not straight to a widget.
#include <QDialog>
#include <functional>

namespace testsupport {

// Runs `step` once `window` is on screen, from inside its modal loop.
void WhenShown(QWidget* window, std::function<void()> step);
// A left click on the middle of `w`, delivered through its window.
void SystemClick(QWidget* w);
void SystemKey(QWidget* w, Qt::Key key);
// Clicks `button` of `dialog` and expects the dialog to close; if it stays
// open, the test fails and the dialog is closed so the test goes on.
void ClickToClose(QDialog& dialog, QWidget* button);

}  // namespace testsupport
