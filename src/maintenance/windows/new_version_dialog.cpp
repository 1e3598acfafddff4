/*
 * Builds the dialog that announces a newer version and turns the user's choice into a dialog
 * result. The constructor lays out the fixed controls, and Fill supplies the texts and addresses
 * before the dialog is run. Download ends it with accept and Later with reject, so the caller
 * decides from the result whether to fetch anything.
 */
#include "maintenance/windows/new_version_dialog.h"

#include <QDesktopServices>
#include <QLabel>
#include <QUrl>

#include "ui/vex_button.h"

namespace maintenance {

TForm_havenew::TForm_havenew(QWidget* parent) : ui::CardDialog("New Version", QSize(460, 300), parent) {
  setObjectName("TForm_havenew");
  auto* title = new QLabel("A new version of Quintara is available.", this);
  title->setGeometry(24, 42, 412, 22);
  QFont f = title->font();
  f.setBold(true);
  title->setFont(f);
  Label1 = new QLabel(this);
  Label1->setObjectName("Label1");
  Label1->setGeometry(24, 70, 412, 140);
  Label1->setWordWrap(true);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Plain text shows any markup in the notes literally instead of rendering it.
  Label1->setTextFormat(Qt::PlainText);
  Label2 = new QLabel(this);
  Label2->setObjectName("Label2");
  Label2->setGeometry(24, 214, 412, 22);
  Label2->setTextFormat(Qt::RichText);
  Label2->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  connect(Label2, &QLabel::linkActivated, this,
          [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); });

  log_button = new ui::TVexButton("havenew_log", this);
  log_button->SetFallbackText("Change log");
  log_button->setGeometry(24, 252, 110, 30);
  // change_log_ is read at click time, so the button follows the latest Fill.
  connect(log_button, &QAbstractButton::clicked, this,
          [this] { QDesktopServices::openUrl(QUrl(change_log_)); });
  auto* later = new ui::TVexButton("havenew_later", this);
  later->SetFallbackText("Later");
  later->setGeometry(236, 252, 90, 30);
  connect(later, &QAbstractButton::clicked, this, &QDialog::reject);
  download_button = new ui::TVexButton("havenew_download", this);
  download_button->SetFallbackText("Download");
  download_button->SetAccent(true);
  download_button->setGeometry(336, 252, 100, 30);
  connect(download_button, &QAbstractButton::clicked, this, &QDialog::accept);
}

void TForm_havenew::Fill(const QString& notes, const QString& link, const QString& change_log) {
  Label1->setText(notes.trimmed());
  // Both arguments go into one arg call, which substitutes in a single pass: a "%2" inside the
  // address is not taken for a placeholder. Escaping keeps a quote in the address from ending the
  // href early.
  Label2->setText(link.isEmpty()
                      ? QString()
                      : QString("<a href=\"%1\">%2</a>").arg(link.toHtmlEscaped(), link.toHtmlEscaped()));
  change_log_ = change_log;
  log_button->setVisible(!change_log.isEmpty());
}

}  // namespace maintenance
