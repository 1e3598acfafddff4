#pragma once
#include <QString>

namespace ui {

// The one application style sheet: the skinned look of the standard combo,
// check, radio, list, slider, edit and menu controls.
QString ApplicationStyleSheet();

}  // namespace ui
