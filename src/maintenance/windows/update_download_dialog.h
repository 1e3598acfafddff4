#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "maintenance/update_check.h"
#include "ui/card_dialog.h"
#include "ui/message_dialog.h"

class QLabel;
class QProgressBar;
class QTimer;

namespace settings {
class SettingsStore;
}

namespace maintenance {
class UpdateDownload;

// "Updating": downloads the files of an update (Label1 "[i/n]", Gauge1 the
// bytes of the current file, Label3 the percentage), hands them to the
// upgrader and ends the program. It starts itself one tick after showing.
class Tform_updata : public ui::CardDialog {
  Q_OBJECT
 public:
  Tform_updata(const settings::SettingsStore& store, QWidget* parent = nullptr);
  ~Tform_updata() override;

  // Shows the dialog modally for the files of `update` (a kNewer answer of
  // the check), centred over `over`.
  int RunFor(const UpdateSource& source, const UpdateCheckResult& update, QWidget* over);

  // What ends the program once the upgrader runs (the application sets it).
  void SetEndProgram(std::function<void()> end) { end_program_ = std::move(end); }
  // What starts the upgrader with this process's id; false when it cannot.
  using Starter = std::function<bool(const QString& program, const QStringList& args)>;
  void SetStarter(Starter s) { starter_ = std::move(s); }

  QLabel* Label1 = nullptr;
  QProgressBar* Gauge1 = nullptr;
  QLabel* Label3 = nullptr;
  ui::TVexButton* cancel_button = nullptr;

 public slots:
  void reject() override;

 private:
  void Begin();
  void Tick();
  void Finish();
  void Fail(const QString& message, const QString& title = ui::TForm_Tips::kDefaultTitle);
  void Stop();

  const settings::SettingsStore& store_;
  UpdateSource source_;
  UpdateCheckResult update_;
  std::unique_ptr<UpdateDownload> download_;
  QTimer* timer_ = nullptr;
  std::function<void()> end_program_;
  Starter starter_;
  bool started_ = false;  // the gauge has started
};

}  // namespace maintenance
