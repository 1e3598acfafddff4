/*
 * Finds rate options in an option string by plain text search, either copying them out or turning
 * their values into numbers. The blank that ends each searched name separates "-r " from longer
 * names and marks where the value starts.
 */
#include "conversion/rate_options.h"

#include <charconv>

namespace conversion {
namespace {

// The text after the first `option` up to the next blank; false when absent.
bool ValueOf(const std::string& s, const std::string& option, std::string& value) {
  size_t at = s.find(option);
  if (at == std::string::npos) return false;
  size_t from = at + option.size();
  size_t end = s.find(' ', from);
  value = s.substr(from, end == std::string::npos ? std::string::npos : end - from);
  return true;
}

int IntOr0(const std::string& t) {
  int v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // The whole text must be a number: "48000" gives 48000, while "48k" or an empty text gives 0.
  return ec == std::errc() && p == t.data() + t.size() && !t.empty() ? v : 0;
}

// Locale-independent: the application's locale may use a decimal comma.
double FloatOr0(const std::string& t) {
  double v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  return ec == std::errc() && p == t.data() + t.size() && !t.empty() ? v : 0;
}

// Drops the last character as the unit, so "1500k" gives 1500.
int RateKilobits(const std::string& t) { return t.empty() ? 0 : IntOr0(t.substr(0, t.size() - 1)); }

}  // namespace

std::string KeepRateOptions(const std::string& options) {
  std::string kept;
  // The result follows this order, not that of the input: "-r 25 -b:v 900k " becomes "-b:v 900k -r
  // 25 ".
  for (const char* option : {"-b:v ", "-b:a ", "-ar ", "-r "}) {
    size_t at = options.find(option);
    if (at == std::string::npos) continue;
    // The first blank ends the option's name, the second its value.
    size_t first_blank = options.find(' ', at);
    size_t second_blank = options.find(' ', first_blank + 1);
    kept +=
        second_blank == std::string::npos ? options.substr(at) : options.substr(at, second_blank - at + 1);
  }
  return kept;
}

// Fields keep their 0 when ValueOf finds nothing, so `v` left over from an earlier option is not
// read.
RateOptions ParseRateOptions(const std::string& options) {
  RateOptions r;
  std::string v;
  if (ValueOf(options, "-b:v ", v)) r.VideoBitrate = RateKilobits(v);
  if (ValueOf(options, "-b:a ", v)) r.AudioBitrate = RateKilobits(v);
  if (ValueOf(options, "-ac ", v)) r.Channels = IntOr0(v);
  if (ValueOf(options, "-ar ", v)) r.SampleRate = IntOr0(v);
  if (ValueOf(options, "-r ", v)) r.FrameRate = FloatOr0(v);
  return r;
}

}  // namespace conversion
