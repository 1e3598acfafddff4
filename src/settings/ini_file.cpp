/*
 * Reads and edits an INI file as a list of lines, with no parsed model in between. Each read goes
 * through Lookup, which loads the lines, lets Find locate the key and cuts out its value; the
 * typed readers then convert that text or fall back to the default. Each write or erase loads the
 * lines, changes the few it concerns and hands the whole list to WriteLines. Positions found by
 * Find are indexes into that one list, so they hold only until a line is inserted or removed.
 */
#include "settings/ini_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace settings {
namespace {

// Text made only of blanks gives an empty string; the early return keeps npos out of the length
// sum below.
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// A file that cannot be opened gives no lines, which Find sees as a file without sections.
std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  if (!in) return lines;
  std::string line;
  while (std::getline(in, line)) {
    // Files with CR LF and with bare LF endings both come out without their line ends; WriteLines
    // puts CR LF back on every line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  // A UTF-8 byte order mark would stand before the "[" and keep SectionName from seeing a header
  // on the first line.
  if (!lines.empty() && lines[0].rfind("\xEF\xBB\xBF", 0) == 0) lines[0].erase(0, 3);
  return lines;
}

// "[name]" gives name; anything else gives nothing.
std::optional<std::string> SectionName(const std::string& line) {
  std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[') return std::nullopt;
  size_t close = t.find(']');
  if (close == std::string::npos) return std::nullopt;
  // Text after the bracket is ignored: "[Setup] x" has close = 6, so the five characters from
  // index 1 are the name.
  return Trim(t.substr(1, close - 1));
}

// Splits at the first "=", so "a=b=c" gives key "a" and value "b=c". A ";" or "#" starts a comment
// only at the front of the line; later on it belongs to the value. On false, key and value may
// already have been overwritten.
bool SplitKey(const std::string& line, std::string& key, std::string& value) {
  std::string t = Trim(line);
  if (t.empty() || t[0] == ';' || t[0] == '#') return false;
  size_t eq = t.find('=');
  if (eq == std::string::npos) return false;
  key = Trim(t.substr(0, eq));
  value = Trim(t.substr(eq + 1));
  return !key.empty();
}

// A NUL or another control character cannot belong to a setting: a NUL cuts
// a path short when it reaches the system, and a line break would let one
// value write further keys.
bool HasControlCharacter(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    // Bytes of UTF-8 letters are negative where char is signed, and without the cast they would
    // count as below 0x20.
    unsigned char u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

// Indexes into the list given to Find; -1 means not found.
struct Place {
  long section_line = -1;  // the "[section]" line
  long key_line = -1;      // the key's line inside it
  long last_line = -1;     // last non-blank line of the section
};

// Walks to the first section of the name and stops at the next header. In "[A]", "x=1", "", "[B]",
// looking for y in A gives section_line 0, key_line -1 and last_line 1.
Place Find(const std::vector<std::string>& lines, const std::string& section, const std::string& key) {
  Place p;
  bool inside = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (auto name = SectionName(lines[i])) {
      if (inside) break;  // the first section of that name is the one used
      inside = SameName(*name, section);
      if (inside) p.section_line = p.last_line = static_cast<long>(i);
      continue;
    }
    if (!inside) continue;
    // Comments and lines without "=" count too, so a new key lands after them but before the blank
    // lines that part the sections.
    if (!Trim(lines[i]).empty()) p.last_line = static_cast<long>(i);
    std::string k, v;
    // The first line with the key wins; later duplicates are passed over.
    if (p.key_line < 0 && SplitKey(lines[i], k, v) && SameName(k, key)) p.key_line = static_cast<long>(i);
  }
  return p;
}

std::optional<std::string> Lookup(const std::string& path, const std::string& section,
                                  const std::string& key) {
  std::vector<std::string> lines = ReadLines(path);
  Place p = Find(lines, section, key);
  if (p.key_line < 0) return std::nullopt;
  std::string k, v;
  // The result needs no check: Find accepted this same line through SplitKey.
  SplitKey(lines[p.key_line], k, v);
  // One pair of quotes goes, after trimming, so blanks inside them survive. The length test leaves
  // a lone quote as it is.
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  if (HasControlCharacter(v)) return std::nullopt;
  return v;
}

// The temporary file lies beside the target because rename cannot cross file systems; the process
// id keeps two processes from sharing one name. The inner block closes the stream before the
// rename.
bool WriteLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string tmp = path + ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (const std::string& l : lines) out << l << "\r\n";
    // Buffered output may fail only when it is flushed, for instance on a full disk, so the stream
    // is tested again before the old file is replaced.
    out.flush();
    if (!out) {
      std::remove(tmp.c_str());
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace

// "Key=" counts as present, and ReadText then returns the empty text, not the default.
bool IniFile::HasKey(const std::string& section, const std::string& key) const {
  return Lookup(path_, section, key).has_value();
}

std::string IniFile::ReadText(const std::string& section, const std::string& key,
                              const std::string& def) const {
  return Lookup(path_, section, key).value_or(def);
}

// The sign and the base prefix are taken off by hand because from_chars accepts neither "+" nor
// "0x". "$1F" and "0x1F" both give 31, and "-0x10" gives -16.
int64_t IniFile::ReadInt64(const std::string& section, const std::string& key, int64_t def) const {
  auto v = Lookup(path_, section, key);
  if (!v || v->empty()) return def;
  const std::string& s = *v;
  bool neg = s[0] == '-';
  size_t start = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  int base = 10;
  if (s.size() > start + 2 && s[start] == '0' && (s[start + 1] == 'x' || s[start + 1] == 'X')) {
    base = 16;
    start += 2;
  } else if (s.size() > start + 1 && s[start] == '$') {
    base = 16;
    start += 1;
  }
  uint64_t n = 0;
  auto [end, ec] = std::from_chars(s.data() + start, s.data() + s.size(), n, base);
  // The whole text must be used up: "12abc" stops at "a" and gives the default, as does a bare
  // "0x", which is read as decimal and stops at "x".
  if (ec != std::errc() || end != s.data() + s.size() || start == s.size()) return def;
  return neg ? -static_cast<int64_t>(n) : static_cast<int64_t>(n);
}

int IniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
  int64_t v = ReadInt64(section, key, def);
  // "3000000000" fits 64 bits but not an int, so it gives the default instead of a cut-off number.
  return (v < INT32_MIN || v > INT32_MAX) ? def : static_cast<int>(v);
}

// Words such as "true" are no integers and therefore give the default.
bool IniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::ReadFloat(const std::string& section, const std::string& key, double def) const {
  auto v = Lookup(path_, section, key);
  if (!v || v->empty()) return def;
  double d = 0;
  // from_chars ignores the locale and expects a point, so "1,5" stops at the comma and gives the
  // default.
  auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), d);
  if (ec != std::errc() || end != v->data() + v->size()) return def;
  return d;
}

