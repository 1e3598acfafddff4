// The main window's initialisation, first show and release at exit.
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <algorithm>

#include "app/main_window.h"
#include "conversion/container_encoder.h"
#include "conversion/encoder_event_bridge.h"
#include "conversion/system_power.h"
#include "download/download_thread.h"
#include "editing/windows/effects_dialog.h"
#include "engine/engine_libraries.h"
#include "engine/ff_encoder.h"
#include "engine/ff_player.h"
#include "engine/temporary_output.h"
#include "engine/wave_player.h"
#include "maintenance/update_schedule.h"
#include "preview/windows/preview_window.h"
#include "profiles/profile_summary.h"
#include "profiles/user_profiles.h"
#include "profiles/windows/profile_menu.h"
#include "tasks/windows/task_list_view.h"
#include "ui/profile_label.h"
#include "ui/skin.h"
#include "ui/vex_button.h"
#include "ui/vex_scroll_bar.h"
#include "ui/wait_dialog.h"
#include "ui/window_drag.h"

namespace app {

QString TOrvane::Initialise() {
  setMask(ui::RoundedRegion(width(), height(), 11));
  LOGO_IMAGE->show();
  VexScrollBar1->SetVisibleHeight(470);
  VexScrollBar1->SetMaxHeight(470);

  const std::string data = settings_.program_folder() + "Data";
  // The libraries are linked, so "loaded" says nothing about this program
  // folder: its Data folder is checked on every initialisation.
  if (!engine::LoadEngineLibraries(data)) return "001";
  engine::RegisterFilter("nativeeq");
  engine::RegisterFilter("nativehue");
  // The player runs on the same linked libraries; its check is the same one.
  if (!engine::LoadEngineLibraries(data)) return "002";
  if (!engine::SdlLibraryLoaded() && !engine::LoadSdlLibrary(data, "SDL.dll")) return "002-1";

  if (!profiles::LoadCatalogue(settings_.program_folder() + "format.dat", catalogue_)) return "003";
  if (!effects_dialog->OverlayOpens()) return "005";
  profiles::LoadUserProfiles(profiles::UserIni(settings_.folders().Config), catalogue_);
  conversion::HideProfilesWithoutEncoder(catalogue_);
  PRO_MENU->Build();

  // A stored index can outlive the catalogue it was written for (a hand
  // edit, a smaller catalogue after an update): fall back to the first.
  int current = settings_.DefaultProfile();
  catalogue_.CurrentProfile = catalogue_.Valid(current) ? current : 0;
  if (catalogue_.Valid(catalogue_.CurrentProfile)) {
    FORMAT_BUTTON->SetCaption(QString::fromStdString(catalogue_.Current().ShortName));
    ShowSummary(catalogue_.CurrentProfile);
  }
  Edit1->setText(QString::fromStdString(settings_.OutputDIR()));
  // A killed run of the program left its temporary outputs there.
  engine::RemoveStaleTemporaryOutputs(settings_.OutputDIR());
  return QString();
}

void TOrvane::ShowSummary(int profile) {
  if (!catalogue_.Valid(profile)) return;
  const profiles::TFormat& f = catalogue_.Profiles[profile];
  std::optional<profiles::ItemEncoders> first;
  if (!task_list_.empty())
    first = profiles::ItemEncoders{task_list_[0].VideoEncoder, task_list_[0].AudioEncoder};
  profiles::ProfileSummary s = profiles::SummaryOf(f, first);
  Label1->setText(QString::fromStdString(s.Format));
  Label2->setText(QString::fromStdString(s.VideoCodec));
  Label3->setText(QString::fromStdString(s.AudioCodec));
  PaintProfilePicture();
}

void TOrvane::PaintProfilePicture() {
  if (!catalogue_.Valid(catalogue_.CurrentProfile)) return;
  const profiles::TFormat& f = catalogue_.Current();
  QPixmap picture(ui::ProgramFile("Format/" + QString::fromStdString(f.Picture) + ".png"));
  // A missing picture leaves the background.
  summary_label_ = QString::fromStdString(f.ShortName);
  profile_picture_ = picture.isNull() ? QPixmap() : ui::LabelledPicture(picture, summary_label_);
  update(PaintBox2->geometry());
}

void TOrvane::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  FormShow();
}

void TOrvane::setVisible(bool visible) {
  if (visible && !isVisible()) PlaceOnScreen();
  QWidget::setVisible(visible);
}

void TOrvane::PlaceOnScreen() {
  if (!isMinimized()) FitHeight(ui::AvailableArea(this).height());
  ui::CentreOver(this, nullptr);
}

void TOrvane::FitHeight(int available) {
  constexpr int kBelowToolBar = 113;
  const int shrink = kFullHeight - std::clamp(available, kMinimumHeight, kFullHeight);
  if (full_places_.empty())
    for (QObject* o : children()) {
      auto* w = qobject_cast<QWidget*>(o);
      if (w && !w->isWindow() && w->geometry().top() >= kBelowToolBar)
        full_places_.emplace_back(w, w->geometry());
    }
  if (shrink == shrink_) return;
  shrink_ = shrink;
  PaintBox1->SetListHeight(470 - shrink);
  for (auto& [w, place] : full_places_) {
    if (w == PaintBox1 || w == VexScrollBar1 || w == LOGO_IMAGE)
      w->setGeometry(place.adjusted(0, 0, 0, -shrink));
    else
      w->setGeometry(place.translated(0, -shrink));
  }
  VexScrollBar1->SetVisibleHeight(PaintBox1->height());
  PRO_MENU->SetHome(PRO_MENU->geometry());
  setFixedSize(width(), kFullHeight - shrink);
  setMask(ui::RoundedRegion(width(), height(), 11));
  PaintBox1->Repaint();
}

void TOrvane::FormShow() {
  if (!first_show_) return;
  first_show_ = false;
  // The check runs from the event loop, not inside the show: an update it
  // hands to the upgrader ends the program by closing this window, which
  // only ends a program whose loop runs.
  if (maintenance::CountProgramDay(settings_, maintenance::TodayText()) && automatic_update_check_)
    QTimer::singleShot(0, this, [this] { automatic_update_check_(); });
}

void TOrvane::changeEvent(QEvent* e) {
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) Edit3->setFocus();
  QWidget::changeEvent(e);
}

void TOrvane::SetWaitDialog(ui::TForm_wait* wait) {
  wait_ = wait;
  PRO_MENU->SetWaitDialog(wait);
  preview->SetWaitDialog(wait);
}

void TOrvane::ForceForeground() {
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

void TOrvane::ShutdownComputer(bool restart) {
  if (power_) power_->ShutdownComputer(restart);
}

void TOrvane::ReleaseAtExit() {
  if (released_) return;
  released_ = true;
  bridge_->Progress = nullptr;
  bridge_->TaskEnd = nullptr;
  bridge_->BatchEnd = nullptr;
  encoder_->Stop();
  // The transfers end as failed; their last row updates run here, before
  // the rows go, and take their partial files away.
  download::TDownloadThread::StopAll();
  QCoreApplication::sendPostedEvents(this);
  player_->ClosePlayer();
  engine::StopWave();
  // The merge work folder keeps no parts between runs of the program.
  QDir merge(QString::fromStdString(settings_.folders().MergeFolder()));
  for (const QFileInfo& fi : merge.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
    QFile::Permissions p = fi.permissions();
    bool read_only = !(p & QFile::WriteOwner);
    if (!read_only) QFile::remove(fi.absoluteFilePath());
  }
}

}  // namespace app
