/*
 * Runs one encode from an input file to its recorded end and reads the written file back through
 * ffprobe. Convert hands a Recorder to a TFFEncoder, waits for the encoder and returns the first
 * recorded end; Probe turns ffprobe's JSON into plain structs for tests to compare. The Recorder's
 * containers are filled by callbacks, so its mutex guards them, and they may be read directly only
 * once the encoder is done.
 */
#pragma once
// Helpers of the encoder tests: an event recorder and an ffprobe reader.
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "engine/engine_libraries.h"
#include "engine/ff_encoder.h"
#include "support/fixtures.h"

namespace enctest {

struct Terminated {
  int task;
  bool finished, failed;
  std::string error;
};

// Records the encoder's events; thread-safe.
class Recorder : public engine::IEncoderEvents {
 public:
  void OnProgress(int task, int64_t pos, int64_t total) override {
    std::lock_guard<std::mutex> l(m);
    progress[task].push_back({pos, total});
  }
  void OnTerminate(int task, bool finished, bool failed, const std::string& error) override {
    std::lock_guard<std::mutex> l(m);
    ends.push_back({task, finished, failed, error});
  }
  // Returns a copy made under the lock, so the caller can walk it while further ends are still
  // being recorded.
  std::vector<Terminated> Ends() {
    std::lock_guard<std::mutex> l(m);
    return ends;
  }
  std::mutex m;
  std::map<int, std::vector<std::pair<int64_t, int64_t>>> progress;
  std::vector<Terminated> ends;
};

struct ProbeStream {
  std::string type, codec;
  int width = 0, height = 0, sample_rate = 0, channels = 0;
  std::string tag;
  std::string pix_fmt;
};
struct ProbeResult {
  bool ok = false;
  std::string format;
  double duration = 0;
  std::vector<ProbeStream> streams;
  // The pointer leads into streams, so it holds only while this result lives and streams is
  // unchanged; nullptr means no stream of that type.
  const ProbeStream* First(const std::string& type) const {
    for (const auto& s : streams)
      if (s.type == type) return &s;
    return nullptr;
  }
};

// Tries a quoted value first, then a bare one: in "width": 320, the first pattern finds no quote
// after the colon and the second captures 320. A missing key gives "", which atoi and atof turn
// into 0.
inline std::string Field(const std::string& block, const std::string& key) {
  std::smatch m;
  if (std::regex_search(block, m, std::regex("\"" + key + "\": \"([^\"]*)\""))) return m[1].str();
  if (std::regex_search(block, m, std::regex("\"" + key + "\": ([^,\\n]*)"))) return m[1].str();
  return "";
}

inline ProbeResult Probe(const std::string& file) {
  ProbeResult r;
  int status = 0;
  std::string out = testsupport::RunCommand(
      "ffprobe -v error -show_entries format=format_name,duration:stream=codec_type,codec_name,width,height,"
      "sample_rate,channels,codec_tag_string,pix_fmt -of json '" +
          file + "'",
      &status);
  if (status != 0) return r;
  r.ok = true;
  size_t fmt = out.find("\"format\"");
  std::string streams = out.substr(0, fmt);
  r.format = Field(out.substr(fmt), "format_name");
  r.duration = std::atof(Field(out.substr(fmt), "duration").c_str());
  size_t at = 0;
  // Starting at 1 skips the outer brace. A block runs to the next closing brace, which holds as
  // long as the requested entries contain no nested object.
  while ((at = streams.find('{', at + 1)) != std::string::npos) {
    size_t end = streams.find('}', at);
    std::string b = streams.substr(at, end - at);
    if (b.find("codec_type") == std::string::npos) continue;
    ProbeStream s;
    s.type = Field(b, "codec_type"), s.codec = Field(b, "codec_name"), s.tag = Field(b, "codec_tag_string");
    s.pix_fmt = Field(b, "pix_fmt");
    s.width = std::atoi(Field(b, "width").c_str()), s.height = std::atoi(Field(b, "height").c_str());
    s.sample_rate = std::atoi(Field(b, "sample_rate").c_str()),
    s.channels = std::atoi(Field(b, "channels").c_str());
    r.streams.push_back(s);
  }
  return r;
}

// Runs one task to its end; returns the recorded end of the task.
// The temporary outputs ("*.part") in a folder: none may stay once a task
// has ended.
inline std::vector<std::filesystem::path> PartFiles(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> found;
  // With an error code, a folder that cannot be opened yields an empty list instead of an
  // exception.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.path().extension() == ".part") found.push_back(e.path());
  return found;
}

// A negative task tells which step failed: -2 adding, -3 setting the output, -4 starting, -5 no
// end recorded. The error argument is filled only after Wait; earlier failures carry their text in
// the result.
inline Terminated Convert(const std::string& input, const std::string& in_opts, const std::string& output,
                          const std::string& out_opts, std::string* error = nullptr) {
  // Declared before the encoder so that it is destroyed after it, since the encoder holds a
  // pointer to it.
  Recorder rec;
  engine::TFFEncoder enc(&rec);
  int t = enc.AddTask(input, {in_opts});
  if (t < 0) return {-2, false, true, enc.LastErrorText()};
  engine::TOutputOptions o;
  o.FileName = output, o.Options = out_opts;
  if (!enc.SetOutput(t, o)) return {-3, false, true, enc.LastErrorText()};
  if (!enc.StartTask(1)) return {-4, false, true, enc.LastErrorText()};
  enc.Wait();
  auto ends = rec.Ends();
  if (error) *error = ends.empty() ? "" : ends[0].error;
  return ends.empty() ? Terminated{-5, false, true, "no event"} : ends[0];
}

}  // namespace enctest
