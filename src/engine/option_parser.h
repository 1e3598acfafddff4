#pragma once
// The engine's parser of option strings in the ffmpeg tool's syntax. Every
// option is declared once in the table of option_parser.cpp (name, kind,
// where it may appear, what it sets); parsing, error texts and tests read
// that table. Pure functions, any thread.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libavutil/rational.h>
#include <libavutil/samplefmt.h>
}

namespace engine {

// One "-map" entry: input file, stream kind ('v', 'a', 's' or 0 for any)
// and index (among streams of that kind when kind is set; -1 = all). A
// trailing "?" makes it optional: it takes the matching streams the output
// can carry, and matching none is no error.
struct TStreamMap {
  int file = 0;
  char kind = 0;
  int index = -1;
  bool optional = false;
};

// Typed settings of one input or output. Unset values keep their defaults.
struct TParsedOptions {
  std::string format;                                    // -f (input or output), or the -target's muxer
  std::string video_codec, audio_codec, subtitle_codec;  // encoder names or "copy"
  bool no_video = false, no_audio = false, no_subtitle = false;
  // Encoder AVOptions ("b", "maxrate", "strict", ...) set by options, and
  // the ones a -target presets, which never override an explicit value.
  std::map<std::string, std::string> video_opts, audio_opts, format_opts;
  std::map<std::string, std::string> video_defaults, audio_defaults, format_defaults;
  std::optional<double> qscale;  // video quantiser scale (VBR)
  int volume = 256;              // 256 = unchanged
  AVRational frame_rate{0, 0};
  int width = 0, height = 0;
  AVRational aspect{0, 0};
  int sample_rate = 0, channels = 0;
  AVSampleFormat sample_fmt = AV_SAMPLE_FMT_NONE;
  AVPixelFormat pix_fmt = AV_PIX_FMT_NONE;
  uint32_t video_tag = 0;
  std::vector<TStreamMap> maps;
  std::string video_filters;        // libavfilter graph, engine names resolved
  std::optional<int64_t> start_us;  // -ss
  int64_t duration_us = -1;         // -t; -1 = not set
  int threads = 0;                  // codec threads, 0 = automatic
  bool join = false;                // -join 1: concatenate the inputs by stream copy
};

enum class TOptionPlace { Input, Output };

// Splits an option string at blanks; double quotes group a value (and are
// removed). Fails on an unterminated quote.
bool SplitOptionString(const std::string& text, std::vector<std::string>& words, std::string& error);

// Parses `text` for an input or an output. On failure returns false and sets
// `error` to a text naming the option ("unknown option \"-foo\"", "bad value
// \"x\" for option \"-b:v\"").
bool ParseOptions(const std::string& text, TOptionPlace place, TParsedOptions& out, std::string& error);

// Names of all options of the table, for tests and documentation.
std::vector<std::string> KnownOptionNames();

}  // namespace engine
