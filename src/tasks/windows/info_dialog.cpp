/*
 * Shows the properties of one source file in a fixed-layout modal dialog. The constructor builds
 * the boxes and buttons once; ShowFor then reads the file through LoadSource, which hands the
 * result to Fill, and runs the dialog only when the read succeeded. The cards are painted behind
 * the child widgets, so their coordinates and the row positions given to AddRow have to be changed
 * together. The decoder is held by reference and must outlive the dialog.
 */
#include "tasks/windows/info_dialog.h"

#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QUrl>

#include "engine/ff_decoder.h"
#include "tasks/source_info.h"
#include "tasks/tdvditem.h"
#include "ui/skin.h"
#include "ui/vex_button.h"

namespace tasks {
namespace {

constexpr int kWidth = 450;
constexpr int kHeight = 555;
constexpr int kLabelX = 24;
constexpr int kEditX = 120;
constexpr int kRowHeight = 24;

// The three groups of boxes: title, top and bottom of each card.
struct Section {
  const char* title;
  int top;
  int bottom;
};
// Tops and bottoms enclose the rows placed by the constructor: the last File row starts at 204 and
// is 24 high, so it ends at 228, inside 236.
constexpr Section kSections[] = {{"File", 38, 236}, {"Video", 244, 358}, {"Audio", 366, 508}};

// Boxes are read-only but keep the look of an edit box; the application's
// borderless rule for the main window's Edit1 must not reach this Edit1.
const char* kStyle =
    "QLineEdit, QLineEdit#Edit1 { background: #FFFFFF; border: 1px solid #C9D0DC; border-radius: 4px;"
    " padding: 2px 4px; color: #0C0D0F; }"
    "QLabel { color: #4A505C; }";

}  // namespace

TForm_INFO::TForm_INFO(engine::TFFDecoder& decoder, QWidget* main_window)
    : ui::CardDialog("Source File Information", QSize(kWidth, kHeight), main_window), decoder_(decoder) {
  setObjectName("TForm_INFO");
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setStyleSheet(kStyle);
  // The base class's close button also serves under this name; no second button is created.
  yyysys_max = close_button_;
  yyysys_max->setObjectName("yyysys_max");
  // Rows 28 pixels apart inside each card, below its title.
  Edit1 = AddRow("Name :", 64);
  Edit2 = AddRow("Duration :", 92);
  Edit3 = AddRow("Bit Rate :", 120);
  // Narrower than the default 306 to leave room for the folder button: the box ends at 330 and the
  // button starts at 336.
  edit4 = AddRow("Location :", 148, 210);
  edit5 = AddRow("File Size :", 176);
  edit6 = AddRow("Created :", 204);
  edit7 = AddRow("Encoder :", 270);
  edit8 = AddRow("Resolution :", 298);
  edit9 = AddRow("Frame Rate :", 326);
  edit10 = AddRow("Encoder :", 392);
  edit11 = AddRow("Bit Rate :", 420);
  edit12 = AddRow("Sample Rate :", 448);
  edit13 = AddRow("Channels :", 476);
  // Both arrays must keep the same order, since names are paired with boxes by index. The name
  // Edit1 is also what the style sheet's QLineEdit#Edit1 selector matches.
  const char* names[] = {"Edit1", "Edit2", "Edit3",  "edit4",  "edit5",  "edit6", "edit7",
                         "edit8", "edit9", "edit10", "edit11", "edit12", "edit13"};
  QLineEdit* edits[] = {Edit1, Edit2, Edit3,  edit4,  edit5,  edit6, edit7,
                        edit8, edit9, edit10, edit11, edit12, edit13};
  for (int i = 0; i < 13; ++i) edits[i]->setObjectName(names[i]);
  CreateButtons();
  // Set as a replaceable function, so SetFolderOpener can redirect VexButton1 without touching the
  // click handler.
  open_folder_ = [](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
}

// The label spans 24 to 112, right-aligned, which leaves 8 pixels before the box at 120. Both
// widgets belong to the dialog, which deletes them.
QLineEdit* TForm_INFO::AddRow(const QString& caption, int y, int width) {
  auto* label = new QLabel(caption, this);
  label->setGeometry(kLabelX, y, kEditX - kLabelX - 8, kRowHeight);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* edit = new QLineEdit(this);
  edit->setGeometry(kEditX, y, width, kRowHeight);
  edit->setReadOnly(true);
  // Tab skips the boxes, while a click still allows text to be selected and copied.
  edit->setFocusPolicy(Qt::ClickFocus);
  return edit;
}

void TForm_INFO::CreateButtons() {
  VexButton1 = new ui::TVexButton("VexButton5", this);  // the folder button's picture
  VexButton1->setObjectName("VexButton1");
  VexButton1->SetFallbackText("Open");
  VexButton1->setToolTip("Open the folder");
  // Runs from 336 to 426, so its right edge lines up with the full-width boxes (120 + 306).
  VexButton1->setGeometry(kEditX + 216, 148, 90, kRowHeight);
  connect(VexButton1, &QAbstractButton::clicked, this, &TForm_INFO::VexButton1Click);

  VexButton3 = new ui::TVexButton("tips_ok", this);
  VexButton3->setObjectName("VexButton3");
  VexButton3->SetFallbackText("OK");
  VexButton3->SetAccent(true);
  // Placed from the bottom right corner: x is 348 and y is 517, below the Audio card's end at 508.
  VexButton3->setGeometry(kWidth - 12 - 90, kHeight - 10 - 28, 90, 28);
  connect(VexButton3, &QAbstractButton::clicked, this, &QDialog::accept);

  VexButton2 = new ui::TVexButton("info_close", this);  // no picture: the drawn button
  VexButton2->setObjectName("VexButton2");
  VexButton2->SetFallbackText("Close");
  QFont f = VexButton2->font();  // the weight of the OK picture's text
  f.setBold(true);
  VexButton2->setFont(f);
  // One button width and an 8 pixel gap to the left of OK, at x 250.
  VexButton2->setGeometry(kWidth - 12 - 90 - 8 - 90, kHeight - 10 - 28, 90, 28);
  connect(VexButton2, &QAbstractButton::clicked, this, &QDialog::reject);
}

// Pairs each box with its field by address, so f only has to live for this call. Empty fields also
// overwrite their box, which removes the previous file's text.
void TForm_INFO::Fill(const SourceInfoFields& f) {
  const std::pair<QLineEdit*, const std::string*> boxes[] = {
      {Edit1, &f.Name},      {Edit2, &f.Duration},      {Edit3, &f.BitRate},       {edit4, &f.Location},
      {edit5, &f.FileSize},  {edit6, &f.Created},       {edit7, &f.VideoEncoder},  {edit8, &f.Resolution},
      {edit9, &f.FrameRate}, {edit10, &f.AudioEncoder}, {edit11, &f.AudioBitRate}, {edit12, &f.SampleRate},
      {edit13, &f.Channels}};
  for (auto [edit, text] : boxes) {
    QString t = QString::fromStdString(*text);
    edit->setText(t);
    edit->setCursorPosition(0);  // long names and folders show their start
    edit->setToolTip(t);
  }
}

bool TForm_INFO::LoadSource(const std::string& path) {
  SourceInfoFields f;
  bool ok = ReadSourceInfo(decoder_, path, &f);
  // A failed read fills from a fresh record, not from f, so nothing the reader put there before
  // failing is shown.
  Fill(ok ? f : SourceInfoFields{});
  return ok;
}

bool TForm_INFO::ShowFor(const TDVDItem& item) { return ShowFor(item.SourcePath); }

bool TForm_INFO::ShowFor(const std::string& path) {
  if (!LoadSource(path)) return false;
  // Reached only after the boxes are filled; the return value tells that the dialog was shown, not
  // which button closed it.
  RunCentred(parentWidget());
  return true;
}

void TForm_INFO::VexButton1Click() {
  // The visible Location text is the folder that gets opened; after a failed load it is empty and
  // the click does nothing.
  if (!edit4->text().isEmpty() && open_folder_) open_folder_(edit4->text());
}

void TForm_INFO::paintEvent(QPaintEvent* e) {
  // The base paints first; drawn later, it could cover the cards.
  ui::CardDialog::paintEvent(e);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QFont bold = font();
  bold.setBold(true);
  p.setFont(bold);
  for (const Section& s : kSections) {
    p.setPen(QColor(0xE1, 0xE5, 0xEC));
    p.setBrush(QColor(ui::kWindowBack));
    // The half-pixel offsets put the one-pixel outline on pixel centres, so antialiasing does not
    // blur its straight edges.
    p.drawRoundedRect(QRectF(12.5, s.top + 0.5, kWidth - 25, s.bottom - s.top), 6, 6);
    p.setPen(QColor(ui::kAccentDark));
    p.drawText(QRect(kLabelX, s.top + 4, 200, 20), Qt::AlignVCenter | Qt::AlignLeft, s.title);
  }
}

}  // namespace tasks
