// The engine's own text description of an open file (see media_info.h).
#include <cinttypes>
#include <cstdio>
#include <string>

#include "engine/av_ptr.h"
#include "engine/media_info.h"
#include "engine/number_text.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
#include <libavutil/samplefmt.h>
}

namespace engine {
namespace {

// Cuts its result at 255 characters, so it is used for short numeric pieces, while names and tag
// values are joined with +=. Floating-point values go through FixedText or GeneralText instead,
// because snprintf follows the locale's decimal point.
std::string Format(const char* fmt, auto... args) {
  char buf[256];
  std::snprintf(buf, sizeof buf, fmt, args...);
  return buf;
}

// Tag values may hold line breaks; the text is read line by line, so they
// become blanks.
std::string OneLine(const char* s) {
  // A null string counts as empty.
  std::string v = s ? s : "";
  for (char& c : v)
    if (c == '\n' || c == '\r') c = ' ';
  return v;
}

// Writes nothing for a missing or empty dictionary. `indent` is the heading's own indent and
// entries go two blanks deeper: "  " for the file's tags, "    " for a stream's.
void AppendMetadata(std::string& out, const AVDictionary* dict, const char* indent) {
  if (!dict || av_dict_count(dict) == 0) return;
  out += indent;
  out += "Metadata:\n";
  const AVDictionaryEntry* e = nullptr;
  // An empty key with AV_DICT_IGNORE_SUFFIX matches every entry, and passing the previous entry
  // back in moves on to the next one.
  while ((e = av_dict_get(dict, "", e, AV_DICT_IGNORE_SUFFIX))) {
    std::string key = OneLine(e->key);
    if (key == "language") continue;  // already on the stream line
    // Pads short keys so that the colons line up; a key of 16 characters or more is kept whole.
    if (key.size() < 16) key.resize(16, ' ');
    out += indent;
    out += "  " + key + ": " + OneLine(e->value) + "\n";
  }
}

// Gives for example "h264 (High)", or the codec name alone when FFmpeg has no name for the
// profile.
std::string CodecWithProfile(const AVCodecParameters* par) {
  std::string s = avcodec_get_name(par->codec_id);
  const char* profile = avcodec_profile_name(par->codec_id, par->profile);
  if (profile) s += std::string(" (") + profile + ")";
  return s;
}

// Carries its own leading separator, so callers append it directly. The division drops the
// remainder: 1234567 becomes ", 1234 kb/s".
std::string BitRateText(int64_t bps) { return Format(", %" PRId64 " kb/s", bps / 1000); }

std::string VideoSummary(const AVStream* st) {
  const AVCodecParameters* par = st->codecpar;
  std::string s = CodecWithProfile(par);
  if (const char* pix = av_get_pix_fmt_name(static_cast<AVPixelFormat>(par->format)))
    s += std::string(", ") + pix;
  if (par->width > 0 && par->height > 0) {
    s += Format(", %dx%d", par->width, par->height);
    // The stream's aspect ratio goes first, and the codec parameters' one is used when the stream
    // has none set.
    AVRational sar = st->sample_aspect_ratio.num ? st->sample_aspect_ratio : par->sample_aspect_ratio;
    if (sar.num > 0 && sar.den > 0) {
      AVRational dar;
      // Display aspect is the picture size times the sample aspect, reduced: 720x576 with SAR
      // 16:15 gives 11520:8640, which is 4:3. The products are made in 64 bits so that large sizes
      // cannot overflow an int.
      av_reduce(&dar.num, &dar.den, int64_t(par->width) * sar.num, int64_t(par->height) * sar.den,
                1024 * 1024);
      s += Format(" [SAR %d:%d DAR %d:%d]", sar.num, sar.den, dar.num, dar.den);
    }
  }
  if (par->bit_rate > 0) s += BitRateText(par->bit_rate);
  // Prefers the average rate and falls back to r_frame_rate when there is no average. Four
  // significant digits turn 30000/1001 into "29.97" and 25/1 into "25".
  AVRational fr = st->avg_frame_rate.num ? st->avg_frame_rate : st->r_frame_rate;
  if (fr.num > 0 && fr.den > 0) s += ", " + GeneralText(av_q2d(fr), 4) + " fps";
  return s;
}

std::string AudioSummary(const AVStream* st) {
  const AVCodecParameters* par = st->codecpar;
  std::string s = CodecWithProfile(par);
  if (par->sample_rate > 0) s += Format(", %d Hz", par->sample_rate);
  char layout[128] = {0};
  if (par->ch_layout.nb_channels > 0 &&
      av_channel_layout_describe(&par->ch_layout, layout, sizeof layout) > 0)
    s += std::string(", ") + layout;
  if (const char* fmt = av_get_sample_fmt_name(static_cast<AVSampleFormat>(par->format)))
    s += std::string(", ") + fmt;
  if (par->bit_rate > 0) s += BitRateText(par->bit_rate);
  return s;
}

std::string StreamLine(const AVStream* st, int index) {
  std::string line = "  Stream #" + std::to_string(index);
  const AVDictionaryEntry* lang = av_dict_get(st->metadata, "language", nullptr, 0);
  // "und" is the language code for undetermined, so it is left out just like an empty value.
  if (lang && lang->value[0] && std::string(lang->value) != "und") {
    line += '(';
    line += OneLine(lang->value);
    line += ')';
  }
  line += ": ";
  const AVCodecParameters* par = st->codecpar;
  switch (par->codec_type) {
    case AVMEDIA_TYPE_VIDEO:
      line += "Video: " + VideoSummary(st);
      break;
    case AVMEDIA_TYPE_AUDIO:
      line += "Audio: " + AudioSummary(st);
      break;
    case AVMEDIA_TYPE_SUBTITLE:
      line += std::string("Subtitle: ") + avcodec_get_name(par->codec_id);
      break;
    case AVMEDIA_TYPE_ATTACHMENT:
      line += std::string("Attachment: ") + avcodec_get_name(par->codec_id);
      break;
    default:
      line += std::string("Data: ") + avcodec_get_name(par->codec_id);
      break;
  }
  if (st->disposition & AV_DISPOSITION_DEFAULT) line += " (default)";
  if (st->disposition & AV_DISPOSITION_ATTACHED_PIC) line += " (attached pic)";
  return line + "\n";
}

// Rounds to whole milliseconds before splitting, so that a carry reaches the higher fields:
// 59999600 us becomes 60000 ms and reads "00:01:00.000". Hours are not wrapped at 24.
std::string ClockWithMillis(int64_t us) {
  int64_t ms = (us + 500) / 1000;
  return Format("%02" PRId64 ":%02d:%02d.%03d", ms / 3600000, int(ms / 60000 % 60), int(ms / 1000 % 60),
                int(ms % 1000));
}

}  // namespace

// Units are steps of 1024, and KB is the smallest one: 113326 bytes read "110.67 KB" and 512 bytes
// read "0.50 KB".
std::string SizeText(int64_t bytes) {
  if (bytes < 0) return "N/A";
  double b = double(bytes);
  if (b < 1024.0 * 1024.0) return FixedText(b / 1024.0, 2) + " KB";
  if (b < 1024.0 * 1024.0 * 1024.0) return FixedText(b / 1024.0 / 1024.0, 2) + " MB";
  return FixedText(b / 1024.0 / 1024.0 / 1024.0, 2) + " GB";
}

std::string BuildMediaInfoText(const AVFormatContext* fmt, const std::string& path, int64_t file_size,
                               int64_t duration_us) {
  std::string out = "Input #0, " + std::string(fmt->iformat ? fmt->iformat->name : "unknown") + ":\n";
  out += "  Duration: ";
  out += duration_us > 0 ? ClockWithMillis(duration_us) : std::string("N/A");
  // AV_NOPTS_VALUE marks an unknown start and is a huge negative number, so it is shown as 0.
  int64_t start = fmt->start_time == AV_NOPTS_VALUE ? 0 : fmt->start_time;
  out += ", start: " + FixedText(double(start) / AV_TIME_BASE, 6) + ", bitrate: ";
  out += fmt->bit_rate > 0 ? Format("%" PRId64 " kb/s", fmt->bit_rate / 1000) : std::string("N/A");
  out += "\n  File Size: " + SizeText(file_size) + "\n";
  // A file name may hold line breaks too, and one of them would split this line for readers that
  // go line by line.
  out += "  File Name: " + OneLine(path.c_str()) + "\n";
  AppendMetadata(out, fmt->metadata, "  ");
  for (unsigned i = 0; i < fmt->nb_streams; ++i) {
    out += StreamLine(fmt->streams[i], int(i));
    AppendMetadata(out, fmt->streams[i]->metadata, "    ");
  }
  return out;
}

}  // namespace engine
