#include "conversion/subtitle_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "conversion/subtitle_text.h"
#include "tasks/text_helpers.h"

namespace conversion {
namespace {

using tasks::TMySub;

// Searching backwards from position 0 can match only at the start, so the rest of the string is
// not scanned.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The whole trimmed text must be a number. For "12px" the result is false although v already holds
// 12, so callers set their own default after a failure.
bool ReadInt(const std::string& text, int& v) {
  const std::string t = TrimBlanks(text);
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  return !t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// One to nine digits and nothing else, apart from blanks around them.
bool IsCueNumber(const std::string& line) {
  const std::string t = TrimBlanks(line);
  return !t.empty() && t.size() < 10 &&
         std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Faces tried in order: the requested one, then faces that show CJK and
// Latin text on a Linux desktop.
void SetFace(QFont& font, const std::string& face) {
  QStringList families;
  if (!face.empty()) families << QString::fromStdString(face);
  families << "Microsoft YaHei"
           << "WenQuanYi Micro Hei"
           << "Liberation Sans"
           << "DejaVu Sans";
  font.setFamilies(families);
}

// The column of `word` in a "Format:" line: the commas before it.
int Column(const std::string& format, const char* word) {
  // In "Format: Name, Fontname, Fontsize" two commas stand before "Fontsize", so its column is 2.
  // The search is case-sensitive, which keeps "Name" from matching inside "Fontname".
  const size_t at = format.find(word);
  return at == std::string::npos ? 0 : CommaCount(format.substr(0, at));
}

// Two hex digits at `from`; a pair that is cut off or unreadable counts as 255, full intensity.
int HexByte(const std::string& s, size_t from) {
  int v = 0;
  if (from + 2 > s.size()) return 255;
  auto r = std::from_chars(s.data() + from, s.data() + from + 2, v, 16);
  return r.ec == std::errc() && r.ptr == s.data() + from + 2 ? v : 255;
}

// The style's colour as BGR bytes, alpha above them: "&HAABBGGRR" (any
// number of hexadecimal digits, a closing "&" allowed) in ASS, a signed
// decimal in SSA v4. Anything else is read byte by byte from its end,
// each byte 255 when it is not hexadecimal.
QColor AssColour(const std::string& field) {
  const std::string f = TrimBlanks(field);
  auto from_value = [](uint32_t v) {
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
  };
  if (f.size() > 2 && f[0] == '&' && (f[1] == 'H' || f[1] == 'h')) {
    const size_t end = std::min(f.find_first_not_of("0123456789abcdefABCDEF", 2), f.size());
    if (end > 2 && end - 2 <= 8 && (end == f.size() || f.compare(end, std::string::npos, "&") == 0)) {
      uint32_t v = 0;
      std::from_chars(f.data() + 2, f.data() + end, v, 16);
      return from_value(v);
    }
  } else if (!f.empty()) {
    int64_t v = 0;
    auto r = std::from_chars(f.data(), f.data() + f.size(), v);
    if (r.ec == std::errc() && r.ptr == f.data() + f.size() && v >= INT32_MIN && v <= UINT32_MAX)
      return from_value(uint32_t(v));
  }
  if (f.size() < 6) return QColor(255, 255, 255);
  const size_t n = f.size();
  return QColor(HexByte(f, n - 2), HexByte(f, n - 4), HexByte(f, n - 6));
}

struct TMySubStyle {
  std::string Name;
  QFont Font;
  QColor Colour = Qt::white;
  int Alignment = 2;
};

// Override blocks ("{\an8}", "{\i1}") go; a "{" without a closing "}"
// stays as text.
std::string WithoutOverrides(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{') {
      size_t close = text.find('}', i + 1);
      if (close != std::string::npos) {
        // Moving i to the brace lets the loop's ++i continue behind it, so "{\an8}Hi" becomes
        // "Hi".
        i = close;
        continue;
      }
      // No "}" follows anywhere, so the rest can be copied in one go.
      out.append(text, i, std::string::npos);
      break;
    }
    out += text[i];
  }
  return out;
}

// "\N" and "\n" are line breaks, "\h" a hard blank.
std::string AssLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() &&
        (text[i + 1] == 'N' || text[i + 1] == 'n' || text[i + 1] == 'h')) {
      // The two-character escape becomes CR LF, the same break the SRT parser puts between lines,
      // so text from both formats has one form.
      out += text[i + 1] == 'h' ? " " : "\r\n";
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// `col` must hold each name asked for here, because map::at throws on a missing key; Columns makes
// an entry for each word it is given.
TMySubStyle ReadStyle(const std::string& value, const std::map<std::string, int>& col) {
  auto field = [&](const char* name) { return TrimBlanks(CommaField(value, col.at(name))); };
  TMySubStyle s;
  s.Name = field("Name");
  SetFace(s.Font, field("Fontname"));
  double size = 20;
  const std::string size_text = field("Fontsize");
  auto r = std::from_chars(size_text.data(), size_text.data() + size_text.size(), size);
  // An unparsable size leaves the 20 in place, but "inf" parses without an error and needs the
  // extra test.
  if (r.ec != std::errc() || !std::isfinite(size)) size = 20;
  // The inner clamp keeps the rounding within integer range; the outer one keeps the pixel size
  // positive, as QFont requires. A size of 0.3 rounds to 0 and becomes 1.
  s.Font.setPixelSize(int(std::clamp<int64_t>(tasks::RoundHalfEven(std::clamp(size, -1e6, 1e6)), 1, 10000)));
  s.Colour = AssColour(field("PrimaryColour"));
  // ASS writes a set flag as -1; other values leave the style off.
  s.Font.setBold(field("Bold") == "-1");
  s.Font.setItalic(field("Italic") == "-1");
  s.Font.setUnderline(field("Underline") == "-1");
  if (!ReadInt(field("Alignment"), s.Alignment)) s.Alignment = 2;
  return s;
}

std::map<std::string, int> Columns(const std::string& format, std::initializer_list<const char*> words) {
  std::map<std::string, int> col;
  for (const char* w : words) col[w] = Column(format, w);
  return col;
}

// Text converted from ASS keeps its "\\h" hard spaces.
std::string SrtHardSpaces(std::string text) {
  for (size_t at = text.find("\\h"); at != std::string::npos; at = text.find("\\h", at + 1))
    text.replace(at, 2, " ");
  return text;
}

// SRT text may carry simple HTML-like tags (<i>, <b>, <u>, <font ...>)
// and ASS-style blocks; they are not drawn.
std::string WithoutSrtTags(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<') {
      size_t close = text.find('>', i + 1);
      // Without a ">" less than 64 characters away, the "<" is plain text, so "a < b" stays as it
      // is.
      if (close != std::string::npos && close - i < 64) {
        std::string tag = text.substr(i + 1, close - i - 1);
        if (!tag.empty() && tag[0] == '/') tag.erase(0, 1);
        // The cast matters: tolower is undefined for negative values, and bytes of non-ASCII UTF-8
        // are negative where char is signed.
        for (char& c : tag) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (tag == "i" || tag == "b" || tag == "u" || tag == "s" || tag == "font" ||
            StartsWith(tag, "font ")) {
          i = close;
          continue;
        }
      }
    }
    out += text[i];
  }
  return WithoutOverrides(out);
}

}  // namespace

