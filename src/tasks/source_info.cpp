/*
 * Turns a media file's facts into display texts, drawing on two sources: the decoder's information
 * text, searched by key, and its numeric stream records. Where both can give the bit rate, the
 * video stream's record wins if its value is plausible. ReadSourceInfo opens the media, collects
 * both, passes them to SourceInfoOf and closes the decoder again; a value that cannot be found
 * ends as an empty text.
 */
#include "tasks/source_info.h"

#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/number_text.h"
#include "tasks/text_helpers.h"

namespace tasks {
namespace {

// The rest of the line after the first `key`; empty when absent.
std::string LineAfter(const std::string& info, const std::string& key) {
  size_t at = info.find(key);
  if (at == std::string::npos) return {};
  at += key.size();
  size_t end = info.find_first_of("\r\n", at);
  return info.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The codec name on one stream line: after "<kind>: ", up to "," and blank.
std::string CodecOnLine(const std::string& line, const std::string& kind) {
  // InfoValue stops at the comma and the next line at the first blank: "h264 (High), yuv420p"
  // becomes "h264 (High)", then "h264".
  std::string v = InfoValue(line, ": " + kind + ": ");
  return v.substr(0, v.find(' '));
}

// Unknown numbers are -1; a text that shows a minus sign stays empty.
std::string Known(const std::string& text) {
  return text.find('-') == std::string::npos ? text : std::string();
}

void SplitPath(const std::string& path, SourceInfoFields* f) {
  std::filesystem::path p(path);
  f->Name = p.filename().string();
  f->Location = p.has_parent_path() ? p.parent_path().string() : std::string();
}

}  // namespace

std::string InfoValue(const std::string& info, const std::string& key, size_t limit) {
  size_t at = info.find(key);
  if (at == std::string::npos) return {};
  // The limit is applied before the search for a separator, so a value without one nearby is cut
  // off at `limit` characters.
  std::string v = info.substr(at + key.size(), limit);
  return v.substr(0, v.find_first_of(",\r\n"));
}

std::string StreamCodecName(const std::string& info, const std::string& kind, int stream) {
  const std::string marker = ": " + kind + ": ";
  std::string first;
  size_t pos = 0;
  while (pos < info.size()) {
    size_t end = info.find('\n', pos);
    if (end == std::string::npos) end = info.size();
    std::string line = info.substr(pos, end - pos);
    pos = end + 1;
    // Only stream lines: a title tag may hold "Video: " too.
    if (line.rfind("  Stream #", 0) != 0 || line.find(marker) == std::string::npos) continue;
    // The 10 skips "  Stream #"; atoi then stops at the first non-digit, so "1(eng)" reads as 1. A
    // negative `stream` matches no line and leaves the choice to the fallback below.
    if (stream >= 0 && std::atoi(line.c_str() + 10) == stream) return CodecOnLine(line, kind);
    if (first.empty()) first = CodecOnLine(line, kind);
  }
  return first;
}

std::string FrameRateText(int num, int den) {
  if (num <= 0 || den <= 0) return {};
  // With two decimals there is a point, where the stripping of zeros ends: 25.00 becomes "25." and
  // then "25", while 100.00 keeps the zeros of its whole part.
  std::string s = engine::FixedText(double(num) / den, 2);
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  if (s.rfind("0.", 0) == 0) s.erase(0, 1);  // "#.##" has no digit before the point
  if (s.empty()) s = "0";
  return s + " fps";
}

std::string CreatedText(const QDateTime& t) {
  if (!t.isValid()) return {};
  return t.toLocalTime().toString("yyyy-MM-dd,hh:mm:ss").toStdString();
}

std::string FileCreatedText(const std::string& path) {
  QFileInfo fi(QString::fromStdString(path));
  if (!fi.exists()) return {};
  QDateTime born = fi.birthTime();
  return CreatedText(born.isValid() ? born : fi.lastModified());
}

SourceInfoFields SourceInfoOf(const std::string& info, const engine::VideoInfo* video,
                              const engine::AudioInfo* audio) {
  SourceInfoFields f;
  // The whole line: a path may hold commas and be longer than any limit.
  std::string file = LineAfter(info, "File Name: ");
  if (!file.empty()) SplitPath(file, &f);
  f.Duration = InfoValue(info, "Duration: ");
  f.BitRate = InfoValue(info, "bitrate: ");
  // The stream's own rate replaces the overall one only strictly between 1000 and 5000000: 400000
  // gives "400 kbps", while an unknown -1 keeps the overall text.
  if (video && video->BitRate > 1000 && video->BitRate < 5000000)
    f.BitRate = std::to_string(video->BitRate / 1000) + " kbps";
  f.FileSize = InfoValue(info, "File Size: ");
  f.VideoEncoder = StreamCodecName(info, "Video", video ? video->StreamIndex : -1);
  if (video) {
    if (video->Width > 0 && video->Height > 0)
      f.Resolution = std::to_string(video->Width) + " X " + std::to_string(video->Height) + " pixels";
    f.FrameRate = FrameRateText(video->FrameRateNum, video->FrameRateDen);
  }
  f.AudioEncoder = StreamCodecName(info, "Audio", audio ? audio->StreamIndex : -1);
  if (audio) {
    f.AudioBitRate = Known(FloatText(double(audio->BitRate) / 1000) + " kbps");
    // A rate of -1 becomes "-1 Hz", whose minus sign makes Known return an empty text.
    f.SampleRate = Known(std::to_string(audio->SampleRate) + " Hz");
    f.Channels = Known(std::to_string(audio->Channels));
  }
  return f;
}

bool ReadSourceInfo(engine::TFFDecoder& decoder, const std::string& path, SourceInfoFields* out) {
  if (!decoder.OpenMedia(path)) {
    decoder.CloseMedia();
    return false;
  }
  engine::VideoInfo video;
  engine::AudioInfo audio;
  bool has_video = decoder.ReadVideoInfo(-1, &video);
  bool has_audio = decoder.ReadAudioInfo(-1, &audio);
  *out = SourceInfoOf(decoder.MediaInfoText(), has_video ? &video : nullptr, has_audio ? &audio : nullptr);
  // Set after SourceInfoOf, whose result replaces the whole record, Created included.
  out->Created = FileCreatedText(path);
  // Nothing reads the file after the dialog: keep no handle on it.
  decoder.CloseMedia();
  return true;
}

}  // namespace tasks
