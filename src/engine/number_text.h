#pragma once
// Numbers as text and back, always with a decimal point: option strings,
// filter graphs and the engine's descriptions are read by FFmpeg and by the
// probe, neither of which follows the user's locale. Any thread.
#include <clocale>
#include <string>
#include <string_view>

namespace engine {

// The shortest text that reads back as `v` ("0.5", "44100", "1e-07").
std::string NumberText(double v);
// `v` with exactly `decimals` digits after the point ("%.2f" in the C locale).
std::string FixedText(double v, int decimals);
// `significant` digits at most, trailing zeros dropped ("%.Ng" in the C locale).
std::string GeneralText(double v, int significant);
// The whole of `s` as a number ("1.5", "-3", "2e3"); false for anything else.
bool ParseDouble(std::string_view s, double& out);

// While it lives, the calling thread reads and writes numbers as the C
// locale does, whatever the process locale says (Qt sets the user's at
// start-up): FFmpeg parses filter and option values with strtod.
class CNumericScope {
 public:
  CNumericScope();
  ~CNumericScope();
  CNumericScope(const CNumericScope&) = delete;
  CNumericScope& operator=(const CNumericScope&) = delete;

 private:
  locale_t previous_ = nullptr;
};

}  // namespace engine
