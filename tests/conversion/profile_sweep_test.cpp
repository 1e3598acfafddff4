// Every profile of the catalogue converts a two-second fixture through the
// argument builder and the engine; ffprobe checks container, codecs, frame
// size and duration of each output. Video profiles also convert a clip
// turned -90 degrees by its display matrix, which must come out upright. The tasks run several at once, and
// profiles whose options come out the same share one conversion.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "conversion/argument_builder.h"
#include "engine/encoder_formats.h"
#include "engine/encoder_test_support.h"
#include "engine/option_parser.h"
#include "profiles/profile_catalogue.h"
#include "tasks/source_probe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

namespace {

struct SweepTask {
  int profile = -1;
  std::string name, source, options, output;
  std::string vcodec, acodec;  // expected; "" = no such stream
  std::string container;       // substring of ffprobe's format_name
  int width = 0, height = 0;
  bool turned = false;    // the rotated source: the output must show it upright
  int rotation = 0;       // the display matrix the output keeps (stream copy)
  std::vector<int> also;  // further profiles with the same options and container
};

// The codec an encoder name writes ("libx264" writes h264).
std::string CodecOfEncoder(const std::string& encoder) {
  const AVCodec* c = avcodec_find_encoder_by_name(encoder.c_str());
  return c ? avcodec_get_name(c->id) : "unknown encoder " + encoder;
}

std::string ExpectedCodec(const std::string& chosen, const std::string& source_codec,
                          const std::string& muxer, engine::TCodecKind kind) {
  if (chosen == "copy") return source_codec;
  if (!chosen.empty()) return CodecOfEncoder(chosen);
  return engine::DefaultCodecOfFormat(muxer, kind);
}

// ffprobe names demuxers, which group several muxers.
std::string DemuxerOf(const std::string& muxer) {
  static const std::pair<const char*, const char*> kFamilies[] = {
      {"mp4", "mp4"},  {"ipod", "mp4"},      {"psp", "mp4"},  {"mov", "mp4"},   {"3gp", "mp4"},
      {"3g2", "mp4"},  {"webm", "matroska"}, {"vcd", "mpeg"}, {"svcd", "mpeg"}, {"dvd", "mpeg"},
      {"vob", "mpeg"}, {"adts", "aac"},      {"rm", "rm"},    {"mpeg", "mpeg"}, {"opus", "ogg"}};
  for (const auto& [m, d] : kFamilies)
    if (muxer == m) return d;
  return muxer;
}

// The frame size the options ask for: a -target's size, else the last
// scale filter, else the source's.
void ExpectedSize(const engine::TParsedOptions& o, int src_w, int src_h, int& w, int& h) {
  w = src_w, h = src_h;
  static const std::regex kScale("scale=(\\d+):(\\d+)");
  const std::string& filters = o.video_filters;
  for (std::sregex_iterator it(filters.begin(), filters.end(), kScale), end; it != end; ++it)
    w = std::stoi((*it)[1]), h = std::stoi((*it)[2]);
  if (o.width > 0 && o.height > 0) w = o.width, h = o.height;
}

// Some containers (SWF) carry no duration: count the video packets then.
double DurationOf(const std::string& file, const enctest::ProbeResult& p) {
  if (p.duration > 0) return p.duration;
  std::string out = testsupport::RunCommand(
      "ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets,r_frame_rate "
      "-of default=nw=1 '" +
      file + "'");
  std::smatch m;
  if (!std::regex_search(out, m, std::regex("r_frame_rate=(\\d+)/(\\d+)\\s+nb_read_packets=(\\d+)")))
    return 0;
  const double rate = std::stod(m[1]) / std::max(1.0, std::stod(m[2]));
  return rate > 0 ? std::stod(m[3]) / rate : 0;
}

const char* NormText(int norm) { return norm == 1 ? "PAL" : norm == 2 ? "NTSC" : "Auto"; }

bool IsAudioProfile(const profiles::TFormat& f) { return f.Width == 0 && f.Height == 0; }

// The display matrix angle of the first video stream; 0 without one.
int RotationOf(const std::string& file) {
  return std::atoi(testsupport::RunCommand("ffprobe -v error -select_streams v:0 -show_entries "
                                           "stream_side_data=rotation -of csv=p=0 '" +
                                           file + "'")
                       .c_str());
}

// How much brighter the right half of the first picture is than the left,
// as the ffmpeg tool shows it (turned by any display matrix).
double RightOverLeft(const std::string& file, int width, int height) {
  std::string raw =
      testsupport::RunCommand("ffmpeg -v error -i '" + file + "' -frames:v 1 -f rawvideo -pix_fmt gray -");
  if (width <= 0 || height <= 0 || raw.size() != size_t(width) * height) return -1;
  double left = 0, right = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      (x < width / 2 ? left : right) += static_cast<unsigned char>(raw[size_t(y) * width + x]);
  return (right - left) / (double(width / 2) * height);
}

class ProfileSweep : public ::testing::Test {
 protected:
  // Probes the fixture with the profile current and builds its task.
  bool Prepare(const profiles::ProfileCatalogue& cat, int index, bool turned, SweepTask& t,
               std::string& why) {
    const profiles::TFormat& f = cat.Profiles[size_t(index)];
    t.profile = index, t.name = f.Name, t.turned = turned;
    t.source = testsupport::Fixture(turned ? "rotated.mp4" : IsAudioProfile(f) ? "audio.mp3" : "av.mp4");
    tasks::ProbeInput in;
    in.Profile = &f, in.ProfileIndex = index, in.TaskCount = index;
    engine::TFFDecoder decoder;
    tasks::ProbeOutcome probed = tasks::Probe(decoder, t.source, in);
    if (!probed.Item) return why = "probe: " + probed.Rejection, false;
    tasks::TDVDItem& item = *probed.Item;
    const std::string src_v = item.SourceVideoCodec, src_a = item.SourceAudioCodec;
    const int src_w = item.SourceWidth, src_h = item.SourceHeight;
    conversion::BuildContext ctx;
    ctx.Norm = NormText(f.Norm);
    ctx.OutputFolder = dir_.path().string();
    ctx.TakenOutputs = &taken_;
    engine::TOutputOptions out;
    if (!conversion::BuildOutputOptions(item, ctx, out)) return why = "nothing built", false;
    t.options = out.Options, t.output = out.FileName;
    taken_.insert(out.FileName);
    engine::TParsedOptions parsed;
    std::string error;
    if (!engine::ParseOptions(out.Options, engine::TOptionPlace::Output, parsed, error))
      return why = "parser: " + error, false;
    const std::string muxer =
        parsed.format.empty() ? engine::OutputFormatForFile(out.FileName) : parsed.format;
    t.container = DemuxerOf(muxer);
    if (!parsed.no_video && !src_v.empty())
      t.vcodec = ExpectedCodec(parsed.video_codec, src_v, muxer, engine::TCodecKind::Video);
    if (!parsed.no_audio && !src_a.empty())
      t.acodec = ExpectedCodec(parsed.audio_codec, src_a, muxer, engine::TCodecKind::Audio);
    ExpectedSize(parsed, src_w, src_h, t.width, t.height);
    if (parsed.video_codec == "copy") {
      // A copied stream keeps its coded size and its display matrix.
      if (turned) ++turned_copies_;
      t.width = src_w, t.height = src_h, t.rotation = item.SourceRotation;
      if (std::abs(t.rotation) == 90) std::swap(t.width, t.height);
    }
    // The same options into the same kind of file need converting once.
    const std::string key = t.source + "|" + muxer + "|" +
                            std::filesystem::path(out.FileName).extension().string() + "|" + out.Options;
    auto [seen, fresh] = shared_.emplace(key, task_count_);
    if (!fresh) {
      shared_with_ = seen->second;
      return true;
    }
    shared_with_ = -1;
    conversion::InputRecord input = conversion::BuildInputOptions(item, ctx);
    task_ = encoder_.AddTask(input.FileName, input.Options);
    if (task_ < 0) {
      why = "AddTask: " + encoder_.LastErrorText();
      shared_.erase(key);
      return false;
    }
    if (!encoder_.SetOutput(task_, out)) {
      why = "SetOutput: " + encoder_.LastErrorText();
      encoder_.RemoveTask(task_);
      shared_.erase(key);
      return false;
    }
    ++task_count_;
    return true;
  }

