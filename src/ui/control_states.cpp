/*
 * Records each affected control's enabled state before disabling it, so a second DisableAll needs
 * a Restore first, or it records the disabled states as the originals.
 */
#include "ui/control_states.h"

#include <QLabel>

namespace ui {

void ControlStates::DisableAll(QWidget* window, const QList<QWidget*>& keep) {
  saved_.clear();
  for (QObject* o : window->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w->isWindow() || qobject_cast<QLabel*>(w) || keep.contains(w)) continue;
    saved_.append({w, w->isEnabled()});
    w->setEnabled(false);
  }
}

void ControlStates::Restore() {
  // A control deleted in the meantime reads as null and is skipped.
  for (const auto& [w, enabled] : saved_)
    if (w) w->setEnabled(enabled);
}

}  // namespace ui
