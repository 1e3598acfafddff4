#pragma once
#include <QObject>
#include <functional>

#include "maintenance/update_check.h"

class QWidget;

namespace settings {
class SettingsStore;
}

namespace maintenance {
inline constexpr const char* kNoUpdateServerText = "No update server is configured.";
inline constexpr const char* kDamagedUpdateText =
    "The update is damaged or not from the publisher; nothing was changed.";

class TForm_havenew;
class TForm_nonew;
class Tform_updata;

// The update check behind the "Check update" button, the options dialog's
// check-now and the automatic schedule: asks the endpoint on a worker thread
// while the window stays alive, then shows the answer's dialog. UI thread.
class UpdateController : public QObject {
  Q_OBJECT
 public:
  UpdateController(const settings::SettingsStore& store, QWidget* main_window);

  // `interactive` false is the automatic check: no "no newer version"
  // dialog and no network message. An installed copy asks nothing: the
  // interactive check says where its updates come from.
  void CheckForUpdate(bool interactive);
  // The button that is disabled while a check runs.
  void SetCheckButton(QWidget* button) { check_button_ = button; }
  // What ends the program once an update is handed to the upgrader.
  void SetEndProgram(std::function<void()> end);
  // Tests stand in for the network.
  using Checker = std::function<UpdateCheckResult(const UpdateSource&, double)>;
  void SetChecker(Checker c) { checker_ = std::move(c); }
  bool Checking() const { return checking_; }

  TForm_havenew* havenew = nullptr;
  TForm_nonew* nonew = nullptr;
  Tform_updata* updata = nullptr;

 private:
  UpdateCheckResult RunCheck(const UpdateSource& source);

  const settings::SettingsStore& store_;
  QWidget* main_window_;
  QWidget* check_button_ = nullptr;
  Checker checker_;
  bool checking_ = false;
};

}  // namespace maintenance
