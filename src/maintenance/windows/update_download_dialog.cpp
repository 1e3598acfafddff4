/*
 * Drives an update from download to hand-over inside one modal dialog. RunFor resets the display
 * and queues Begin, which creates the download and starts a 50 ms timer; Tick then polls a
 * snapshot, refreshes the labels and the gauge, and leads to Finish, Fail or a plain close. Each
 * of these exits goes through Stop, which ends the polling and destroys download_. Finish writes
 * the target list before it starts the upgrader, and ends the program after that start has
 * succeeded.
 */
#include "maintenance/windows/update_download_dialog.h"

#include <unistd.h>

#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QTimer>
#include <cmath>

#include "maintenance/update_download.h"
#include "maintenance/update_install.h"
#include "maintenance/update_schedule.h"
#include "settings/settings_store.h"
#include "ui/message_dialog.h"
#include "ui/vex_button.h"
#include "ui/window_drag.h"

namespace maintenance {

namespace {
const char* const kNetworkText = "Can not updating, please check your network connection!";
const char* const kDownloadErrorText = "Downloading error! Please try again later.";
const char* const kFinishedText = "Downloading finished, the software will restart to complete update.";
const char* const kCancelText = "In updating process, are you sure to exit?";
}  // namespace

Tform_updata::Tform_updata(const settings::SettingsStore& store, QWidget* parent)
    : ui::CardDialog("Updating", QSize(420, 170), parent), store_(store) {
  setObjectName("Tform_updata");
  Label1 = new QLabel(this);
  Label1->setObjectName("Label1");
  Label1->setGeometry(24, 48, 200, 22);
  Label3 = new QLabel(this);
  Label3->setObjectName("Label3");
  Label3->setGeometry(296, 48, 100, 22);
  Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Gauge1 = new QProgressBar(this);
  Gauge1->setObjectName("Gauge1");
  Gauge1->setGeometry(24, 78, 372, 18);
  Gauge1->setTextVisible(false);
  cancel_button = new ui::TVexButton("updata_cancel", this);
  cancel_button->SetFallbackText("Cancel");
  cancel_button->setGeometry(306, 122, 90, 30);
  connect(cancel_button, &QAbstractButton::clicked, this, &Tform_updata::reject);
  timer_ = new QTimer(this);
  timer_->setInterval(50);
  connect(timer_, &QTimer::timeout, this, &Tform_updata::Tick);
  starter_ = [](const QString& program, const QStringList& args) {
    return QProcess::startDetached(program, args);
  };
}

Tform_updata::~Tform_updata() = default;

int Tform_updata::RunFor(const UpdateSource& source, const UpdateCheckResult& update, QWidget* over) {
  source_ = source;
  update_ = update;
  started_ = false;
  Label1->setText(QString("[1/%1]").arg(update.Manifest.Files.size()));
  Label3->clear();
  // A range of 0 to 0 would turn the bar into a busy animation, hence 0 to 1 until a length is
  // known.
  Gauge1->setRange(0, 1);
  Gauge1->setValue(0);
  // exec blocks, so Begin is queued and runs inside its event loop.
  QTimer::singleShot(0, this, &Tform_updata::Begin);
  ui::CentreOver(this, over);
  return exec();
}

void Tform_updata::Begin() {
  download_ = std::make_unique<UpdateDownload>(store_.program_folder(), source_, update_);
  download_->Start();
  timer_->start();
}

void Tform_updata::Tick() {
  if (!download_) return;
  UpdateDownload::Snapshot s = download_->Read();
  if (s.FileIndex > 0) Label1->setText(QString("[%1/%2]").arg(s.FileIndex).arg(s.FileCount));
  if (s.Length > 0) {
    // From here on reject asks before it gives up the download.
    started_ = true;
    // The gauge counts in KiB so that files over 2 GiB fit its range.
    Gauge1->setRange(0, static_cast<int>((s.Length + 1023) / 1024));
    // Both figures round up: 1025 bytes of 2049 give 2 of 3, and a finished file fills the gauge
    // exactly.
    Gauge1->setValue(static_cast<int>((s.Bytes + 1023) / 1024));
    // std::lrint rounds halves to even in the default rounding mode.
    Label3->setText(QString::number(std::lrint(100.0 * double(s.Bytes) / double(s.Length))) + " %");
  }
  switch (s.Now) {
    case UpdateDownload::State::kDone:
      return Finish();
    case UpdateDownload::State::kLengthFailed:
      return Fail(kNetworkText, "Tips");
    case UpdateDownload::State::kDownloadFailed:
      return Fail(s.Reason.empty() ? QString(kDownloadErrorText)
                                   : QString(kDownloadErrorText) + "\n" + QString::fromStdString(s.Reason));
    case UpdateDownload::State::kCancelled:
      Stop();
      // The base class's reject closes without the question that this class's own one asks.
      return QDialog::reject();
    default:
      return;
  }
}

void Tform_updata::Stop() {
  timer_->stop();
  download_.reset();  // cancels and waits for the current piece
}

// Stops before the message, so that Tick does not run behind it. Finish may have stopped already;
// a second Stop finds the timer idle and the pointer empty, and changes nothing.
void Tform_updata::Fail(const QString& message, const QString& title) {
  Stop();
  ui::ShowMessage(ui::TForm_Tips::kNotice, message, title);
  QDialog::reject();
}

void Tform_updata::Finish() {
  // Copied out first, since Stop destroys the download that supplies the list.
  std::vector<std::string> targets = download_->Targets();
  Stop();
  Label3->setText("100 %");
  ui::ShowMessage(ui::TForm_Tips::kNotice, kFinishedText, "Tips");
  std::string folder = store_.program_folder();
  QString upgrader = QString::fromStdString(folder) + "upgrade";
  if (!WriteUpdateDat(folder, targets)) return Fail(kDownloadErrorText);
  store_.SetDateCount(0);
  store_.SetDate(TodayText());
  if (!starter_(upgrader, {QString::number(::getpid())})) {
    RecoverInterruptedUpdate(folder);  // nothing half-handed-over stays behind
    return Fail(kDownloadErrorText);
  }
  accept();
  // The dialog has been closed as accepted by the time the program is told to end.
  if (end_program_) end_program_();
}

void Tform_updata::reject() {
  // Declining the question leaves the download running. Before a length is known there is no
  // question and the dialog closes at once.
  if (started_ && download_ && !ui::ShowMessage(ui::TForm_Tips::kQuestion, kCancelText)) return;
  Stop();
  QDialog::reject();
}

}  // namespace maintenance
