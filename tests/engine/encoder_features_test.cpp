// Frame hooks, join, subtitle extraction, several inputs and the wave adapter.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "encoder_test_support.h"
#include "engine/encoder_formats.h"
#include "engine/transcode_stage.h"
#include "engine/wave_input_adapter.h"

namespace {
namespace fs = std::filesystem;
using enctest::Probe;
using enctest::Recorder;
using engine::TFFEncoder;
using engine::TOutputOptions;

TOutputOptions Output(const std::string& file, const std::string& options, bool in_hook = false,
                      bool out_hook = false) {
  TOutputOptions o;
  o.FileName = file, o.Options = options, o.VideoInputHook = in_hook, o.VideoOutputHook = out_hook;
  return o;
}

// Mean luma of the first decoded frame of a file (0..255).
double MeanLuma(const std::string& file) {
  std::string raw =
      testsupport::RunCommand("ffmpeg -v error -i '" + file + "' -frames:v 1 -f rawvideo -pix_fmt gray -");
  if (raw.empty()) return -1;
  double sum = 0;
  for (unsigned char c : raw) sum += c;
  return sum / double(raw.size());
}

class HookRecorder : public Recorder {
 public:
  void OnVideoInputHook(int task, engine::THookFrame& f, int64_t t) override { Record(in, task, f, t); }
  void OnVideoOutputHook(int task, engine::THookFrame& f, int64_t t) override { Record(out, task, f, t); }
  struct Seen {
    int count = 0, width = 0, height = 0, stride = 0;
    std::set<int64_t> times;
    bool overlap = false;
  } in, out;
  std::atomic<int> inside{0};

 private:
  void Record(Seen& s, int, engine::THookFrame& f, int64_t t) {
    if (inside++ != 0) s.overlap = true;
    ++s.count, s.width = f.Width, s.height = f.Height, s.stride = f.Stride;
    s.times.insert(t);
    for (int y = 0; y < f.Height; ++y) std::memset(f.Bits + size_t(y) * f.Stride, 255, size_t(f.Width) * 3);
    --inside;
  }
};

TEST(EncoderHooks, SeeEveryFrameAtItsSizeAndTheirChangesReachTheOutput) {
  testsupport::TempDir dir;
  for (int which = 0; which < 2; ++which) {
    HookRecorder rec;
    TFFEncoder enc(&rec);
    const std::string out = dir.file(which ? "out_hook.mp4" : "in_hook.mp4");
    int t = enc.AddTask(testsupport::Fixture("av.mp4"), {""});
    // 200 pixels: a width whose rows libswscale overruns (see the probe's width test).
    ASSERT_TRUE(enc.SetOutput(
        t, Output(out, " -c:v libx264 -c:a aac -vf \"scale=200:120\"", which == 0, which == 1)));
    ASSERT_TRUE(enc.StartTask(1));
    enc.Wait();
    ASSERT_TRUE(rec.Ends().at(0).finished) << rec.Ends().at(0).error;
    const auto& seen = which ? rec.out : rec.in;
    const auto& other = which ? rec.in : rec.out;
    EXPECT_EQ(seen.count, 50);
    EXPECT_EQ(other.count, 0);
    EXPECT_EQ(seen.width, which ? 200 : 320);
    EXPECT_EQ(seen.height, which ? 120 : 240);
    EXPECT_EQ(seen.stride, (seen.width * 3 + 3) & ~3);
    EXPECT_EQ(seen.times.size(), 50u);
    EXPECT_FALSE(seen.overlap);
    EXPECT_GT(MeanLuma(out), 230) << which;
  }
  // Without hooks the test picture stays as it is.
  std::string plain = dir.file("plain.mp4");
  ASSERT_TRUE(enctest::Convert(testsupport::Fixture("av.mp4"), "", plain, " -c:v libx264").finished);
  EXPECT_LT(MeanLuma(plain), 200);
}

// Per task: the calls of its two hooks, the threads they came on, and
// whether two of them ever ran at once. Each task's calls touch only its
// own entry, as the hook contract allows.
class PerTaskHooks : public engine::IEncoderEvents {
 public:
  struct Seen {
    std::atomic<int> inside{0};
    bool overlap = false;
    int in_calls = 0, out_calls = 0;
    std::set<std::thread::id> in_threads, out_threads;
  };
  explicit PerTaskHooks(int tasks) : seen(size_t(tasks)) {}
  void OnVideoInputHook(int task, engine::THookFrame&, int64_t) override {
    Call(task, [](Seen& s) { ++s.in_calls, s.in_threads.insert(std::this_thread::get_id()); });
  }
  void OnVideoOutputHook(int task, engine::THookFrame&, int64_t) override {
    Call(task, [](Seen& s) { ++s.out_calls, s.out_threads.insert(std::this_thread::get_id()); });
  }
  std::vector<Seen> seen;

