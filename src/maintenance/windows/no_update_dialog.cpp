/*
 * Tells the user that the installed version, read once while the dialog is built, is the newest,
 * and offers a button that opens a web page.
 */
#include "maintenance/windows/no_update_dialog.h"

#include <QDesktopServices>
#include <QLabel>
#include <QUrl>

#include "maintenance/installed_version.h"
#include "settings/program_folder.h"
#include "ui/vex_button.h"

namespace maintenance {

TForm_nonew::TForm_nonew(QWidget* parent) : ui::CardDialog("Check for Updates", QSize(400, 180), parent) {
  setObjectName("TForm_nonew");
  auto* text = new QLabel(this);
  text->setGeometry(24, 48, 352, 70);
  text->setWordWrap(true);
  text->setText(QString("You are using the newest version of Quintara (%1).")
                    .arg(QString::fromStdString(InstalledVersion(settings::ProgramFolder()))));
  page_button = new ui::TVexButton("nonew_page", this);
  page_button->SetFallbackText("Learn more");
  page_button->setGeometry(24, 134, 110, 30);
  // page_ is read at the click, so a page given by SetPage after construction is the one opened.
  connect(page_button, &QAbstractButton::clicked, this, [this] { QDesktopServices::openUrl(QUrl(page_)); });
  auto* ok = new ui::TVexButton("tips_ok", this);
  ok->SetFallbackText("OK");
  ok->SetAccent(true);
  ok->setGeometry(286, 134, 90, 30);
  connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
}

// An empty page hides the button, since there would be nothing to open.
void TForm_nonew::SetPage(const QString& page) {
  page_ = page;
  page_button->setVisible(!page.isEmpty());
}

}  // namespace maintenance
