#pragma once

namespace conversion {

// Shuts the machine down or restarts it at the end of a run. The
// application's implementation asks systemd-logind; tests put in a fake.
// A refused request is not reported.
class SystemPower {
 public:
  virtual ~SystemPower() = default;
  virtual void ShutdownComputer(bool restart) = 0;
};

}  // namespace conversion
