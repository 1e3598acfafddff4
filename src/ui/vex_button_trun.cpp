/*
 * Makes the button checkable, so Qt flips it on click.
 */
#include "ui/vex_button_trun.h"

namespace ui {

TVexButton_trun::TVexButton_trun(const QString& skin_name, QWidget* parent) : TVexButton(skin_name, parent) {
  setCheckable(true);
}

}  // namespace ui