bool IniFile::WriteText(const std::string& section, const std::string& key, const std::string& value) const {
  // Checked before the file is touched, so a refused write changes nothing.
  if (HasControlCharacter(section) || HasControlCharacter(key) || HasControlCharacter(value)) return false;
  std::vector<std::string> lines = ReadLines(path_);
  Place p = Find(lines, section, key);
  std::string entry = key + "=" + value;
  if (p.key_line >= 0) {
    lines[p.key_line] = entry;
  } else if (p.section_line >= 0) {
    // Goes right behind the section's last non-blank line, which is the header itself when the
    // section is empty.
    lines.insert(lines.begin() + p.last_line + 1, entry);
  } else {
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
    lines.push_back("[" + section + "]");
    lines.push_back(entry);
  }
  return WriteLines(path_, lines);
}

bool IniFile::WriteInteger(const std::string& section, const std::string& key, int64_t value) const {
  return WriteText(section, key, std::to_string(value));
}

bool IniFile::WriteBool(const std::string& section, const std::string& key, bool value) const {
  return WriteText(section, key, value ? "1" : "0");
}

// to_chars writes the shortest text that from_chars reads back as the same double, so 0.1 is
// stored as "0.1".
bool IniFile::WriteFloat(const std::string& section, const std::string& key, double value) const {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return WriteText(section, key, std::string(buf, end));
}

bool IniFile::EraseKey(const std::string& section, const std::string& key) const {
  std::vector<std::string> lines = ReadLines(path_);
  Place p = Find(lines, section, key);
  if (p.key_line < 0) return true;
  lines.erase(lines.begin() + p.key_line);
  return WriteLines(path_, lines);
}

// Drops the header and all lines up to the next header, comments included. Only the first section
// of the name goes, the same one Find uses; when there is none, the file is not rewritten and the
// result is true.
bool IniFile::EraseSection(const std::string& section) const {
  std::vector<std::string> lines = ReadLines(path_);
  std::vector<std::string> kept;
  bool inside = false, found = false;
  for (const std::string& l : lines) {
    if (auto name = SectionName(l)) {
      inside = !found && SameName(*name, section);
      found = found || inside;
    }
    if (!inside) kept.push_back(l);
  }
  return !found || WriteLines(path_, kept);
}

}  // namespace settings