 private:
  template <class F>
  void Call(int task, F f) {
    Seen& s = seen.at(size_t(task));
    if (s.inside++ != 0) s.overlap = true;
    f(s);
    std::this_thread::sleep_for(std::chrono::microseconds(200));  // a hook that takes its time
    --s.inside;
  }
};

TEST(EncoderHooks, OneCallAtATimePerTaskAndTheOutputHookOffTheDecodingThread) {
  testsupport::TempDir dir;
  constexpr int kTasks = 3;
  PerTaskHooks hooks(kTasks);
  TFFEncoder enc(&hooks);
  for (int i = 0; i < kTasks; ++i) {
    const int t = enc.AddTask(testsupport::Fixture("av.mp4"), {""});
    ASSERT_TRUE(enc.SetOutput(t, Output(dir.file(std::to_string(i) + ".mp4"), " -c:v mpeg4 -an", true, true)))
        << enc.LastErrorText();
  }
  ASSERT_TRUE(enc.StartTask(kTasks));
  enc.Wait();
  for (int i = 0; i < kTasks; ++i) {
    const PerTaskHooks::Seen& s = hooks.seen[size_t(i)];
    EXPECT_TRUE(enc.TaskResult(i).Finished) << enc.TaskResult(i).ErrorText;
    EXPECT_EQ(s.in_calls, 50) << i;
    EXPECT_EQ(s.out_calls, 50) << i;
    EXPECT_FALSE(s.overlap) << i;
    ASSERT_EQ(s.in_threads.size(), 1u) << i;
    ASSERT_EQ(s.out_threads.size(), 1u) << i;
    EXPECT_NE(*s.in_threads.begin(), *s.out_threads.begin()) << i;
  }
}

TEST(EncoderJoin, ConcatenatesThePartsInOrder) {
  testsupport::TempDir dir;
  Recorder rec;
  TFFEncoder enc(&rec);
  const std::string part = testsupport::Fixture("av.mp4");
  int t = enc.AddTask(part, {""});
  ASSERT_TRUE(enc.AddInput(t, part, {""}));
  ASSERT_TRUE(enc.AddInput(t, part, {""}));
  const std::string out = dir.file("Merge Item 1.mp4");
  ASSERT_TRUE(enc.SetOutput(t, Output(out, " -c:v copy -c:a copy -join 1")));
  ASSERT_TRUE(enc.StartTask(5));
  enc.Wait();
  ASSERT_TRUE(rec.Ends().at(0).finished) << rec.Ends().at(0).error;
  auto p = Probe(out);
  EXPECT_NEAR(p.duration, 6.0, 0.2);
  ASSERT_NE(p.First("video"), nullptr);
  ASSERT_NE(p.First("audio"), nullptr);
  // Decoding the joined file gives all 150 frames.
  std::string frames = testsupport::RunCommand(
      "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
      "stream=nb_read_frames -of csv=p=0 '" +
      out + "'");
  EXPECT_EQ(std::atoi(frames.c_str()), 150);
}

TEST(EncoderJoin, RefusesPartsOfDifferentKinds) {
  testsupport::TempDir dir;
  const std::string out = dir.file("bad.mp4");
  TFFEncoder enc;
  int t = enc.AddTask(testsupport::Fixture("av.mp4"), {""});
  ASSERT_TRUE(enc.AddInput(t, testsupport::Fixture("av.avi"), {""}));
  ASSERT_TRUE(enc.SetOutput(t, Output(out, " -c:v copy -c:a copy -join 1")));
  Recorder rec;
  enc.SetEvents(&rec);
  ASSERT_TRUE(enc.StartTask(1));
  enc.Wait();
  EXPECT_TRUE(rec.Ends().at(0).failed);
  EXPECT_NE(rec.Ends().at(0).error.find("part 2 of 2"), std::string::npos);
  EXPECT_FALSE(fs::exists(out));
}

TEST(EncoderSubtitles, ExtractsAMatroskaSubtitleStreamAsAss) {
  testsupport::TempDir dir;
  for (int stream : {2, 3}) {
    const std::string out = dir.file("subs.mkv" + std::to_string(stream) + ".ass");
    auto end = enctest::Convert(testsupport::Fixture("subs.mkv"), "", out,
                                " -c:v ass -map 0:" + std::to_string(stream));
    ASSERT_TRUE(end.finished) << end.error;
    std::ifstream f(out);
    std::string text((std::istreambuf_iterator<char>(f)), {});
    EXPECT_EQ(text.rfind("[Script Info]", 0), 0u);
    EXPECT_NE(text.find("[Events]"), std::string::npos);
    EXPECT_NE(text.find("First line"), std::string::npos);
    EXPECT_NE(text.find("Second line"), std::string::npos);
  }
}

TEST(EncoderInputs, MapsStreamsOfTwoInputs) {
  testsupport::TempDir dir;
  const std::string out = dir.file("with_audio.mp4");
  TFFEncoder enc;
  Recorder rec;
  enc.SetEvents(&rec);
  int t = enc.AddTask(testsupport::Fixture("video_only.mp4"), {""});
  ASSERT_TRUE(enc.AddInput(t, testsupport::Fixture("audio.wav"), {""}));
  ASSERT_TRUE(enc.SetOutput(t, Output(out, " -c:v libx264 -c:a aac -map 0:0 -map 1:0")));
  ASSERT_TRUE(enc.StartTask(1));
  enc.Wait();
  ASSERT_TRUE(rec.Ends().at(0).finished) << rec.Ends().at(0).error;
  auto p = Probe(out);
  ASSERT_NE(p.First("video"), nullptr);
  ASSERT_NE(p.First("audio"), nullptr);
  EXPECT_EQ(p.First("audio")->channels, 1);
}

TEST(EncoderWaveInput, WritesASilentTrackOfTheAskedLength) {
  testsupport::TempDir dir;
  engine::TWaveInputAdapter wia;
  wia.SetOnReadWaveData([&wia](uint8_t* buffer, int size) {
    if (wia.Position() > 550000) return -1;
    auto* samples = reinterpret_cast<int16_t*>(buffer);
    for (int i = 0; i < size / 2; ++i) samples[i] = 1;
    return size;
  });
  Recorder rec;
  TFFEncoder enc(&rec);
  int t = enc.AddTask(wia.Id(), {"-f waveinput -ar 44100 -ac 2 -sample_fmt s16"});
  ASSERT_GE(t, 0) << enc.LastErrorText();
  const std::string out = dir.file("temp0.wav");
  ASSERT_TRUE(enc.SetOutput(t, Output(out, "-t 3.5")));
  ASSERT_TRUE(enc.StartTask(1));
  enc.Wait();
  ASSERT_TRUE(rec.Ends().at(0).finished) << rec.Ends().at(0).error;
  auto p = Probe(out);
  ASSERT_NE(p.First("audio"), nullptr);
  EXPECT_EQ(p.First("audio")->codec, "pcm_s16le");
  EXPECT_EQ(p.First("audio")->sample_rate, 44100);
  EXPECT_EQ(p.First("audio")->channels, 2);
  EXPECT_NEAR(p.duration, 3.5, 0.01);
  EXPECT_NEAR(double(fs::file_size(out)), 3.5 * 44100 * 4 + 44, 64);
  // An unknown adapter id is an open error.
  EXPECT_EQ(enc.AddTask("424242", {"-f waveinput"}), -1);
}

TEST(EncoderFormats, AnswersTheBuilderQuestions) {
  EXPECT_EQ(engine::OutputFormatForFile("aaa.mp4"), "mp4");
  EXPECT_EQ(engine::OutputFormatForFile("aaa.nosuch"), "");
  EXPECT_EQ(engine::DefaultCodecOfFormat("mp4", engine::TCodecKind::Video), "h264");
  EXPECT_EQ(engine::DefaultCodecOfFormat("mp4", engine::TCodecKind::Audio), "aac");
  EXPECT_EQ(engine::DefaultCodecOfFormat("mp3", engine::TCodecKind::Video), "png");
  EXPECT_EQ(engine::DefaultCodecOfFormat("wav", engine::TCodecKind::Audio), "pcm_s16le");
  engine::TEncoderName e;
  ASSERT_TRUE(engine::EncoderForCodec("h264", e));
  EXPECT_EQ(e.Name, "libx264");
  ASSERT_TRUE(engine::EncoderForCodec("mp3", e));
  EXPECT_EQ(e.Name, "libmp3lame");
  EXPECT_FALSE(engine::EncoderForCodec("nosuchcodec", e));
  EXPECT_TRUE(engine::HasEncoder("aac"));
  EXPECT_FALSE(engine::HasEncoder("libfaac"));
}

}  // namespace

