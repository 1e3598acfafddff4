#include "app/logind_power.h"

#include <QDBusInterface>

namespace app {

void LogindPower::ShutdownComputer(bool restart) {
  QDBusInterface manager("org.freedesktop.login1", "/org/freedesktop/login1",
                         "org.freedesktop.login1.Manager", QDBusConnection::systemBus());
  if (!manager.isValid()) return;
  // interactive = true lets polkit ask for a password where policy wants one.
  manager.call(QDBus::NoBlock, restart ? "Reboot" : "PowerOff", true);
}

}  // namespace app
