/*
 * Lays out the About card once, in the constructor: a rich-text label above an accented OK button,
 * both owned by the dialog as its children and placed for its 420 x 240 size.
 */
#include "app/about_dialog.h"

#include <QLabel>

#include "maintenance/installed_version.h"
#include "settings/program_folder.h"
#include "ui/vex_button.h"

namespace app {

TForm_about::TForm_about(QWidget* parent) : ui::CardDialog("About Quintara", QSize(420, 240), parent) {
  setObjectName("TForm_about");
  auto* text = new QLabel(this);
  text->setGeometry(30, 46, 360, 140);
  text->setWordWrap(true);
  text->setTextFormat(Qt::RichText);
  // The version is looked up while the dialog is constructed, so one that is kept and reopened
  // goes on showing that text.
  text->setText(QString("<p style='font-size:20px; font-weight:bold;'>Quintara %1</p>")
                    .arg(QString::fromStdString(maintenance::InstalledVersion(settings::ProgramFolder()))) +
                "<p>Converts video and audio files between containers and codecs, with profiles tuned to "
                "phones, tablets, players and consoles.</p>"
                "<p>Built on FFmpeg, Qt and SDL.</p>");
  auto* ok = new ui::TVexButton("tips_ok", this);
  ok->SetFallbackText("OK");
  ok->SetAccent(true);
  ok->setGeometry(310, 198, 90, 28);
  connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
}

}  // namespace app