TMySub DefaultSubtitleEvent() {
  TMySub e;
  SetFace(e.Font, "Microsoft YaHei");
  e.Font.setPixelSize(20);
  e.FontColor = QColor(255, 255, 255);
  e.Alignment = 2;
  e.PlayResY = 0;
  return e;
}

bool ReadAssLines(const std::vector<std::string>& lines, std::vector<TMySub>& events) {
  const size_t n = lines.size();
  // This exact match relies on the decoder having removed a byte-order mark from the first line.
  if (n == 0 || TrimBlanks(lines[0]) != "[Script Info]") return false;
  size_t i = 1;
  int play_res_y = 0;
  // The reset to 0 is needed because ReadInt may already have stored the leading digits of a bad
  // value such as "720px".
  for (; i < n && lines[i].find(" Styles]") == std::string::npos; ++i)
    if (StartsWith(lines[i], "PlayResY:") && (!ReadInt(lines[i].substr(9), play_res_y) || play_res_y < 0))
      play_res_y = 0;
  if (i >= n) return false;
  // Stopping at "[Events]" as well keeps the events' own "Format:" line from being taken for the
  // styles' one when the styles section has none.
  for (; i < n && !StartsWith(lines[i], "Format:") && !StartsWith(lines[i], "[Events]"); ++i) {
  }
  std::map<std::string, TMySubStyle> styles;
  if (i < n && StartsWith(lines[i], "Format:")) {
    const auto col = Columns(lines[i], {"Name", "Fontname", "Fontsize", "PrimaryColour", "Bold", "Italic",
                                        "Underline", "Alignment"});
    // Comment lines may sit between the styles; the section ends at the next one.
    for (++i; i < n && !StartsWith(lines[i], "["); ++i) {
      if (!StartsWith(lines[i], "Style:")) continue;
      // The value starts after "Style: ", 7 characters. The min keeps substr from throwing on a
      // bare "Style:" of 6.
      TMySubStyle s = ReadStyle(lines[i].substr(std::min<size_t>(7, lines[i].size())), col);
      // emplace keeps the first of several styles with the same name.
      styles.emplace(s.Name, std::move(s));
    }
  }
  for (; i < n && !StartsWith(lines[i], "[Events]"); ++i) {
  }
  if (i >= n) return false;
  for (; i < n && !StartsWith(lines[i], "Format:") && !StartsWith(lines[i], "Dialogue:"); ++i) {
  }
  // Dialogue before a "Format:" line has no column order to be split by, so the file is refused.
  if (i >= n || !StartsWith(lines[i], "Format:")) return false;
  const auto col = Columns(lines[i], {"Start", "End", "Style", "Text"});
  // Dialogue lines up to the next section; "Comment:" lines in between are skipped.
  for (++i; i < n && !StartsWith(lines[i], "["); ++i) {
    if (!StartsWith(lines[i], "Dialogue:")) continue;
    const std::string value = lines[i].substr(std::min<size_t>(10, lines[i].size()));
    TMySub e = DefaultSubtitleEvent();
    e.StartTime = ParseClockText(TrimBlanks(CommaField(value, col.at("Start"))));
    e.EndTime = ParseClockText(TrimBlanks(CommaField(value, col.at("End"))));
    e.StyleName = TrimBlanks(CommaField(value, col.at("Style")));
    // "*Default" must find the style stored as "Default".
    if (StartsWith(e.StyleName, "*")) e.StyleName.erase(0, 1);
    if (auto s = styles.find(e.StyleName); s != styles.end()) {
      e.Font = s->second.Font;
      e.FontColor = s->second.Colour;
      e.Alignment = s->second.Alignment;
    }
    // Text may contain commas itself, so it is taken up to the end of the line. The drawing test
    // below looks for an override block and so must come before WithoutOverrides removes it.
    std::string text = CommaField(value, col.at("Text"), true);
    if (text.size() >= 5 && text.compare(text.size() - 5, 5, "{\\p0}") == 0) text.clear();  // a drawing
    e.Text = AssLineBreaks(WithoutOverrides(text));
    e.PlayResY = play_res_y;
    events.push_back(std::move(e));
  }
  return true;
}

