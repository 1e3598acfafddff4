/*
 * Turns an option string into typed settings: the text is split into words, each option word is
 * looked up in one static table, and its value is checked before the row's setter writes it into
 * the caller's TParsedOptions. A row's kind selects the reader in CheckValue, the unit InRange
 * compares in and the wording of AllowedText, and a Value carries the result from reader to
 * setter. Setters run in the order of the string, so a later plain setting replaces an earlier
 * one. The first error ends the parse, with the settings before it already written. The numeric
 * readers rely on the CNumericScope that ParseOptions holds while it runs.
 */
#include "engine/option_parser.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "engine/filter_names.h"
#include "engine/media_open.h"
#include "engine/number_text.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/eval.h>
#include <libavutil/parseutils.h>
#include <libavutil/pixdesc.h>
}

namespace engine {
namespace {

// The kind ties a table row to its reader, its unit and its error text. A new kind needs a case in
// CheckValue and AllowedText, and one in NumericValue if its range is to be enforced, because the
// default there skips the range check.
enum class Kind {
  Flag,
  Int,
  Number,
  BitRate,
  Time,
  FrameRate,
  Size,
  Ratio,
  Format,
  Codec,
  SampleFmt,
  PixFmt,
  Map,
  Tag,
  Target,
  Filters,
  Strict,
  Threads,
  Word
};

// A checked option value; which member is meaningful depends on the kind.
struct Value {
  // The argument as typed, except for Filters, where the resolved graph replaces it. Setters that
  // hand a value on unchanged, such as -crf and -preset, read this member.
  std::string text;
  // Integers, bits per second and microseconds, but also the enum value of a sample or pixel
  // format and the packed four-character tag.
  int64_t i = 0;
  double d = 0;
  AVRational q{0, 0};
  int w = 0, h = 0;
  TStreamMap map;
};

// Bits, so that kBoth is kIn | kOut and ParseOptions can test a row's places with a single mask.
constexpr unsigned kIn = 1, kOut = 2, kBoth = 3;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kIntMax = std::numeric_limits<int>::max();

// Inclusive bounds of a numeric option's value, in the option's own unit
// (seconds for times, bits per second for bit rates).
struct Range {
  // The infinite defaults make an unset bound accept any number.
  double lo = -kInf, hi = kInf;
};
constexpr Range kNoRange{};

using Setter = void (*)(TParsedOptions&, const Value&);

// One row of the table. The setters are plain function pointers, so the lambdas in the table
// cannot capture; what they need comes through the Value.
struct OptionDef {
  const char* name;
  const char* aliases;  // other spellings, blank-separated
  Kind kind;
  // A mask of kIn and kOut; an option found in the table but used in the wrong place gets its own
  // error text.
  unsigned places;
  // Checked before the setter runs, which is what makes the narrowing casts in setters lossless:
  // -ar stops at 768000 and -g at kIntMax, both within an int.
  Range range;
  Setter set;
};

// Declared ahead because the table takes its address, while the body stands below the table.
void ApplyTarget(TParsedOptions& o, const Value& v);

// The one table of the engine's options.
const OptionDef kOptions[] = {
    {"-f", "", Kind::Format, kBoth, kNoRange, [](TParsedOptions& o, const Value& v) { o.format = v.text; }},
    {"-ss", "", Kind::Time, kBoth, {0, kInf}, [](TParsedOptions& o, const Value& v) { o.start_us = v.i; }},
    {"-t", "", Kind::Time, kBoth, {0, kInf}, [](TParsedOptions& o, const Value& v) { o.duration_us = v.i; }},
    {"-vn", "", Kind::Flag, kBoth, kNoRange, [](TParsedOptions& o, const Value&) { o.no_video = true; }},
    {"-an", "", Kind::Flag, kBoth, kNoRange, [](TParsedOptions& o, const Value&) { o.no_audio = true; }},
    {"-sn", "", Kind::Flag, kBoth, kNoRange, [](TParsedOptions& o, const Value&) { o.no_subtitle = true; }},
    {"-ar",
     "",
     Kind::Int,
     kBoth,
     {1, 768000},
     [](TParsedOptions& o, const Value& v) { o.sample_rate = int(v.i); }},
    {"-ac", "", Kind::Int, kBoth, {1, 64}, [](TParsedOptions& o, const Value& v) { o.channels = int(v.i); }},
    {"-sample_fmt", "", Kind::SampleFmt, kBoth, kNoRange,
     [](TParsedOptions& o, const Value& v) { o.sample_fmt = AVSampleFormat(v.i); }},
    {"-threads",
     "",
     Kind::Threads,
     kBoth,
     {0, 1024},
     [](TParsedOptions& o, const Value& v) { o.threads = int(v.i); }},
    {"-c:v", "-vcodec -codec:v", Kind::Codec, kOut, kNoRange,
     [](TParsedOptions& o, const Value& v) { o.video_codec = v.text; }},
    {"-c:a", "-acodec -codec:a", Kind::Codec, kOut, kNoRange,
     [](TParsedOptions& o, const Value& v) { o.audio_codec = v.text; }},
    {"-c:s", "-scodec", Kind::Codec, kOut, kNoRange,
     [](TParsedOptions& o, const Value& v) { o.subtitle_codec = v.text; }},
    {"-c", "", Kind::Codec, kOut, kNoRange,
     [](TParsedOptions& o, const Value& v) { o.video_codec = o.audio_codec = o.subtitle_codec = v.text; }},
    // 0 is the constant-quality mode of encoders that also take a rate.
    {"-b:v",
     "-b",
     Kind::BitRate,
     kOut,
     {0, kInf},
     [](TParsedOptions& o, const Value& v) { o.video_opts["b"] = std::to_string(v.i); }},
    {"-b:a",
     "-ab",
     Kind::BitRate,
     kOut,
     {1, kInf},
     [](TParsedOptions& o, const Value& v) { o.audio_opts["b"] = std::to_string(v.i); }},
    {"-maxrate",
     "",
     Kind::BitRate,
     kOut,
     {1, kInf},
     [](TParsedOptions& o, const Value& v) { o.video_opts["maxrate"] = std::to_string(v.i); }},
    {"-minrate",
     "",
     Kind::BitRate,
     kOut,
     {1, kInf},
     [](TParsedOptions& o, const Value& v) { o.video_opts["minrate"] = std::to_string(v.i); }},
    {"-bufsize",
     "",
     Kind::BitRate,
     kOut,
     {1, kInf},
     [](TParsedOptions& o, const Value& v) { o.video_opts["bufsize"] = std::to_string(v.i); }},
    {"-g",
     "",
     Kind::Int,
     kOut,
     {0, kIntMax},
     [](TParsedOptions& o, const Value& v) { o.video_opts["g"] = std::to_string(v.i); }},
    {"-qscale",
     "-q:v",
     Kind::Number,
     kOut,
     {0, 255},
     [](TParsedOptions& o, const Value& v) { o.qscale = v.d; }},
    {"-crf",
     "",
     Kind::Number,
     kOut,
     {0, 63},
     [](TParsedOptions& o, const Value& v) { o.video_opts["crf"] = v.text; }},
    {"-preset", "", Kind::Word, kOut, kNoRange,
     [](TParsedOptions& o, const Value& v) { o.video_opts["preset"] = v.text; }},
    {"-row-mt",
     "",
     Kind::Int,
     kOut,
     {0, 1},
     [](TParsedOptions& o, const Value& v) { o.video_opts["row-mt"] = v.text; }},
    {"-vol", "", Kind::Int, kOut, {0, 65536}, [](TParsedOptions& o, const Value& v) { o.volume = int(v.i); }},
    {"-r",
     "",
     Kind::FrameRate,
     kOut,
     {0.001, 10000},
     [](TParsedOptions& o, const Value& v) { o.frame_rate = v.q; }},
    {"-s", "", Kind::Size, kOut, kNoRange,
     [](TParsedOptions& o, const Value& v) { o.width = v.w, o.height = v.h; }},
    {"-aspect", "", Kind::Ratio, kOut, {0.1, 10}, [](TParsedOptions& o, const Value& v) { o.aspect = v.q; }},
    {"-pix_fmt", "", Kind::PixFmt, kOut, kNoRange,
     [](TParsedOptions& o, const Value& v) { o.pix_fmt = AVPixelFormat(v.i); }},
    {"-tag:v", "-vtag", Kind::Tag, kOut, kNoRange,
     [](TParsedOptions& o, const Value& v) { o.video_tag = uint32_t(v.i); }},
    {"-astrict", "", Kind::Strict, kOut, kNoRange,
     [](TParsedOptions& o, const Value& v) { o.audio_opts["strict"] = v.text; }},
    {"-vstrict", "", Kind::Strict, kOut, kNoRange,
     [](TParsedOptions& o, const Value& v) { o.video_opts["strict"] = v.text; }},
    {"-strict", "", Kind::Strict, kOut, kNoRange,
     [](TParsedOptions& o, const Value& v) { o.video_opts["strict"] = o.audio_opts["strict"] = v.text; }},
    {"-map", "", Kind::Map, kOut, kNoRange,
     [](TParsedOptions& o, const Value& v) { o.maps.push_back(v.map); }},
    {"-vf", "-filter:v", Kind::Filters, kOut, kNoRange,
     [](TParsedOptions& o, const Value& v) { o.video_filters = v.text; }},
    {"-target", "", Kind::Target, kOut, kNoRange, ApplyTarget},
    {"-join", "", Kind::Int, kOut, {0, 1}, [](TParsedOptions& o, const Value& v) { o.join = v.i != 0; }},
};

// The ffmpeg tool's disc presets. Sizes, rates and codecs are set like any
// option; rate-control values are defaults that explicit options override.
void ApplyTarget(TParsedOptions& o, const Value& v) {
  // CheckValue lets through six names only, each with a pal- or ntsc- prefix, so the dash is
  // certain to be there: "ntsc-svcd" gives pal = false and kind = "svcd".
  const bool pal = v.text.rfind("pal-", 0) == 0;
  const std::string kind = v.text.substr(v.text.find('-') + 1);
  // Written straight into the setting, so position matters: "-target pal-vcd -r 30" ends at 30
  // frames a second, "-r 30 -target pal-vcd" at 25.
  o.frame_rate = pal ? AVRational{25, 1} : AVRational{30000, 1001};
  // Goes to the defaults map, not to video_opts, so an explicit -g survives whether it stands
  // before or after -target. Both lengths last about 0.6 seconds: 15 frames at 25 a second, 18 at
  // 29.97.
  o.video_defaults["g"] = pal ? "15" : "18";
  if (kind == "vcd") {
    o.video_codec = "mpeg1video", o.audio_codec = "mp2", o.format = "vcd";
    o.width = 352, o.height = pal ? 288 : 240;
    o.video_defaults.insert(
        {{"b", "1150000"}, {"maxrate", "1150000"}, {"minrate", "1150000"}, {"bufsize", "327680"}});
    o.audio_defaults["b"] = "224000";
    // Of the three disc kinds only this one fixes the channel count; the others leave the value of
    // -ac, or its unset 0, alone.
    o.sample_rate = 44100, o.channels = 2;
    o.format_defaults.insert({{"packetsize", "2324"}, {"muxrate", "1411200"}, {"preload", "440000"}});
  } else if (kind == "svcd") {
    o.video_codec = "mpeg2video", o.audio_codec = "mp2", o.format = "svcd";
    o.width = 480, o.height = pal ? 576 : 480;
    o.pix_fmt = AV_PIX_FMT_YUV420P;
    o.video_defaults.insert({{"b", "2040000"},
                             {"maxrate", "2516000"},
                             {"minrate", "0"},
                             {"bufsize", "1835008"},
                             {"scan_offset", "1"}});
    o.audio_defaults["b"] = "224000";
    o.sample_rate = 44100;
    o.format_defaults["packetsize"] = "2324";
  } else {  // dvd
    o.video_codec = "mpeg2video", o.audio_codec = "ac3", o.format = "dvd";
    o.width = 720, o.height = pal ? 576 : 480;
    o.pix_fmt = AV_PIX_FMT_YUV420P;
    o.video_defaults.insert(
        {{"b", "6000000"}, {"maxrate", "9000000"}, {"minrate", "0"}, {"bufsize", "1835008"}});
    o.format_defaults.insert({{"packetsize", "2048"}, {"muxrate", "10080000"}});
    o.audio_defaults["b"] = "448000";
    o.sample_rate = 48000;
  }
}

// Reads the whole of the string as a decimal integer and leaves `out` untouched on failure.
bool ParseInteger(const std::string& s, int64_t& out) {
  // strtoll turns an empty string into 0 with nothing left over, which the test below would take
  // for a valid number.
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(s.c_str(), &end, 10);
  // errno catches a number too large for 64 bits, and a character left at `end` catches text such
  // as "12k".
  if (errno || *end) return false;
  out = v;
  return true;
}

bool ParseNumber(const std::string& s, double& out) { return ParseDouble(s, out); }

// "-map" forms: "0:1", "0:v", "0:a:1", "1", each optionally followed by "?".
bool ParseMap(std::string s, TStreamMap& m) {
  // The mark comes off first so that the rest parses the same with or without it: "0:a:1?" becomes
  // optional, file 0, kind 'a', index 1.
  if (!s.empty() && s.back() == '?') m.optional = true, s.pop_back();
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t p; (p = s.find(':', start)) != std::string::npos; start = p + 1)
    parts.push_back(s.substr(start, p - start));
  // The text after the last colon, or the whole string when it has none, so parts[0] exists even
  // for empty input, which ParseInteger then refuses.
  parts.push_back(s.substr(start));
  int64_t n = 0;
  if (parts.size() > 3 || !ParseInteger(parts[0], n) || n < 0) return false;
  m.file = int(n);
  size_t next = 1;
  // A letter in second place moves the index to third place; without one the second part must
  // itself be the index.
  if (parts.size() > 1 && (parts[1] == "v" || parts[1] == "a" || parts[1] == "s"))
    m.kind = parts[1][0], next = 2;
  if (next < parts.size()) {
    // The index has to be the last part. "0:1:2" has three parts with next = 1, so 2 != 3 refuses
    // it.
    if (next + 1 != parts.size() || !ParseInteger(parts[next], n) || n < 0) return false;
    m.index = int(n);
  }
  return parts.size() == next || m.index >= 0;
}

// Maps the engine's own filter names onto FFmpeg's and checks that every
// filter of the chain exists. Filters are separated by "," or ";"; a name
// may carry "[label]" prefixes and "=arguments".
bool ResolveFilters(const std::string& graph, std::string& out) {
  // Clears the result before reading the input, so `graph` and `out` must be different strings.
  // After a failure `out` holds the part resolved so far.
  out.clear();
  size_t i = 0;
  // The bound includes the end of the string, so an empty graph or a trailing separator yields one
  // more, empty part that has to pass the name check too. After the last part i is size + 1, which
  // ends the loop.
  while (i <= graph.size()) {
    size_t end = i;
    int quote = 0;
    // A separator splits only outside single quotes: "drawtext=text='a,b',hflip" gives two parts,
    // not three.
    while (end < graph.size() && (quote || (graph[end] != ',' && graph[end] != ';'))) {
      if (graph[end] == '\'') quote ^= 1;
      // A backslash takes the next character along, so an escaped comma stays inside its argument
      // and an escaped quote does not toggle the quoting.
      if (graph[end] == '\\' && end + 1 < graph.size()) ++end;
      ++end;
    }
    std::string part = graph.substr(i, end - i);
    size_t name_at = 0;
    while (name_at < part.size() && (part[name_at] == ' ' || part[name_at] == '[')) {
      if (part[name_at] == '[')
        name_at = part.find(']', name_at) + 1;
      else
        ++name_at;
      // An unclosed "[" makes find return npos, and npos + 1 wraps to 0. The blank branch only
      // counts up, so 0 here means nothing but a missing "]".
      if (name_at == 0) return false;
    }
    // For "[a]scale=2:2[b]" the name starts at 3 and ends at 8, which leaves "scale" to look up.
    size_t name_end = part.find_first_of("=[ ", name_at);
    if (name_end == std::string::npos) name_end = part.size();
    std::string name = ResolveFilterName(part.substr(name_at, name_end - name_at));
    if (name.empty() || !avfilter_get_by_name(name.c_str())) return false;
    // Only the name is exchanged; labels before it and arguments after it are copied as they
    // stand, and the separator is put back below.
    out += part.substr(0, name_at) + name + part.substr(name_end);
    if (end < graph.size()) out += graph[end];
    i = end + 1;
  }
  return true;
}

bool KnownFormat(const std::string& name, TOptionPlace place) {
  if (place == TOptionPlace::Output) return av_guess_format(name.c_str(), nullptr, nullptr) != nullptr;
  // "waveinput" is accepted by name before the demuxer look-up, so it passes without
  // FindInputFormat being asked.
  return name == "waveinput" || FindInputFormat(name) != nullptr;
}

// Checks the form of a value and fills the member its setter reads; bounds are left to InRange.
// For numeric kinds that order matters, since InRange looks at what was stored here.
bool CheckValue(Kind kind, TOptionPlace place, const std::string& arg, Value& v) {
  v.text = arg;
  switch (kind) {
    case Kind::Flag:
      return true;
    case Kind::Int:
      return ParseInteger(arg, v.i);
    case Kind::Number:
      return ParseNumber(arg, v.d);
    case Kind::BitRate: {
      char* end = nullptr;
      // av_strtod understands unit suffixes, so "1500k" reads as 1500000.
      double d = av_strtod(arg.c_str(), &end);
      // The limit keeps llround inside int64_t, whose maximum is about 9.22e18. Written as a
      // negated "less than", the test refuses NaN as well, because a comparison with NaN is false.
      if (arg.empty() || *end || !(std::fabs(d) < 9e18)) return false;
      v.i = int64_t(std::llround(d));
      return true;
    }
    case Kind::Time:
      // The last argument asks for a duration instead of a date; the result is in microseconds, so
      // "00:01:30" stores 90000000.
      return av_parse_time(&v.i, arg.c_str(), 1) >= 0;
    case Kind::FrameRate:
      return av_parse_video_rate(&v.q, arg.c_str()) >= 0 && v.q.den > 0;
    case Kind::Size:
      return av_parse_video_size(&v.w, &v.h, arg.c_str()) >= 0;
    case Kind::Ratio:
      // av_parse_ratio counts a ratio such as 1:0 as valid, so the denominator is tested here,
      // before NumericValue divides by it. Numerator and denominator are limited to 255; "1.85"
      // becomes 37/20.
      return av_parse_ratio(&v.q, arg.c_str(), 255, 0, nullptr) >= 0 && v.q.den > 0;
    case Kind::Format:
      return !arg.empty() && KnownFormat(arg, place);
    case Kind::Codec:
      // Takes an encoder's own name or the name of a codec that has an encoder. The text is stored
      // as typed, so the settings may hold a codec name that still has to be turned into an
      // encoder.
      return arg == "copy" || avcodec_find_encoder_by_name(arg.c_str()) ||
             (avcodec_descriptor_get_by_name(arg.c_str()) &&
              avcodec_find_encoder(avcodec_descriptor_get_by_name(arg.c_str())->id));
    case Kind::SampleFmt:
      v.i = av_get_sample_fmt(arg.c_str());
      return v.i != AV_SAMPLE_FMT_NONE;
    case Kind::PixFmt:
      v.i = av_get_pix_fmt(arg.c_str());
      return v.i != AV_PIX_FMT_NONE;
    case Kind::Map:
      return ParseMap(arg, v.map);
    case Kind::Word:
      return !arg.empty() &&
             arg.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-_") == std::string::npos;
    case Kind::Tag:
      if (arg.size() != 4) return false;
      // MKTAG puts the first character in the lowest byte: "DIVX" becomes 0x58564944.
      v.i = MKTAG(arg[0], arg[1], arg[2], arg[3]);
      return true;
    case Kind::Target:
      for (const char* t : {"pal-vcd", "ntsc-vcd", "pal-svcd", "ntsc-svcd", "pal-dvd", "ntsc-dvd"})
        if (arg == t) return true;
      return false;
    case Kind::Filters:
      // Overwrites v.text with the resolved graph, so the setter stores FFmpeg's filter names, not
      // the engine's.
      return ResolveFilters(arg, v.text);
    case Kind::Strict:
      for (const char* s : {"very", "strict", "normal", "unofficial", "experimental"})
        if (arg == s) return true;
      // The integer is parsed only to validate it; the setters pass on the text, and no range
      // applies to this kind.
      return ParseInteger(arg, v.i);
    case Kind::Threads:
      // 0 is also what an unset TParsedOptions::threads holds, so "auto" and leaving the option
      // out come to the same.
      if (arg == "auto") return v.i = 0, true;
      return ParseInteger(arg, v.i);
  }
  return false;
}

// The value of a numeric kind in the unit of its range; nothing for the
// other kinds.
std::optional<double> NumericValue(Kind kind, const Value& v) {
  switch (kind) {
    case Kind::Int:
    case Kind::BitRate:
    case Kind::Threads:
      return double(v.i);
    case Kind::Number:
      return v.d;
    case Kind::Time:
      // Back from microseconds to the seconds the table's bounds are written in: 90000000 compares
      // as 90.
      return double(v.i) / 1e6;
    case Kind::FrameRate:
    case Kind::Ratio:
      return av_q2d(v.q);
    default:
      // Kinds without a number, and Strict with its names, have nothing to compare; InRange lets
      // them pass.
      return std::nullopt;
  }
}

std::string RangeText(const Range& r) {
  // Only an open upper end is treated apart: {1, kInf} reads "1 or more", {0, 63} reads "from 0 to
  // 63". Rows of the kinds that print a range therefore need a finite lower bound.
  if (r.hi == kInf) return NumberText(r.lo) + " or more";
  return "from " + NumberText(r.lo) + " to " + NumberText(r.hi);
}

// What an option accepts, for its error text.
std::string AllowedText(const OptionDef& def, TOptionPlace place) {
  switch (def.kind) {
    case Kind::Flag:
      return "no value";
    case Kind::Int:
      return "an integer " + RangeText(def.range);
    case Kind::Number:
      return "a number " + RangeText(def.range);
    case Kind::BitRate:
      return "a bit rate such as 1500k, " + RangeText(def.range) + " bits per second";
    case Kind::Time:
      return "a time in seconds or HH:MM:SS, " + RangeText(def.range) + " seconds";
    case Kind::FrameRate:
      return "a frame rate such as 25 or 30000/1001, " + RangeText(def.range);
    case Kind::Size:
      return "a size such as 640x480";
    case Kind::Ratio:
      return "an aspect ratio such as 16:9 or 1.85, " + RangeText(def.range);
    case Kind::Format:
      return place == TOptionPlace::Output ? "the name of an output format FFmpeg knows"
                                           : "the name of an input format FFmpeg knows";
    case Kind::Codec:
      return "the name of an encoder FFmpeg knows, or copy";
    case Kind::SampleFmt:
      return "a sample format such as s16";
    case Kind::PixFmt:
      return "a pixel format such as yuv420p";
    case Kind::Map:
      return "FILE, FILE:INDEX or FILE:v|a|s[:INDEX], each with an optional ?";
    case Kind::Word:
      return "a word of lower-case letters, digits, - and _";
    case Kind::Tag:
      return "four characters";
    case Kind::Target:
      return "pal-vcd, ntsc-vcd, pal-svcd, ntsc-svcd, pal-dvd or ntsc-dvd";
    case Kind::Filters:
      return "a filter graph of filters FFmpeg knows";
    case Kind::Strict:
      return "very, strict, normal, unofficial, experimental or an integer";
    case Kind::Threads:
      return "auto or an integer " + RangeText(def.range);
  }
  return "";
}

bool InRange(const OptionDef& def, const Value& v) {
  std::optional<double> x = NumericValue(def.kind, v);
  // Both ends count as inside. A NaN fails both comparisons and is refused.
  return !x || (*x >= def.range.lo && *x <= def.range.hi);
}

bool Spells(const OptionDef& def, const std::string& word) {
  // Matches whole words, case included. Aliases are compared one at a time, so "-b" is not found
  // inside "-ab", and an empty alias list gives the loop nothing to do.
  if (word == def.name) return true;
  std::istringstream aliases(def.aliases);
  for (std::string a; aliases >> a;)
    if (a == word) return true;
  return false;
}

const OptionDef* FindOption(const std::string& name) {
  // The first matching row wins, so a spelling repeated in a later row would never be reached. The
  // pointer goes into the static table and stays valid.
  for (const auto& def : kOptions)
    if (Spells(def, name)) return &def;
  return nullptr;
}

}  // namespace

