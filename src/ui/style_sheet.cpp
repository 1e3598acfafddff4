#include "ui/style_sheet.h"

namespace ui {

QString ApplicationStyleSheet() {
  return QStringLiteral(R"(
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
QComboBox::drop-down { border: none; width: 18px; }
QComboBox QAbstractItemView { background: #FFFFFF; border: 1px solid #C9D0DC;
  selection-background-color: #2F80ED; selection-color: #FFFFFF; outline: none; }
QCheckBox, QRadioButton { background: transparent; spacing: 6px; }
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
}

}  // namespace ui