// The times of an SRT timing line ("00:00:01,5 --> 00:00:02.000 X1:..."),
// -1 for a time that cannot be read. False when the line has no "-->".
bool SrtTimes(const std::string& line, int64_t& start, int64_t& end) {
  const size_t arrow = line.find("-->");
  if (arrow == std::string::npos) return false;
  std::string timing = line;
  std::replace(timing.begin(), timing.end(), ',', '.');
  start = ParseClockText(TrimBlanks(timing.substr(0, arrow)));
  // Position hints ("X1:...") may follow the end time.
  const std::string after = TrimBlanks(timing.substr(arrow + 3));
  end = ParseClockText(after.substr(0, after.find_first_of(" \t")));
  return true;
}

bool ReadSrtLines(const std::vector<std::string>& lines, std::vector<TMySub>& events) {
  const size_t n = lines.size();
  const size_t before = events.size();
  // A timing line shows at least one readable time.
  auto timing_at = [&](size_t k) {
    int64_t start = -1, end = -1;
    return k < n && SrtTimes(lines[k], start, end) && (start >= 0 || end >= 0);
  };
  // A cue starts at its timing line, or at the number line just before it;
  // many files leave the numbers out.
  auto cue_at = [&](size_t k) {
    return timing_at(k) || (k < n && IsCueNumber(lines[k]) && timing_at(k + 1));
  };
  size_t i = 0;
  while (i < n) {
    if (!cue_at(i)) {
      ++i;  // the empty line before the next cue, or a line that is no cue
      continue;
    }
    if (!timing_at(i)) ++i;  // the cue's number
    TMySub e = DefaultSubtitleEvent();
    SrtTimes(lines[i], e.StartTime, e.EndTime);
    // The text runs up to the next cue; empty lines around it are no text.
    std::vector<const std::string*> text_lines;
    for (++i; i < n && !cue_at(i); ++i)
      if (!text_lines.empty() || !TrimBlanks(lines[i]).empty()) text_lines.push_back(&lines[i]);
    while (!text_lines.empty() && TrimBlanks(*text_lines.back()).empty()) text_lines.pop_back();
    std::string text;
    for (size_t k = 0; k < text_lines.size(); ++k) text += (k ? "\r\n" : "") + *text_lines[k];
    e.Text = SrtHardSpaces(WithoutSrtTags(text));
    events.push_back(std::move(e));
  }
  return events.size() > before;
}

bool LoadSubtitleFile(const std::string& file, tasks::TDVDItem& item, std::string* reason) {
  item.SubtitleEvents.clear();
  item.SubtitleCursor = 0;
  item.SubtitleLastTime = INT64_MIN;
  std::vector<std::string> lines;
  if (!ReadUnicodeFile(file, lines, reason)) return false;
  std::string ext;
  if (size_t dot = file.find_last_of('.');
      dot != std::string::npos && file.find('/', dot) == std::string::npos)
    ext = file.substr(dot);
  for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
  const bool srt = ext == ".SRT";
  std::vector<tasks::TMySub> events;
  const bool ok = !lines.empty() && (srt ? ReadSrtLines(lines, events) : ReadAssLines(lines, events));
  if (!ok && reason)
    *reason = lines.empty() ? "the file is empty"
              : srt         ? "no subtitle cues in it"
                            : "not an ASS or SSA script (\"[Script Info]\", styles and events)";
  std::stable_sort(events.begin(), events.end(),
                   [](const TMySub& a, const TMySub& b) { return a.StartTime < b.StartTime; });
  item.SubtitleEvents = std::move(events);
  item.SubtitleFile = ok ? file : std::string();
  return ok;
}

}  // namespace conversion
