/*
 * Turns the text of format.dat into profile records, strictly by line position. LoadCatalogue
 * reads the file and hands its text to ParseCatalogue, which runs a Parser over it and then orders
 * the result with SortAndRenumber. The Parser holds the split lines and one cursor, pos_, which
 * Record moves from one record's header line to the next. A broken rule throws GrammarError, which
 * ParseCatalogue catches, so callers get false and a message instead of that exception.
 */
#include "profiles/profile_catalogue.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include "profiles/quality.h"
#include "profiles/value_ranges.h"

namespace profiles {
namespace {

// Thrown inside the parser only; ParseCatalogue turns it into false.
struct GrammarError {
  std::string what;
};

// Drops the CR of CRLF lines, so files with either line ending parse alike. A newline at the very
// end adds no empty line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

// The number must fill the whole string, so "", "640 " and "+5" all fail, as does a value too
// large for Int. `line` counts from 0; the message shows it from 1.
template <typename Int>
Int ToInteger(const std::string& s, size_t line) {
  Int v = 0;
  const char* b = s.data();
  const char* e = s.data() + s.size();
  auto [p, ec] = std::from_chars(b, e, v);
  if (s.empty() || ec != std::errc() || p != e)
    throw GrammarError{"line " + std::to_string(line + 1) + ": \"" + s + "\" is not a decimal integer"};
  return v;
}

std::string LineName(size_t line) { return "line " + std::to_string(line + 1); }

// Compares without regard to case. The casts matter because std::tolower is undefined for a
// negative char, which a byte above 127 can be.
bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The name of the line's first element: "Width" for "  <Width>640</Width>"
// and for "<Width/>".
std::string ElementName(const std::string& line) {
  size_t lt = line.find('<');
  if (lt == std::string::npos) return {};
  size_t end = line.find_first_of(" />", lt + 1);
  return line.substr(lt + 1, end == std::string::npos ? std::string::npos : end - lt - 1);
}

// The text between the first ">" of the line and the next "<" after it.
std::string ElementValue(const std::string& line) {
  // "<Width/>" gives an empty value here, not an error: a text field simply becomes empty, while
  // ToInteger rejects it.
  size_t gt = line.find('>');
  if (gt == std::string::npos) return {};
  size_t lt = line.find('<', gt + 1);
  return line.substr(gt + 1, lt == std::string::npos ? std::string::npos : lt - gt - 1);
}

class Parser {
 public:
  explicit Parser(const std::string& text) : lines_(SplitLines(text)) {}

  std::vector<TFormat> Run() {
    std::vector<TFormat> out;
    pos_ = 1;
    for (;;) {
      if (pos_ >= lines_.size()) throw GrammarError{"the file ends before \"</Product>\""};
      if (lines_[pos_].find("</Product>") != std::string::npos) break;
      out.push_back(Record());
    }
    return out;
  }

 private:
  const std::string& Line(size_t i) const {
    if (i >= lines_.size()) throw GrammarError{"the file ends inside a record"};
    return lines_[i];
  }
  std::string Value(size_t i) const { return ElementValue(Line(i)); }
  // The value of a line that must be the element `name`: a missing or
  // doubled line would otherwise shift every later field by one.
  std::string Named(size_t i, const char* name) const {
    const std::string& line = Line(i);
    std::string found = ElementName(line);
    if (!SameName(found, name))
      throw GrammarError{LineName(i) + ": <" + name + "> expected, found \"" + line + "\""};
    return ElementValue(line);
  }
  // Unlike Named, this matches case exactly and answers false past the end instead of throwing, so
  // an optional element then counts as absent.
  bool At(const char* marker) const {
    return pos_ < lines_.size() && lines_[pos_].find(marker) != std::string::npos;
  }

  void Header(TFormat& f) {
    const std::string& h = Line(pos_);
    std::vector<size_t> quotes;
    for (size_t i = 0; i < h.size() && quotes.size() < 12; ++i)
      if (h[i] == '"') quotes.push_back(i);
    if (quotes.size() < 10)
      throw GrammarError{"line " + std::to_string(pos_ + 1) + ": a record header needs five quoted values"};
    // Value n lies between quotes 2n and 2n + 1: quoted(1) is the text between quotes[2] and
    // quotes[3].
    auto quoted = [&](int n) { return h.substr(quotes[2 * n] + 1, quotes[2 * n + 1] - quotes[2 * n] - 1); };
    f.Id = ToInteger<int>(quoted(0), pos_);
    f.Ext = quoted(1);
    f.ShortName = quoted(2);
    f.Picture = quoted(3);
    f.categoryid = ToInteger<int>(quoted(4), pos_);
    // Optional, and free text to readers before it: anything but a number is 0.
    if (quotes.size() == 12) {
      const std::string added = quoted(5);
      // from_chars stores the 12 of "12a" before it stops at the letter, so Added has to be put
      // back to 0.
      if (std::from_chars(added.data(), added.data() + added.size(), f.Added).ptr !=
          added.data() + added.size())
        f.Added = 0;
    }
  }

  // Reads the filled form and steps over the empty one; an empty element right after a filled one
  // is consumed too. With neither present the cursor stays put and the field keeps its default.
  void OptionalList(const char* open, const char* empty, std::string& field) {
    if (At(open)) field = Value(pos_++);
    if (At(empty)) ++pos_;
  }

  template <typename Int>
  Int NextInteger(const char* name) {
    Int v = ToInteger<Int>(Named(pos_, name), pos_);
    ++pos_;
    return v;
  }
  // The next value line, `name`, as an integer inside `range`.
  template <typename Int>
  Int NextInteger(const char* name, const ValueRange& range) {
    // Kept because the call below moves pos_ on, and the message must name the line the value came
    // from.
    const size_t line = pos_;
    Int v = NextInteger<Int>(name);
    if (!range.Holds(v))
      throw GrammarError{LineName(line) + ": " + name + " " + std::to_string(v) + " is outside " +
                         range.Text()};
    return v;
  }