// Walks the text once with two flags: `quoted` says whether blanks belong to the word, `in_word`
// whether a word has begun, even an empty one.
bool SplitOptionString(const std::string& text, std::vector<std::string>& words, std::string& error) {
  words.clear();
  std::string word;
  bool in_word = false, quoted = false;
  for (char c : text) {
    if (c == '"') {
      // A quote starts a word by itself, so "" yields an empty word instead of vanishing. Quotes
      // inside a word only switch the grouping: a"b c"d becomes the single word ab cd.
      quoted = !quoted, in_word = true;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
      if (in_word) words.push_back(word);
      word.clear(), in_word = false;
    } else {
      word += c, in_word = true;
    }
  }
  if (quoted) {
    error = "unterminated quote in options \"" + text + "\"";
    return false;
  }
  // The last word has no blank after it to push it.
  if (in_word) words.push_back(word);
  return true;
}

// Adds to `out` without resetting it, so the caller decides what it starts from. Since earlier
// options are already applied when a later one fails, `out` is not to be used after a false
// return.
bool ParseOptions(const std::string& text, TOptionPlace place, TParsedOptions& out, std::string& error) {
  CNumericScope numbers;  // av_strtod and the av_parse_* readers follow LC_NUMERIC
  std::vector<std::string> words;
  if (!SplitOptionString(text, words, error)) return false;
  const unsigned where = place == TOptionPlace::Input ? kIn : kOut;
  for (size_t i = 0; i < words.size(); ++i) {
    const OptionDef* def = FindOption(words[i]);
    // Covers two errors at once: a null `def` is an unknown word, a non-null one an option that
    // exists but not for this place. The message is put together from the same test.
    if (!def || !(def->places & where)) {
      error = std::string(def ? "option not allowed for an " : "unknown option ") +
              (def ? (place == TOptionPlace::Input ? "input" : "output") : "") + (def ? " " : "") + "\"" +
              words[i] + "\"";
      return false;
    }
    Value v;
    if (def->kind != Kind::Flag) {
      // The next word is taken as the value whatever it looks like, so "-ss -t 5" reports "-t" as
      // a bad value for -ss, not a missing one.
      if (i + 1 >= words.size()) {
        error = "option \"" + words[i] + "\" needs a value";
        return false;
      }
      ++i;
    }
    // For an option with a value, i has already moved on to that value, so the name stands one
    // word back. Errors thus quote the spelling the user typed, alias or not.
    const std::string& option = def->kind == Kind::Flag ? words[i] : words[i - 1];
    if (!CheckValue(def->kind, place, def->kind == Kind::Flag ? std::string() : words[i], v) ||
        !InRange(*def, v)) {
      error = "bad value \"" + words[i] + "\" for option \"" + option +
              "\" (allowed: " + AllowedText(*def, place) + ")";
      return false;
    }
    // Reached only with a value that passed both checks, which the setters count on: they convert
    // and store without testing.
    def->set(out, v);
  }
  return true;
}

// Lists the rows in table order, each main name followed by its aliases, for example "-c:v",
// "-vcodec", "-codec:v".
std::vector<std::string> KnownOptionNames() {
  std::vector<std::string> names;
  for (const auto& def : kOptions) {
    names.push_back(def.name);
    std::istringstream aliases(def.aliases);
    for (std::string a; aliases >> a;) names.push_back(a);
  }
  return names;
}

}  // namespace engine