  testsupport::TempDir dir_;
  std::set<std::string> taken_;
  enctest::Recorder recorder_;
  engine::TFFEncoder encoder_{&recorder_};
  int task_ = -1;
  int task_count_ = 0;
  std::map<std::string, int> shared_;  // options key -> encoder task
  int shared_with_ = -1;               // the last Prepare's earlier task, or -1
  int turned_copies_ = 0;              // turned sources that were stream-copied
};

TEST_F(ProfileSweep, EveryProfileConvertsTheFixture) {
  av_log_set_level(AV_LOG_ERROR);  // keep the encoders' summaries out of the test log
  profiles::ProfileCatalogue cat;
  std::string error;
  ASSERT_TRUE(profiles::LoadCatalogue((testsupport::ProgramDir() / "format.dat").string(), cat, &error))
      << error;
  ASSERT_GT(cat.Profiles.size(), 100u);

  std::vector<SweepTask> added;  // in task order
  std::vector<std::string> failures;
  for (int i = 0; i < int(cat.Profiles.size()); ++i)
    for (bool turned : {false, true}) {
      if (turned && IsAudioProfile(cat.Profiles[size_t(i)])) continue;
      SweepTask t;
      std::string why;
      if (!Prepare(cat, i, turned, t, why))
        failures.push_back("profile " + std::to_string(i) + " " + t.name +
                           (turned ? " (turned source)" : "") + ": " + why + "\n  " + t.options);
      else if (shared_with_ >= 0)
        added[size_t(shared_with_)].also.push_back(i);
      else
        added.push_back(t);
    }
  const int at_once = int(std::clamp(std::thread::hardware_concurrency(), 2u, 4u));
  ASSERT_TRUE(encoder_.StartTask(at_once)) << encoder_.LastErrorText();
  encoder_.Wait();

  std::map<int, enctest::Terminated> ends;
  for (const auto& e : recorder_.Ends())
    if (e.task >= 0) ends[e.task] = e;
  for (size_t k = 0; k < added.size(); ++k) {
    const SweepTask& t = added[k];
    std::ostringstream why;
    auto end = ends.find(int(k));
    if (end == ends.end() || !end->second.finished) {
      why << "did not finish: " << (end == ends.end() ? "no end event" : end->second.error);
    } else if (!std::filesystem::exists(t.output)) {
      why << "no output " << t.output;
    } else {
      enctest::ProbeResult p = enctest::Probe(t.output);
      const enctest::ProbeStream* v = p.First("video");
      const enctest::ProbeStream* a = p.First("audio");
      if (!p.ok) why << "ffprobe cannot read " << t.output;
      if (p.format.find(t.container) == std::string::npos)
        why << " container " << p.format << " not " << t.container;
      if ((v ? v->codec : "") != t.vcodec) why << " video " << (v ? v->codec : "none") << " not " << t.vcodec;
      if ((a ? a->codec : "") != t.acodec) why << " audio " << (a ? a->codec : "none") << " not " << t.acodec;
      if (v && !t.vcodec.empty() && (v->width != t.width || v->height != t.height))
        why << " size " << v->width << "x" << v->height << " not " << t.width << "x" << t.height;
      const double duration = DurationOf(t.output, p);
      if (std::abs(duration - 2.0) > 0.2) why << " duration " << duration;
      if (t.turned && v && !t.vcodec.empty()) {
        const int rotation = RotationOf(t.output);
        if (rotation != t.rotation) why << " display matrix " << rotation << " not " << t.rotation;
        // The source's white top half belongs on the right when upright.
        const bool quarter = std::abs(rotation) == 90;
        const double brighter =
            RightOverLeft(t.output, quarter ? v->height : v->width, quarter ? v->width : v->height);
        if (brighter < 40) why << " not upright (right half " << brighter << " brighter than the left)";
      }
    }
    if (why.str().empty()) continue;
    std::string profiles = "profile " + std::to_string(t.profile);
    for (int other : t.also) profiles += ", " + std::to_string(other);
    if (t.turned) profiles += " (turned source)";
    failures.push_back(profiles + " " + t.name + ": " + why.str() + "\n  " + t.options);
  }
  // Some profile copies the turned clip, so keeping the matrix is checked.
  EXPECT_GT(turned_copies_, 0);
  std::string all;
  for (const std::string& f : failures) all += f + "\n";
  EXPECT_TRUE(failures.empty()) << failures.size() << " of " << cat.Profiles.size() << " profiles failed:\n"
                                << all;
}

}  // namespace