  // Reads by fixed offsets from the header line r, then by cursor from r + 10, since the optional
  // elements make the distance vary. Lines passed over unread are r + 2, one before Width, one
  // between Width and Height, and two at the end. A change to the element order in the file needs
  // the same change here.
  TFormat Record() {
    TFormat f;
    const size_t r = pos_;
    Header(f);
    f.Name = Named(r + 1, "Name");
    f.Note = Named(r + 3, "Note");
    f.SizeList = Named(r + 4, "SizeList");
    f.FrameRateList = Named(r + 5, "FrameRateList");
    f.VideoBitrateList = Named(r + 6, "VideoBitrateList");
    f.AudioBitrateList = Named(r + 7, "AudioBitrateList");
    f.SampleRateList = Named(r + 8, "SampleRateList");
    f.ChannelList = Named(r + 9, "ChannelList");
    pos_ = r + 10;
    OptionalList("<AudioEnclist>", "<AudioEnclist/>", f.AudioEnclist);
    OptionalList("<VideoEnclist>", "<VideoEnclist/>", f.VideoEnclist);
    ++pos_;
    const size_t width_line = pos_;
    f.Width = NextInteger<int>("Width", kSizeRange);
    ++pos_;
    f.Height = NextInteger<int>("Height", kSizeRange);
    if ((f.Width == 0) != (f.Height == 0))
      throw GrammarError{LineName(width_line) + ": Width and Height must both be 0 (no video) or neither"};
    f.Video_Bitrate = NextInteger<int64_t>("Video_Bitrate", kCatalogueVideoBitrateRange);
    // The field can carry a quality in place of a rate. Quality then takes it and the bitrate
    // becomes -1, so the range check above has to let such values through.
    if ((f.Quality = QualityOfBitrateField(f.Video_Bitrate)) != kQualityNone) f.Video_Bitrate = -1;
    // Thousandths of a frame per second; 0 or less keeps the source's rate.
    f.Frame_Rate = static_cast<double>(NextInteger<int64_t>("Frame_Rate", kFrameRateRange)) / 1000.0;
    f.Sample_Rate = NextInteger<int64_t>("Sample_Rate", kSampleRateRange);
    f.Audio_Bitrate = NextInteger<int64_t>("Audio_Bitrate", kAudioBitrateRange);
    f.Channels = NextInteger<int>("Channels", kChannelsRange);
    f.Interpolation = NextInteger<int>("Interpolation");
    f.ResizeStyle = NextInteger<int>("ResizeStyle");
    f.Zoom = NextInteger<int>("Zoom");
    OptionalValue("<AudioEncoder>", "<AudioEncoder/>", f.AudioEncoder);
    OptionalValue("<VideoEncoder>", "<VideoEncoder/>", f.VideoEncoder);
    if (At("<Norm>")) f.Norm = NextInteger<int>("Norm", kNormRange);
    if (At("<Formate>")) f.Formate = NextInteger<int>("Formate");
    pos_ += 2;
    return f;
  }

  // Takes one line at most, unlike OptionalList, which can take both forms in a row.
  void OptionalValue(const char* open, const char* empty, std::string& field) {
    if (At(open))
      field = Value(pos_++);
    else if (At(empty))
      ++pos_;
  }

  std::vector<std::string> lines_;
  // Index, from 0, of the next line to read.
  size_t pos_ = 0;
};

}  // namespace

void SortAndRenumber(std::vector<TFormat>& records) {
  // An exchange sort that swaps only strictly greater neighbours keeps equal
  // categories in file order, which is exactly what a stable sort gives.
  std::stable_sort(records.begin(), records.end(),
                   [](const TFormat& a, const TFormat& b) { return a.categoryid < b.categoryid; });
  // The loop starts at the second record, so the first category keeps its number and later ones
  // count up from 3: 2, 2, 5, 5, 9 becomes 2, 2, 3, 3, 4. This needs equal categories side by
  // side, so it must run before the sort by Added.
  int last_new = 0;
  int counter = 2;
  for (size_t i = 1; i < records.size(); ++i) {
    int& cat = records[i].categoryid;
    // The record before may already carry its new number, so last_new remembers the old category
    // of the group being renumbered.
    if (cat != records[i - 1].categoryid && cat != last_new) {
      last_new = cat;
      ++counter;
    }
    if (cat == last_new) cat = counter;
  }
  // Later additions after the earlier records, each group in page order.
  std::stable_sort(records.begin(), records.end(),
                   [](const TFormat& a, const TFormat& b) { return a.Added < b.Added; });
}

bool ParseCatalogue(const std::string& text, std::vector<TFormat>& out, std::string* error) {
  out.clear();
  try {
    out = Parser(text).Run();
  } catch (const GrammarError& e) {
    out.clear();
    if (error) *error = e.what;
    return false;
  }
  SortAndRenumber(out);
  return true;
}

// Parses into a local list first, so a failure leaves the catalogue as it was. Success replaces
// the whole list, so user profiles have to be appended afterwards.
bool LoadCatalogue(const std::string& path, ProfileCatalogue& catalogue, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<TFormat> records;
  if (!ParseCatalogue(text.str(), records, error)) return false;
  catalogue.Profiles = std::move(records);
  // An empty list gives -1, the same as a catalogue that was never loaded.
  catalogue.CatalogueHigh = static_cast<int>(catalogue.Profiles.size()) - 1;
  return true;
}

}  // namespace profiles
