#include "conversion/argument_builder.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>

#include "conversion/argument_work.h"
#include "conversion/container_encoder.h"
#include "conversion/subtitle_preparation.h"
#include "engine/option_parser.h"
#include "engine/output_names.h"
#include "engine/temporary_output.h"
#include "engine/video_copy_check.h"
#include "profiles/quality.h"
#include "settings/processors.h"
#include "settings/program_folder.h"
#include "tasks/quality_encoder.h"
#include "tasks/text_helpers.h"

namespace conversion {

namespace detail {

// Changes ASCII letters alone, so the result does not depend on the locale and UTF-8 bytes pass
// through untouched.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

bool Contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// The whole text between outer spaces must be a number: " 1.5 " gives 1.5, while "16:9" stops at
// the colon and gives 0.
double NumberOr0(const std::string& text) {
  size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
  if (b == std::string::npos) return 0;
  double v = 0;
  auto [p, ec] = std::from_chars(text.data() + b, text.data() + e + 1, v);
  return ec == std::errc() && p == text.data() + e + 1 ? v : 0;
}

}  // namespace detail

namespace {

using detail::ArgumentWork;
using detail::Contains;
using detail::Lower;
using detail::Upper;
using engine::TCodecKind;
using tasks::FloatText;
using tasks::RoundHalfEven;

bool IsDefaultEncoder(const std::string& e) { return e.empty() || e == "-1" || e == "Smart Fit"; }

// "aac(LC)" gives "aac"; without a parenthesis find returns npos and substr keeps the whole text.
std::string CutAtParenthesis(const std::string& codec) { return codec.substr(0, codec.find('(')); }

bool OneOf(const std::string& s, std::initializer_list<const char*> list) {
  for (const char* x : list)
    if (s == x) return true;
  return false;
}

// Replaces the "as the source" size of -1 with real numbers, which VideoCopy later compares with
// the source. Encoder names go to upper case because SourceRateFactor compares them with "H264"
// and "AVC1".
void Prepare(ArgumentWork& w) {
  tasks::TDVDItem& it = w.item;
  if (it.OutWidth == -1) it.OutWidth = it.SourceWidth;
  if (it.OutHeight == -1) it.OutHeight = it.SourceHeight;
  if (it.VideoEncoder != "Smart Fit") it.VideoEncoder = Upper(it.VideoEncoder);
  if (it.AudioEncoder != "Smart Fit") it.AudioEncoder = Upper(it.AudioEncoder);
  w.ext = Lower(it.OutputExt);
  w.W0 = it.SourceWidth, w.H0 = it.SourceHeight;
  w.vdef = ContainerEncoderName(w.ext, TCodecKind::Video);
  w.adef = ContainerEncoderName(w.ext, TCodecKind::Audio);
}

// Six channels for encoders that carry them, else stereo.
void SurroundRule(ArgumentWork& w) {
  std::string enc = Lower(IsDefaultEncoder(w.item.AudioEncoder) ? w.adef : w.item.AudioEncoder);
  if (Contains(enc, "ac3"))
    enc = "ac3";
  else if (Contains(enc, "aac"))
    enc = "aac";
  // Setting acodec here fixes the encoder even when the item left it to the container.
  // AudioEncoderAndCopy then finds it filled, so its special case for ac3 sources in .mp4 does not
  // apply.
  if (enc == "ac3" || enc == "aac") {
    w.ch = "6";
    w.acodec = enc;
  } else {
    w.ch = "2";
  }
}

// An explicit 1 or 2 wins. Three or more, or a source with more than two channels, goes to
// SurroundRule, so a six-channel source becomes "2" for an encoder that is neither ac3 nor aac. If
// neither count is usable, ch keeps its initial value.
void Channels(ArgumentWork& w) {
  const int c = w.item.Channels, src = w.item.SourceChannels;
  if (c == 1 || c == 2)
    w.ch = std::to_string(c);
  else if (c >= 3 || src > 2)
    SurroundRule(w);
  else if (src == 1 || src == 2)
    w.ch = std::to_string(src);
}

void RatesSizeAspect(ArgumentWork& w) {
  const tasks::TDVDItem& it = w.item;
  w.sr = std::to_string(it.SampleRate > 0 ? it.SampleRate : it.SourceSampleRate);
  if (it.OutWidth > 0 && it.OutHeight > 0) {
    w.size = std::to_string(it.OutWidth) + "x" + std::to_string(it.OutHeight);
    w.W1 = it.OutWidth, w.H1 = it.OutHeight;
  }
  if (w.HasVideo()) {
    // Without a chosen rate, a source below 12 or from 30 upwards gets 23.976. Others are cut, not
    // rounded, to two decimals: 29.97003 becomes 29.97.
    if (it.FrameRate > 0)
      w.fps = FloatText(it.FrameRate);
    else if (it.SourceFrameRate < 12 || it.SourceFrameRate >= 30)
      w.fps = "23.976";
    else
      w.fps = FloatText(std::trunc(it.SourceFrameRate * 100) / 100);
    if (w.ext == ".mpg") {
      // MPEG-1/2 take only the standard rates: keep within 23.97..29.97.
      const double b = it.FrameRate > 0 ? it.FrameRate : it.SourceFrameRate;
      // Replaces the rate chosen above, working from the uncut number: a source at 15 gives 23.97
      // and one at 50 gives 29.97.
      w.fps = b > 29.97 ? "29.97" : b < 23.97 ? "23.97" : FloatText(b);
    }
  }
  w.aspect = !it.AspectRatio.empty() && it.AspectRatio != "Auto" ? it.AspectRatio : it.SourceAspect;
}

// Multiplier of the source bit rate when the item keeps "as the source":
// H.264 sources need more bits in older codecs, other sources fewer in H.264.
double SourceRateFactor(const ArgumentWork& w) {
  const std::string& E = w.item.VideoEncoder;
  const bool e_default = IsDefaultEncoder(E);
  const bool h264_target =
      E == "H264" || E == "AVC1" || w.ext == ".mkv" || (OneOf(w.ext, {".mp4", ".m4v", ".mov"}) && e_default);
  const std::string& sc = w.item.SourceVideoCodec;
  // An H.264 source going to .mp4 with the default encoder keeps its rate, while the same source
  // going to .wmv gets double.
  if (Contains(sc, "h264") || Contains(sc, "avc")) {
    if ((e_default || E == "H264" || E == "AVC1") && !OneOf(w.ext, {".mpg", ".asf", ".wmv", ".avi"}))
      return 1;
    if (w.ext == ".avi" && E == "H264") return 1;
    return 2;
  }
  const std::string se = Lower(w.item.SourceExt);
  // RealMedia is told by its extension, not its codec: it doubles for an H.264 target and
  // quadruples otherwise. Other sources get half for H.264 and stay equal elsewhere.
  if (se == "rmvb" || se == "rm") return h264_target ? 2 : 4;
  return h264_target ? 0.5 : 1;
}

// Whole division drops the rest: 128500 gives "128k".
std::string Kilobits(int64_t bits) { return std::to_string(bits / 1000) + "k"; }

bool HasEdits(const tasks::TDVDItem& it);

// Bits per pixel and picture below which a filtered, burnt or scaled
// picture turns to mush: a near-static source (a slide show at 3 kbit/s)
// leaves almost nothing for what the conversion draws into it.
constexpr double kRateFloorBitsPerPixel = 0.05;

// The lowest rate for the output's size and frame rate when the picture is
// changed on its way (filtered, subtitles burnt in, scaled); 0 when it
// passes as it is.
int64_t ChangedPictureRateFloor(const ArgumentWork& w) {
  const tasks::TDVDItem& it = w.item;
  const bool scaled = it.OutWidth != it.SourceWidth || it.OutHeight != it.SourceHeight;
  if (!scaled && !HasEdits(it) && !BurnsSubtitle(it)) return 0;
  double fps = 0;
  if (const size_t slash = w.fps.find('/'); slash != std::string::npos) {
    const double den = detail::NumberOr0(w.fps.substr(slash + 1));
    fps = den > 0 ? detail::NumberOr0(w.fps.substr(0, slash)) / den : 0;
  } else {
    fps = detail::NumberOr0(w.fps);
  }
  if (fps <= 0) fps = it.SourceFrameRate > 0 ? it.SourceFrameRate : 25;
  return RoundHalfEven(kRateFloorBitsPerPixel * std::max(w.W1, 0) * std::max(w.H1, 0) * std::min(fps, 240.0));
}

void BitRateRules(ArgumentWork& w) {
  const tasks::TDVDItem& it = w.item;
  if (w.ctx.VbrChecked) {
    const double q = w.ctx.VbrLevel == "Medium" ? 4 : w.ctx.VbrLevel == "Lowest" ? 100 : 0.01;
    w.Add("-qscale " + FloatText(q) + " ");
  } else if (it.VideoBitrate > 0) {
    w.Add("-b:v " + Kilobits(it.VideoBitrate));
  } else {
    const double f = SourceRateFactor(w);
    const int64_t bits = f == 1 ? it.SourceVideoBitrate : RoundHalfEven(double(it.SourceVideoBitrate) * f);
    w.Add("-b:v " + Kilobits(std::max(bits, ChangedPictureRateFloor(w))));
  }
}

// A quality choice waits for the encoder (QualityOptions); the bit rate
// rules apply otherwise.
void VideoRate(ArgumentWork& w) {
  if (!w.HasVideo() || profiles::ValidQuality(w.item.Quality)) return;
  BitRateRules(w);
}

void AudioRate(ArgumentWork& w) {
  const tasks::TDVDItem& it = w.item;
  const int64_t a = it.AudioBitrate == -1 ? it.SourceAudioBitrate : it.AudioBitrate;
  // Keeps the rate within low..high: for .mkv, 96000 becomes "128k" and 320000 becomes "256k". An
  // unknown source rate of 0 ends at the lower limit.
  auto clamp = [&](int64_t low, int64_t high) {
    w.Add("-b:a " + (a < low ? Kilobits(low) : a <= high ? Kilobits(a) : Kilobits(high)));
  };
  // Here the source's rate plays no part: an unset rate gives 128k whatever the source has, and a
  // chosen one is held between 128k and 192k.
  if (w.ext == ".mpg") {
    if (it.AudioBitrate == -1 || it.AudioBitrate < 128000)
      w.Add("-b:a 128k");
    else
      w.Add("-b:a " + (it.AudioBitrate <= 192000 ? Kilobits(a) : std::string("192k")));
  } else if (w.ext == ".mkv") {
    clamp(128000, 256000);
  } else if (w.ext != ".3gp" && w.ext != ".3g2") {
    clamp(64000, 256000);
  }
}

// From here on an empty name is the one mark for a default encoder, which the copy steps test.
// This must come after the rate steps, which compare upper-case names.
void NormaliseEncoders(ArgumentWork& w) {
  for (std::string* e : {&w.item.VideoEncoder, &w.item.AudioEncoder}) {
    if (*e == "-1" || *e == "Smart Fit") e->clear();
    *e = Lower(*e);
  }
  // vdef changes too, so that VideoCopy compares the source with the chosen encoder and not with
  // the container's default.
  if (!w.item.VideoEncoder.empty()) w.vcodec = w.vdef = w.item.VideoEncoder;
}

// A true result rules out copying the video and also becomes the VideoOutputHook flag.
bool HasEdits(const tasks::TDVDItem& it) {
  return it.Cropped || it.ToneLevel || it.MosaicSize || it.SaturationLevel || it.BlurPasses ||
         it.SharpenAmount || it.EmbossOn || it.NoiseAmount || it.OldFilmLevel || it.FlipVertical ||
         it.FlipHorizontal || it.PencilOn || it.Rotation != 0;
}

// Whether the source codec is the expected encoder's. An unknown expected
// encoder (empty) never matches.
bool SourceMatches(const std::string& source_codec, const std::string& expected, TCodecKind kind) {
  if (expected.empty()) return false;
  const std::string s = CutAtParenthesis(source_codec);
  // Codec and encoder names may differ, so a match counts either directly or through the encoder
  // that EncoderForSourceCodec gives for the codec.
  return s == expected || EncoderForSourceCodec(s, kind) == expected;
}

// SourceExt is held without a dot and may be upper case: "MKV" becomes ".mkv" before the
// comparison.
bool SameContainer(const ArgumentWork& w) { return "." + Lower(w.item.SourceExt) == w.ext; }

// A turned source copies only into containers that keep its display matrix
// (the QuickTime family); elsewhere a copy would come out sideways, so it
// is re-encoded upright.
bool KeepsTurn(const ArgumentWork& w) {
  if (w.item.SourceRotation == 0) return true;
  for (const char* ext : {".mp4", ".m4v", ".mov", ".3gp", ".3g2"})
    if (w.ext == ext) return true;
  return false;
}

void VideoCopy(ArgumentWork& w) {
  const tasks::TDVDItem& it = w.item;
  if (!w.allow_video_copy || it.SubtitleIndex != 0 || it.Merged || w.edits || !KeepsTurn(w)) return;
  if (profiles::ValidQuality(it.Quality)) return;  // a quality asks for an encoding
  // Copied video can only be cut at key frames: a section is re-encoded so
  // that the output holds exactly the section.
  if (it.Trimmed) return;
  if (it.VideoBitrate != -1 && it.VideoBitrate != it.SourceVideoBitrate) return;
  if (!(it.FrameRate < 0 || it.FrameRate == it.SourceFrameRate)) return;
  if (it.OutWidth != it.SourceWidth || it.OutHeight != it.SourceHeight) return;
  if (SourceMatches(it.SourceVideoCodec, w.vdef, TCodecKind::Video)) w.vcodec = "copy";
  if (SameContainer(w) && it.VideoEncoder.empty()) w.vcodec = "copy";
}

// Settles the encoder first, then replaces it with "copy" if nothing about the sound changes.
// Every early return keeps the encoder. Unlike VideoCopy, this does not test for a section.
void AudioEncoderAndCopy(ArgumentWork& w) {
  const tasks::TDVDItem& it = w.item;
  if (!it.AudioEncoder.empty())
    w.acodec = w.adef = it.AudioEncoder;
  else if (w.ext == ".mkv")
    w.acodec = w.adef = "ac3";
  if (it.Merged) return;
  if (it.AudioBitrate != -1 && it.AudioBitrate != it.SourceAudioBitrate) return;
  if (it.Channels != -1 && it.Channels != it.SourceChannels) return;
  if (it.SampleRate != -1 && it.SampleRate != it.SourceSampleRate) return;
  // Makes ac3 the expected encoder, so the match on the next line turns an ac3 track into a copy
  // instead of encoding it to the default.
  if (CutAtParenthesis(it.SourceAudioCodec) == "ac3" && w.acodec.empty() && w.ext == ".mp4") w.adef = "ac3";
  if (SourceMatches(it.SourceAudioCodec, w.adef, TCodecKind::Audio)) w.acodec = "copy";
  if (SameContainer(w) && it.AudioEncoder.empty()) w.acodec = "copy";
}

void Volume(ArgumentWork& w) {
  if (w.acodec == "copy") return;
  // "Keep original": the engine leaves the volume alone at 256.
  w.Add(w.item.Volume == -1 ? "-vol 256" : "-vol " + std::to_string(w.item.Volume));
}

// Whether the chosen rate text ("25", "15000/1001") is the source's rate.
bool SourceRate(const ArgumentWork& w) {
  // Lets the engine's own parser and copy check compare the rates, so fractions and rounding are
  // judged as they are there. The parsed text holds nothing but the rate, so a conflict can come
  // from that alone. Text that does not parse counts as a different rate.
  engine::TParsedOptions parsed;
  std::string error;
  if (!engine::ParseOptions("-r " + w.fps, engine::TOptionPlace::Output, parsed, error)) return false;
  parsed.video_codec = "copy";
  const tasks::TDVDItem& it = w.item;
  return engine::VideoCopyConflict(parsed, {it.SourceWidth, it.SourceHeight, it.SourceFrameRate, 0}).empty();
}

void StreamRates(ArgumentWork& w) {
  auto set = [](const std::string& v) { return !v.empty() && v != "0" && v != "-1"; };
  if (set(w.ch)) w.Add("-ac " + w.ch);
  if (set(w.sr)) w.Add("-ar " + w.sr);
  // A copied stream keeps the source's rate, which is what "as the source"
  // asks for: a rate rule that would change it is for encoded pictures.
  const bool copy_keeps_rate = w.vcodec == "copy" && w.item.FrameRate <= 0 && !SourceRate(w);
  if (set(w.fps) && !copy_keeps_rate) w.Add("-r " + w.fps);
}

// The newer codecs under their encoders' names; Opus takes 48 kHz and the
// rates below it, never 44.1 kHz.
void NewerCodecs(ArgumentWork& w) {
  const tasks::QualityEncoder family = tasks::QualityEncoderOfName(w.vcodec);
  if (family != tasks::QualityEncoder::None && family != tasks::QualityEncoder::X264)
    w.vcodec = EngineEncoderName(w.vcodec, TCodecKind::Video);
  if (w.acodec == "opus") w.acodec = EngineEncoderName(w.acodec, TCodecKind::Audio);
  const std::string audio = w.acodec.empty() ? w.adef : w.acodec;
  if (audio == "libopus" && !OneOf(w.sr, {"8000", "12000", "16000", "24000", "48000"})) w.sr = "48000";
}

// Translates the short names into the encoder names used on the option line. Steps that test for
// "h264" or "mp3" must run before this, and Threads, which tests for "libx264", after it.
void CodecOptions(ArgumentWork& w) {
  if (w.acodec == "dts")
    w.acodec = "dca";
  else if (w.acodec == "mp3")
    w.acodec = "libmp3lame";
  if (!w.acodec.empty()) w.Add("-c:a " + w.acodec);
  if (w.acodec == "aac") w.Add("-astrict experimental");
  if (w.vcodec == "xvid")
    w.vcodec = "libxvid";
  else if (w.vcodec == "x264" || w.vcodec == "h264")
    w.vcodec = "libx264";
  else if (w.vcodec == "divx") {
    // Cleared so that the general -c:v at the end does not add a second video codec after this
    // one.
    w.vcodec.clear();
    w.Add("-c:v mpeg4 -tag:v DIVX -vstrict unofficial");
    if (w.fps.empty()) w.Add("-r 15000/1001");
  }
  if (!w.vcodec.empty()) w.Add("-c:v " + w.vcodec);
}

// What the encoder that runs needs beyond its name: the quality's rate
// factor, its speed preset, the tag Apple players look for, and the bit
// depth (ten bits stay ten in the newer codecs, H.264 takes eight).
void EncoderOptions(ArgumentWork& w) {
  if (!w.HasVideo() || w.vcodec == "copy") return;
  const std::string& encoder = w.vcodec.empty() ? w.vdef : w.vcodec;
  const tasks::QualityEncoder family = tasks::QualityEncoderOfName(encoder);
  if (profiles::ValidQuality(w.item.Quality)) {
    if (family == tasks::QualityEncoder::None) {
      BitRateRules(w);
    } else {
      w.Add("-crf " + std::to_string(tasks::QualityCrf(family, w.item.Quality)));
      if (family == tasks::QualityEncoder::Vp9) w.Add("-b:v 0");
    }
  }
  if (encoder == "libx265" && OneOf(w.ext, {".mp4", ".mov"})) w.Add("-tag:v hvc1");
  if (encoder == "libsvtav1") w.Add("-preset 8");
  if (encoder == "libvpx-vp9") w.Add("-row-mt 1");
  if (w.item.SourceBitDepth > 8 && family != tasks::QualityEncoder::None)
    w.Add(family == tasks::QualityEncoder::X264 ? "-pix_fmt yuv420p" : "-pix_fmt yuv420p10le");
}

void DiscSuffix(ArgumentWork& w) {
  // The test asks whether ext occurs within the list, so the empty text and ".dv", which begins
  // ".dvd", must be excluded first.
  if (w.ext.empty() || w.ext == ".dv" || !Contains(".vcd.svcd.dvd", w.ext)) return;
  // With norm "PAL", ".dvd" becomes "_pal_dvd.mpg", which OutputPath appends to the base name.
  w.ext = "_" + Lower(w.ctx.Norm) + "_" + w.ext.substr(1) + ".mpg";
}

// The file system's longest name, and the longest free-name suffix a
// search can add ("_(new_10000)").
constexpr size_t kNameMax = 255;
const size_t kFreeSuffixMax = std::string("_(new_)").size() + std::to_string(engine::kFreeNameTries).size();

// `base` cut so that base + a free-name suffix + `ext` + the temporary
// file's suffix fits in one file name (a source name of 229 bytes or more
// would not). The "_Output_N" ending stays; the source's part is cut,
// never inside a UTF-8 character.
std::string FittingBase(const std::string& base, const std::string& ext) {
  const size_t room =
      kNameMax - std::min(kNameMax - 16, kFreeSuffixMax + ext.size() + engine::kTemporarySuffixMax);
  if (base.size() <= room) return base;
  const size_t tail_at = base.rfind("_Output_");
  const std::string tail =
      tail_at != std::string::npos && base.size() - tail_at < room / 2 ? base.substr(tail_at) : "";
  size_t keep = room - tail.size();
  while (keep > 0 && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) --keep;
  return base.substr(0, keep) + tail;
}

// A free output path, or empty with `error` saying why there is none.
std::string OutputPath(const ArgumentWork& w, std::string& error) {
  const tasks::TDVDItem& it = w.item;
  std::string folder, base;
  if (it.Merged) {
    folder =
        settings::WithSlash(w.ctx.ProgramFolder.empty() ? settings::ProgramFolder() : w.ctx.ProgramFolder) +
        "MergeVideo/";
    base = "Merge_Temp" + std::to_string(it.MergeGroup + 1) + "-" + std::to_string(w.ctx.MergePartNumber);
  } else {
    folder = settings::WithSlash(w.ctx.OutputFolder);
    base = std::filesystem::path(it.OutputNameW).stem().string();
  }
  base = FittingBase(base, w.ext);
  const BuildContext& ctx = w.ctx;
  std::string path = engine::FreeOutputName(folder + base, w.ext, [&ctx](const std::string& p) {
    return engine::NameExists(p) || (ctx.TakenOutputs && ctx.TakenOutputs->count(p));
  });
  if (path.empty())
    error = "no free name for the output file \"" + folder + base + w.ext + "\" after " +
            std::to_string(engine::kFreeNameTries) + " names";
  return path;
}

// The stream number at the end of a track entry ("English aac, stereo,1").
int TrackStream(const std::string& text) {
  // The last two characters are either a comma and one digit, ",1", or two digits, "12"; the comma
  // is removed before parsing. Text that is not a number gives stream 0.
  std::string t = text.size() >= 2 ? text.substr(text.size() - 2) : text;
  if (!t.empty() && t[0] == ',') t.erase(0, 1);
  size_t b = t.find_first_not_of(' '), e = t.find_last_not_of(' ');
  if (b == std::string::npos) return 0;
  t = t.substr(b, e - b + 1);
  int n = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  return ec == std::errc() && p == t.data() + t.size() ? n : 0;
}

// Whether the output keeps the source's subtitle streams: "Keep original"
// into a video container that holds soft subtitles (Matroska as they are,
// the MP4 family as mov_text, WebM as WebVTT, its muxer's own form).
// A merge part never does: the join takes pictures and sound.
bool KeepsSubtitleStreams(const ArgumentWork& w) {
  return w.item.KeepSubtitles && !w.item.Merged && w.HasVideo() &&
         OneOf(w.ext, {".mkv", ".mp4", ".m4v", ".mov", ".webm"});
}

void DurationSubtitlesTrack(ArgumentWork& w) {
  const tasks::TDVDItem& it = w.item;
  w.Add("-t " + FloatText(double(it.TrimEnd - it.TrimStart) / 1000000));
  const bool keep = KeepsSubtitleStreams(w);
  if (!keep)
    w.Add("-sn");
  else if (w.ext == ".mkv")
    w.Add("-c:s copy");
  else if (w.ext != ".webm")  // the QuickTime family has no subtitle default of its own
    w.Add("-c:s mov_text");
  if (it.VideoStreamCount > 0 && it.AudioIndex >= 0 && it.AudioIndex < int(it.AudioTracks.size())) {
    const std::string& track = it.AudioTracks[size_t(it.AudioIndex)];
    if (track != "None" && track != "Default") {
      w.Add(w.generated_video > 0 ? "-map " + std::to_string(w.generated_video) + ":v"
                                  : std::string("-map 0:v"));
      w.Add("-map 0:" + std::to_string(TrackStream(track)));
      if (keep) w.Add("-map 0:s?");  // those the container can hold, if any
    }
  }
  if (!w.chain.empty()) w.Add("-vf \"" + w.chain + "\"");
}

int Threads(ArgumentWork& w) {
  const int processors = w.ctx.Processors > 0 ? w.ctx.Processors : settings::ProcessorCount();
  const int i = std::clamp(w.ctx.CoreIndex, 0, processors - 1);
  int requested = 0;
  if (w.vcodec == "libx264" && i > 0) {
    w.Add("-threads " + std::to_string(i + 1));
    requested += i + 1;
  }
  if (OneOf(w.ext, {".mkv", ".mov", ".m4v"}) && w.vcodec != "mpeg4") requested += i + 1;
  return requested;
}

}  // namespace

namespace {

void RunSteps(ArgumentWork& w) {
  Prepare(w);
  Channels(w);
  RatesSizeAspect(w);
  VideoRate(w);
  AudioRate(w);
  NormaliseEncoders(w);
  w.edits = HasEdits(w.item);
  VideoCopy(w);
  AudioEncoderAndCopy(w);
  Volume(w);
  detail::ApplyContainerRules(w);
  NewerCodecs(w);
  StreamRates(w);
  CodecOptions(w);
  EncoderOptions(w);
  DiscSuffix(w);
  detail::ApplyGeometry(w);
  w.path = OutputPath(w, w.path_error);
  DurationSubtitlesTrack(w);
  w.threads = Threads(w);
}

// A size, rate, aspect or filter that a copied video cannot honour (the
// padding for a display aspect, a disc norm, an aspect the user chose).
bool CopyCannotHonour(const ArgumentWork& w) {
  if (w.vcodec != "copy") return false;
  engine::TParsedOptions parsed;
  std::string error;
  // Options that do not parse are not taken as a conflict, so the first build stands.
  if (!engine::ParseOptions(w.options, engine::TOptionPlace::Output, parsed, error)) return false;
  const tasks::TDVDItem& it = w.item;
  engine::TVideoSourceFacts facts{it.SourceWidth, it.SourceHeight, it.SourceFrameRate,
                                  detail::NumberOr0(it.SourceAspect)};
  return !engine::VideoCopyConflict(parsed, facts).empty();
}

}  // namespace

bool BuildOutputOptions(tasks::TDVDItem& item, const BuildContext& context, engine::TOutputOptions& output,
                        OutputBuildNotes* notes) {
  if (item.ProfileName == "---" || item.StatusText == "Done") return false;
  std::optional<ArgumentWork> w(std::in_place, item, context);
  RunSteps(*w);
  if (CopyCannotHonour(*w)) {  // the picture must change: encode it instead
    w.emplace(item, context);
    w->allow_video_copy = false;
    RunSteps(*w);
  }
  if (w->path.empty()) {
    if (notes) notes->Error = w->path_error;
    return false;
  }
  if (w->options.empty()) return false;

  output.FileName = w->path;
  output.Options = w->options;
  output.VideoOutputHook = w->edits;
  const int last_subtitle = int(item.Subtitles.size()) - 1;
  output.VideoInputHook = (item.SourceExt == "MKV" && item.SubtitleIndex > 0) ||
                          (item.SubtitleIndex > 0 && item.SubtitleIndex == last_subtitle);
  if (!w->HasVideo()) output.VideoInputHook = output.VideoOutputHook = false;
  if (notes) {
    notes->GeneratedInputs.clear();
    for (const auto& [name, options] : w->generated) notes->GeneratedInputs.push_back({name, {options}});
    notes->RequestedThreads = w->threads;
    notes->MergePartFile = item.Merged ? w->path : std::string();
  }
  return true;
}

namespace detail {

bool AudioFileExtension(const tasks::TDVDItem& item) {
  std::string ext = Lower(std::filesystem::path(item.SourcePath).extension().string());
  if (!ext.empty()) ext.erase(0, 1);
  return !ext.empty() && Contains("aac ac3 mp2 mp3 wav wma mka au aiff flac", ext);
}

bool InputGivesNoVideo(const tasks::TDVDItem& item) {
  return item.VideoStreamCount <= 0 || AudioFileExtension(item);
}

}  // namespace detail

InputRecord BuildInputOptions(const tasks::TDVDItem& item, const BuildContext& /*context*/) {
  InputRecord r;
  r.FileName = item.SourcePath;
  std::string& o = r.Options.Options;
  if (!item.ForcedFormat.empty()) o += " -f " + item.ForcedFormat;
  if (detail::AudioFileExtension(item)) o += " -vn";
  if (item.TrimStart > 0) o += " -ss " + FloatText(double(item.TrimStart) / 1000000);
  return r;
}

}  // namespace conversion
