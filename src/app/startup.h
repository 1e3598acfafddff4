#pragma once

class QApplication;

namespace app {

// Everything from launch to the event loop: the single-instance rule, the
// windows in their order, the main window's initialisation (a failure is
// shown and ends the program), the splash, then the loop. Returns the
// program's exit status.
int RunApplication(QApplication& application);

// The text start-up shows for a failure code.
inline constexpr const char* kInitFailedText = "Initialization failed, please reinstall! Code=";

}  // namespace app
