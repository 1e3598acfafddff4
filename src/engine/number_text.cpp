/*
 * Converts numbers with to_chars and from_chars, which ignore the locale, and offers CNumericScope
 * for code that reads numbers through the C library.
 */
#include "engine/number_text.h"

#include <locale.h>

#include <charconv>
#include <cmath>

namespace engine {
namespace {

// A negative precision asks for the shortest text that reads back to the same value.
std::string ToChars(double v, std::chars_format format, int precision) {
  char buf[400];  // fixed notation of the largest double needs 309 digits
  auto r = precision < 0 ? std::to_chars(buf, buf + sizeof buf, v, format)
                         : std::to_chars(buf, buf + sizeof buf, v, format, precision);
  return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
}

// One C locale for the whole process, made on first use.
locale_t CLocale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  return c;
}

}  // namespace

std::string NumberText(double v) {
  if (v == 0) return "0";  // no "-0"
  return ToChars(v, std::chars_format::general, -1);
}

std::string FixedText(double v, int decimals) { return ToChars(v, std::chars_format::fixed, decimals); }

std::string GeneralText(double v, int significant) {
  return ToChars(v, std::chars_format::general, significant > 0 ? significant : 1);
}

bool ParseDouble(std::string_view s, double& out) {
  // from_chars does not accept a leading plus sign.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // Leftover characters fail the whole parse, so "1.5x" is refused and `out` keeps its old value.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  out = v;
  return true;
}

CNumericScope::CNumericScope() {
  // uselocale changes the calling thread only; the scope must therefore end on the thread that
  // began it.
  if (locale_t c = CLocale()) previous_ = uselocale(c);
}

CNumericScope::~CNumericScope() {
  if (previous_) uselocale(previous_);
}

}  // namespace engine