namespace {

// "-threads" bounds a task's video encoder within the share of the
// processors the encoder gives each task that runs beside others; it never
// raises that share.
TEST(EncoderThreads, ThreadsOptionIsAnUpperBoundWithinTheBudget) {
  struct Case {
    int requested, budget, expected;
  } cases[] = {
      {0, 0, 0},   // a lone task, no wish: the codec chooses
      {0, 4, 4},   // side by side, no wish: the share
      {15, 4, 4},  // the options dialog's cores-1 cannot exceed the share
      {2, 4, 2},   // a smaller wish holds
      {3, 0, 3},   // a lone task takes the wish
  };
  for (const Case& c : cases)
    EXPECT_EQ(engine::VideoEncoderThreads(c.requested, c.budget), c.expected)
        << c.requested << " " << c.budget;
}

// A stream's filters take slice threads by picture size, never past the
// task's share of the processors or the machine's.
TEST(EncoderThreads, FilterThreadsFollowThePictureSizeWithinTheBudget) {
  struct Case {
    int width, height, budget, processors, expected;
  } cases[] = {
      {1280, 720, 0, 8, 1},   // up to full HD: the stage's own thread
      {1920, 1080, 0, 8, 1},  //
      {1920, 1088, 0, 8, 1},  //
      {2560, 1440, 0, 8, 2},  //
      {3840, 2160, 0, 8, 4},  // 4K alone
      {3840, 2160, 2, 8, 2},  // 4K beside other tasks: the share
      {7680, 4320, 0, 8, 8},  // never more than the machine has
      {3840, 2160, 0, 0, 1},  // the processor count unknown
      {0, 0, 0, 8, 1},        // no size yet
  };
  for (const Case& c : cases)
    EXPECT_EQ(engine::FilterThreads(c.width, c.height, c.budget, c.processors), c.expected)
        << c.width << "x" << c.height << " " << c.budget << " " << c.processors;
}

// A lone task's video decoder leaves half the processors to its encoder
// unless its pictures need more; beside other tasks it takes the share.
TEST(EncoderThreads, DecoderThreadsLeaveTheEncoderItsProcessors) {
  struct Case {
    int width, height, budget, processors, expected;
  } cases[] = {
      {1280, 720, 0, 8, 4},   // half of 8
      {1920, 1080, 0, 8, 4},  //
      {1280, 720, 0, 16, 8},  // half of 16
      {3840, 2160, 0, 8, 8},  // 4K: two for each full-HD picture's worth
      {7680, 4320, 0, 8, 9},  // 8K: no more than the codec would choose
      {1280, 720, 0, 2, 2},   // two processors: a 720p picture takes two
      {1280, 720, 0, 1, 2},   // one processor: the codec's own choice
      {1280, 720, 0, 0, 2},   // the processor count unknown
      {3840, 2160, 3, 8, 3},  // beside other tasks: the share
      {640, 360, 1, 8, 1},    //
  };
  for (const Case& c : cases)
    EXPECT_EQ(engine::DecoderThreads(c.width, c.height, c.budget, c.processors), c.expected)
        << c.width << "x" << c.height << " " << c.budget << " " << c.processors;
}

// x265 is given frame threads by the processors and the picture's rows
// when its threads are left to it; every other encoder keeps its own
// choice, and so does x265 under "-threads" or beside other tasks.
TEST(EncoderThreads, X265FramesFollowTheProcessorsAndThePicture) {
  struct Case {
    const char* encoder;
    int threads, height, processors;
    const char* x265_params;  // null: no default
  } cases[] = {
      {"libx265", 0, 720, 15, "frame-threads=5"},   // x265 alone would take 3
      {"libx265", 0, 1080, 8, "frame-threads=3"},   //
      {"libx265", 0, 2160, 32, "frame-threads=6"},  // no more than 6
      {"libx265", 0, 240, 15, "frame-threads=2"},   // 4 rows of 64
      {"libx265", 0, 64, 15, "frame-threads=1"},    //
      {"libx265", 0, 720, 1, "frame-threads=1"},    //
      {"libx265", 0, 720, 0, "frame-threads=1"},    // the processor count unknown
      {"libx265", 4, 720, 15, nullptr},             // a budget or "-threads"
      {"libx264", 0, 720, 15, nullptr},             //
      {"libsvtav1", 0, 720, 15, nullptr},           //
      {"libvpx-vp9", 0, 720, 15, nullptr},          //
  };
  for (const Case& c : cases) {
    const auto defaults = engine::EncoderThreadDefaults(c.encoder, c.threads, c.height, c.processors);
    if (!c.x265_params) {
      EXPECT_TRUE(defaults.empty()) << c.encoder << " " << c.threads;
      continue;
    }
    ASSERT_EQ(defaults.size(), 1u) << c.encoder;
    EXPECT_EQ(defaults.at("x265-params"), c.x265_params) << c.height << " " << c.processors;
  }
}

}  // namespace
