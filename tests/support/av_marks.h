#pragma once
// Timing marks of a media file, measured with the ffmpeg tool: the flashes
// (bright frames) of its first picture stream, the beeps (loud onsets) and
// the silences of its first audio stream, as a viewer sees and hears them
// (audio decoded sample after sample from the file's start).
#include <string>
#include <vector>

namespace testsupport {

// A source of `seconds` with a white flash on a dark noisy picture (enough
// bit rate that a part made at the source rate still shows it) and a loud beep at `mark` over a
// quiet continuous tone; `video`/`audio` false leave that stream out.
// `codecs` are ffmpeg tool options ("-c:v libx264 -c:a aac").
bool MakeMarkedSource(const std::string& file, double seconds, const std::string& rate,
                      const std::string& size, const std::string& codecs, bool video, bool audio,
                      double mark = 1.0);

struct Silence {
  double at = 0, length = 0;  // seconds
};

struct AvMarks {
  std::vector<double> flashes, beeps;  // onset times, seconds
  std::vector<Silence> silences;       // longer than 1 ms, below -46 dBFS
  double audio_seconds = 0;            // decoded audio length
};

AvMarks MeasureMarks(const std::string& file);

}  // namespace testsupport
