/*
 * Builds the style sheet as text: a fixed block of rules in which each @SKIN@ mark is replaced by
 * the path of the skin folder. Nothing is applied or loaded here. Qt opens the named picture files
 * itself when it uses the sheet, so they do not pass through the cache behind SkinPicture.
 */
#include "ui/style_sheet.h"

#include "ui/skin.h"

namespace ui {

// Each call builds the text anew and asks for the program folder again, so a sheet already applied
// keeps the paths it was built with. With /opt/app/ as the folder, the arrow's address becomes
// /opt/app/Skin/ctl_arrow.png.
QString ApplicationStyleSheet() {
  // Rules with a # after the type, such as Edit1 and Memo1, match the widget's object name and
  // outrank the plain type rule; renaming the widget silently drops its look. The colours repeat
  // kAccent, kWindowBack and kText of skin.h as literals, so a change there must be made here too.
  // Some sizes depend on each other: a radio indicator is 14 plus two 1-pixel borders, 16 across,
  // so a radius of 8 makes it round; the slider handle is 14 high with its borders, which is the
  // 4-pixel groove plus 5 on either side.
  QString sheet = QStringLiteral(R"(
* { font-family: "Liberation Sans", "Arial", sans-serif; font-size: 12px; color: #0C0D0F; }
QDialog, QWidget#Form { background: #F4F6FA; }
QLabel { background: transparent; }
QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox {
  background: #FFFFFF; border: 1px solid #C9D0DC; border-radius: 4px; padding: 2px 4px;
  selection-background-color: #2F80ED; }
QLineEdit:focus, QSpinBox:focus { border-color: #2F80ED; }
QLineEdit#Edit1 { border: none; background: transparent; padding: 0; }
QPlainTextEdit#Memo1 { border: none; background: transparent; }
QComboBox { background: #FFFFFF; border: 1px solid #C9D0DC; border-radius: 4px; padding: 2px 6px; min-height: 18px; }
QComboBox:hover { border-color: #2F80ED; }
QComboBox:disabled, QLineEdit:disabled { color: #9AA1AD; background: #EEF0F4; }
QComboBox::drop-down { border: none; width: 18px; subcontrol-origin: padding; subcontrol-position: center right; }
QComboBox::down-arrow { image: url(@SKIN@ctl_arrow.png); width: 10px; height: 6px; }
QComboBox QAbstractItemView { background: #FFFFFF; border: 1px solid #C9D0DC;
  selection-background-color: #2F80ED; selection-color: #FFFFFF; outline: none; }
QCheckBox, QRadioButton { background: transparent; spacing: 6px; }
QCheckBox::indicator { width: 14px; height: 14px; border: 1px solid #9AA4B5; border-radius: 3px; background: #FFFFFF; }
QCheckBox::indicator:hover { border-color: #2F80ED; }
QCheckBox::indicator:checked { background: #2F80ED; border-color: #2F80ED; image: url(@SKIN@ctl_tick.png); }
QCheckBox::indicator:disabled { background: #EEF0F4; border-color: #C9D0DC; }
QCheckBox::indicator:checked:disabled { background: #9AB8E8; }
QRadioButton::indicator { width: 14px; height: 14px; border: 1px solid #9AA4B5; border-radius: 8px; background: #FFFFFF; }
QRadioButton::indicator:hover { border-color: #2F80ED; }
QRadioButton::indicator:checked { border-color: #2F80ED;
  background: qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5, stop:0 #2F80ED, stop:0.5 #2F80ED, stop:0.6 #FFFFFF, stop:1 #FFFFFF); }
QCheckBox:disabled, QRadioButton:disabled { color: #9AA1AD; }
QListWidget, QListView { background: #FFFFFF; border: 1px solid #C9D0DC; outline: none; }
QListWidget::item:selected, QListView::item:selected { background: #2F80ED; color: #FFFFFF; }
QListWidget::item:hover { background: #EAF1FD; }
QSlider::groove:horizontal { height: 4px; background: #D5DAE3; border-radius: 2px; }
QSlider::sub-page:horizontal { background: #2F80ED; border-radius: 2px; }
QSlider::handle:horizontal { width: 12px; height: 12px; margin: -5px 0; border-radius: 6px;
  background: #FFFFFF; border: 1px solid #2F80ED; }
QMenu { background: #FFFFFF; border: 1px solid #C9D0DC; padding: 4px 0; }
QMenu::item { padding: 5px 24px 5px 24px; }
QMenu::item:selected { background: #EAF1FD; color: #0C0D0F; }
QMenu::item:disabled { color: #9AA1AD; }
QMenu::separator { height: 1px; background: #E3E6EC; margin: 4px 8px; }
QMenu::indicator { width: 12px; height: 12px; left: 6px; }
QToolTip { background: #FFFFFF; border: 1px solid #C9D0DC; padding: 3px; }
QPushButton { background: #FFFFFF; border: 1px solid #C9D0DC; border-radius: 4px; padding: 4px 14px; }
QPushButton:hover { background: #EAF1FD; border-color: #2F80ED; }
QPushButton:pressed { background: #D6E4FA; }
QTabWidget::pane { border: 1px solid #C9D0DC; background: #FFFFFF; }
QTabBar::tab { padding: 6px 14px; background: #E3E6EC; border: 1px solid #C9D0DC; border-bottom: none; }
QTabBar::tab:selected { background: #FFFFFF; color: #2F80ED; }
)");
  // The controls' small pictures come from the skin; without them the
  // boxes still show their state by colour.
  return sheet.replace("@SKIN@", ProgramFile("Skin/"));
}

}  // namespace ui
