#pragma once
#include "conversion/system_power.h"

namespace app {

// Power-off and reboot through systemd-logind on the system bus (the
// desktop's own policy decides whether the user may).
class LogindPower : public conversion::SystemPower {
 public:
  void ShutdownComputer(bool restart) override;
};

}  // namespace app
