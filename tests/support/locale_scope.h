#pragma once
#include <clocale>
#include <string>

namespace testsupport {

// Makes `name` the process locale (as Qt does with the user's at start-up)
// for as long as it lives. ok() is false when the system lacks the locale.
class LocaleScope {
 public:
  explicit LocaleScope(const char* name) : before_(std::setlocale(LC_ALL, nullptr)) {
    ok_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~LocaleScope() { std::setlocale(LC_ALL, before_.c_str()); }
  LocaleScope(const LocaleScope&) = delete;
  LocaleScope& operator=(const LocaleScope&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string before_;
  bool ok_ = false;
};

// The message a test skips with when the decimal-comma locale is missing.
inline const char* kNoGermanLocale = "the de_DE.UTF-8 locale is not installed (scripts/setup generates it)";

}  // namespace testsupport
