/*
 * Makes clips with a flash and a beep at a known moment, and measures where such marks ended up in
 * a media file, both through ffmpeg commands. Measuring takes brightness per frame as text and
 * sound as raw mono samples, then scans them for onsets and gaps. A decode that prints nothing
 * yields empty lists, not an error.
 */
#include "support/av_marks.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "support/fixtures.h"

namespace testsupport {
namespace {

// Must equal the -ar value in the decode command, or every time computed from a sample index would
// be scaled.
constexpr int kRate = 44100;

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

std::vector<int16_t> DecodedAudio(const std::string& file) {
  const std::string raw =
      RunCommand("ffmpeg -v error -i " + Quoted(file) + " -map 0:a:0 -ac 1 -ar 44100 -f s16le - 2>/dev/null");
  std::vector<int16_t> s(raw.size() / 2);
  if (!s.empty()) std::memcpy(s.data(), raw.data(), s.size() * 2);
  return s;
}

std::vector<double> Flashes(const std::string& file) {
  const std::string out = RunCommand(
      "ffmpeg -v error -i " + Quoted(file) +
      " -map 0:v:0 -vf 'signalstats,metadata=print:key=lavfi.signalstats.YAVG:file=-' -f null - 2>/dev/null");
  std::vector<double> flashes;
  std::istringstream lines(out);
  double t = 0;
  for (std::string line; std::getline(lines, line);) {
    // The time is printed on a line before the frame's brightness, so it is kept until the YAVG
    // line arrives.
    if (size_t at = line.find("pts_time:"); at != std::string::npos) t = std::atof(line.c_str() + at + 9);
    // Bright frames within half a second of the last flash belong to it: frames at 1.00 and 1.04
    // give only 1.00.
    if (size_t at = line.find("YAVG="); at != std::string::npos && std::atof(line.c_str() + at + 5) > 100 &&
                                        (flashes.empty() || t - flashes.back() > 0.5))
      flashes.push_back(t);
  }
  return flashes;
}

}  // namespace

bool MakeMarkedSource(const std::string& file, double seconds, const std::string& rate,
                      const std::string& size, const std::string& codecs, bool video, bool audio,
                      double mark) {
  std::ostringstream cmd;
  cmd << "ffmpeg -v error -y";
  // The window is 40 ms long and starts 1 ms early against rounding: at 25 frames per second and a
  // mark of 1.0 it holds the frame at 1.00 but not the one at 1.04.
  if (video)
    cmd << " -f lavfi -i \"color=c=0x202020:s=" << size << ":r=" << rate << ":d=" << seconds
        << ",noise=alls=30:allf=t+u"
        << ",drawbox=enable='between(t," << mark - 0.001 << "," << mark + 0.039 << ")':c=white:t=fill\"";
  if (audio)
    cmd << " -f lavfi -i \"aevalsrc='0.05*sin(2*PI*440*t)+0.5*between(t," << mark << "," << mark + 0.1
        << ")*sin(2*PI*1000*t)':s=44100:d=" << seconds << "\" -ac 2";
  cmd << " " << codecs << " -t " << seconds << " " << Quoted(file) << " 2>&1";
  int status = -1;
  RunCommand(cmd.str(), &status);
  return status == 0;
}

AvMarks MeasureMarks(const std::string& file) {
  AvMarks m;
  m.flashes = Flashes(file);
  const std::vector<int16_t> s = DecodedAudio(file);
  m.audio_seconds = double(s.size()) / kRate;
  for (size_t i = 0; i < s.size(); ++i)
    if (std::abs(int(s[i])) > 0.3 * 32767) {
      m.beeps.push_back(double(i) / kRate);
      // Skips half a second, so the many peaks of one 0.1 s beep count once.
      i += kRate / 2;
    }
  // The tone peaks at 0.05 in every 1 ms window; a window below 0.005 is silent.
  const size_t win = kRate / 1000;
  size_t run = 0;
  for (size_t w = 0; w * win < s.size(); ++w) {
    int peak = 0;
    for (size_t i = w * win; i < std::min(s.size(), (w + 1) * win); ++i)
      peak = std::max(peak, std::abs(int(s[i])));
    if (peak < 0.005 * 32767) {
      ++run;
      continue;
    }
    // Silent windows 1200 to 1204 end at w = 1205 with run = 5, giving a start of 1.2 and a length
    // of 0.005.
    if (run >= 2) m.silences.push_back({double(w - run) / 1000, double(run) / 1000});
    run = 0;
  }
  // A silence that lasts to the end has no loud window after it to record it.
  if (run >= 2) m.silences.push_back({double(s.size() / win - run) / 1000, double(run) / 1000});
  return m;
}

}  // namespace testsupport
