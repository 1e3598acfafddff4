/*
 * Turns the raw bytes of a subtitle file into UTF-8 lines and supplies the small parsers that take
 * those lines apart. ReadUnicodeFile checks and reads the file, then passes the bytes to
 * DecodeSubtitleText, which settles the encoding, converts and splits. The clock, comma and blank
 * helpers work on single strings afterwards and report bad input through -1 or an empty string.
 * Nothing is kept between calls.
 */
#include "conversion/subtitle_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QStringDecoder>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "tasks/text_helpers.h"

namespace conversion {
namespace {

// Code points 0x80..0x9F of Windows-1252; the five unassigned bytes keep
// their Latin-1 meaning.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// `from` must not exceed the size, or the subtraction in reserve wraps around. An odd last byte is
// dropped.
std::string Utf16ToUtf8(const std::string& bytes, size_t from, bool big_endian) {
  std::u16string units;
  units.reserve((bytes.size() - from) / 2);
  for (size_t i = from; i + 1 < bytes.size(); i += 2) {
    const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    units.push_back(char16_t(big_endian ? (a << 8) | b : (b << 8) | a));
  }
  return QString::fromStdU16String(units).toStdString();
}

bool ValidUtf8(const std::string& s) {
  QStringDecoder d(QStringConverter::Utf8);
  const QString text = d.decode(QByteArrayView(s.data(), qsizetype(s.size())));  // converts here
  return !d.hasError();
}

// Every byte has a mapping, so this cannot fail: 0x80 becomes U+20AC, while 0xE9 keeps its value.
std::string Cp1252ToUtf8(const std::string& s) {
  std::u16string units;
  units.reserve(s.size());
  for (char c : s) {
    const auto b = static_cast<unsigned char>(c);
    units.push_back(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b));
  }
  return QString::fromStdU16String(units).toStdString();
}

// GBK text as UTF-8, or nothing when the bytes are not GBK.
bool GbkToUtf8(const std::string& s, std::string& out) {
  QStringDecoder d("GBK");
  // Whether Qt knows this codec by name depends on its build; without it the caller falls back to
  // Windows-1252.
  if (!d.isValid()) return false;
  QString text = d.decode(QByteArrayView(s.data(), qsizetype(s.size())));
  if (d.hasError() || text.contains(QChar::ReplacementCharacter)) return false;
  out = text.toStdString();
  return true;
}

// CR, LF and CRLF each end one line. Empty lines inside the text are kept, but a final break adds
// none: "a\r\n\r\nb\n" gives "a", "" and "b".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// An unsigned decimal number with an optional "." fraction.
bool ReadDecimal(const std::string& s, double& v) {
  if (s.empty() || s.size() > 32) return false;
  int dots = 0, digits = 0;
  for (char c : s) {
    if (c == '.')
      ++dots;
    else if (c >= '0' && c <= '9')
      ++digits;
    else
      return false;
  }
  // The character check has already refused signs, exponents and "inf", which from_chars would
  // partly accept; this refuses a lone ".".
  if (dots > 1 || digits == 0) return false;
  // from_chars ignores the locale, whose decimal comma the GUI may have set.
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

}  // namespace

std::vector<std::string> DecodeSubtitleText(const std::string& bytes) {
  auto starts = [&](const char* mark, size_t n) {
    return bytes.size() >= n && bytes.compare(0, n, mark, n) == 0;
  };
  std::string text;
  if (starts("\xFF\xFE", 2)) {
    text = Utf16ToUtf8(bytes, 2, false);
  } else if (starts("\xFE\xFF", 2)) {
    text = Utf16ToUtf8(bytes, 2, true);
  } else {
    const size_t from = starts("\xEF\xBB\xBF", 3) ? 3 : 0;
    text = bytes.substr(from);
    // The order matters: many UTF-8 sequences are also valid GBK, so UTF-8 is tried first, and
    // Windows-1252 comes last because it accepts anything.
    if (!ValidUtf8(text)) {
      std::string gbk;
      text = GbkToUtf8(text, gbk) ? gbk : Cp1252ToUtf8(text);
    }
  }
  // A mark that survived the conversion (UTF-16 with a BOM inside) goes too.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  return SplitLines(text);
}

bool ReadUnicodeFile(const std::string& file, std::vector<std::string>& lines, std::string* reason) {
  lines.clear();
  auto fail = [reason](std::string why) {
    if (reason) *reason = std::move(why);
    return false;
  };
  // Without blocking: a FIFO would otherwise wait for a writer forever.
  const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return fail(std::strerror(errno));
  struct FdCloser {
    int fd;
    ~FdCloser() { close(fd); }
  } closer{fd};
  // Asking the open descriptor rather than the path makes the checks apply to the very file that
  // is read.
  struct stat st {};
  if (fstat(fd, &st) != 0) return fail(std::strerror(errno));
  if (S_ISDIR(st.st_mode)) return fail("a folder, not a subtitle file");
  if (!S_ISREG(st.st_mode)) return fail("not a regular file");
  if (st.st_size > kMaxSubtitleFileBytes)
    return fail("larger than " + std::to_string(kMaxSubtitleFileBytes / (1024 * 1024)) + " MB");
  std::string bytes;
  bytes.reserve(size_t(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(std::strerror(errno));
    }
    bytes.append(buffer, size_t(n));
    // The file can grow after fstat, so the limit is checked again on what was really read.
    if (int64_t(bytes.size()) > kMaxSubtitleFileBytes)
      return fail("larger than " + std::to_string(kMaxSubtitleFileBytes / (1024 * 1024)) + " MB");
  }
  lines = DecodeSubtitleText(bytes);
  return true;
}

// Gives microseconds from "h:m:s" with an optional fraction, or -1 when unreadable: "0:01:02.50"
// gives 60000000 + 2500000 = 62500000. At least eight characters are needed.
int64_t ParseClockText(const std::string& text) {
  if (text.size() <= 7) return -1;
  std::string parts[3];
  int n = 0;
  for (char c : text) {
    if (c == ':') {
      // Stopping at a third colon also keeps `n` inside `parts`.
      if (++n > 2) return -1;
    } else {
      parts[n] += c;
    }
  }
  if (n != 2) return -1;
  double h = 0, m = 0, s = 0;
  if (!ReadDecimal(parts[0], h) || !ReadDecimal(parts[1], m) || !ReadDecimal(parts[2], s)) return -1;
  // Ten thousand hours is far beyond any media; it keeps the sum in range.
  if (h > 1e4 || m > 6e5 || s > 3.6e7) return -1;
  // Minutes and seconds above 59 simply add up, so "0:90:00.0" is an hour and a half.
  return tasks::RoundHalfEven(h * 3600e6) + tasks::RoundHalfEven(m * 60e6) + tasks::RoundHalfEven(s * 1e6);
}

// `n` counts from 0, and a missing field gives an empty string. With "a,b,c" and n = 1 the result
// is "b", or "b,c" with `to_end`, which lets a last field contain commas.
std::string CommaField(const std::string& text, int n, bool to_end) {
  size_t start = 0;
  for (int i = 0; i < n; ++i) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) return std::string();
    start = comma + 1;
  }
  if (to_end) return text.substr(start);
  size_t end = text.find(',', start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The count of commas before a heading is that column's index for CommaField.
int CommaCount(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == ',';
  return n;
}

// Only spaces and tabs go; text made of nothing else becomes empty.
std::string TrimBlanks(const std::string& text) {
  size_t a = text.find_first_not_of(" \t");
  if (a == std::string::npos) return std::string();
  size_t b = text.find_last_not_of(" \t");
  return text.substr(a, b - a + 1);
}

}  // namespace conversion
