// Sources that are damaged, cut, or cut while they convert: what converts,
// what fails, and what the task's result says.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "encoder_test_support.h"

namespace {
namespace fs = std::filesystem;
using testsupport::RunCommand;

void Make(const std::string& args) {
  int status = 0;
  RunCommand("ffmpeg -hide_banner -loglevel error -y " + args, &status);
  ASSERT_EQ(status, 0) << args;
}

// Byte offset and size of every audio packet, as ffprobe lists them.
std::vector<std::pair<int64_t, int64_t>> AudioPackets(const std::string& file) {
  std::string out = RunCommand(
      "ffprobe -v error -select_streams a:0 -show_entries packet=pos,size -of csv=p=0 '" + file + "'");
  std::vector<std::pair<int64_t, int64_t>> packets;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    long long size = 0, pos = 0;
    if (std::sscanf(line.c_str(), "%lld,%lld", &size, &pos) == 2) packets.emplace_back(pos, size);
  }
  return packets;
}

// Overwrites the data of every `step`-th audio packet from the `first`,
// `count` of them at most.
void Damage(const std::string& file, size_t first, size_t step, size_t count = SIZE_MAX) {
  auto packets = AudioPackets(file);
  ASSERT_GT(packets.size(), first);
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  for (size_t i = first; i < packets.size() && count > 0; i += step, --count) {
    // ffprobe's pos is the Matroska block's: its track number, time code
    // and flags (4 bytes here) come before the packet's data.
    f.seekp(packets[i].first + 4);
    // A set first bit is never a Vorbis audio packet.
    f.write(std::string(size_t(packets[i].second), '\xff').data(), packets[i].second);
  }
}

struct TaskRun {
  enctest::Terminated end;
  engine::TTaskResult result;
};

TaskRun Convert(const std::string& in, const std::string& out, const std::string& options,
                bool input_hook = false, enctest::Recorder* events = nullptr) {
  enctest::Recorder plain;
  enctest::Recorder& rec = events ? *events : plain;
  engine::TFFEncoder enc(&rec);
  TaskRun r{{-1, false, true, "not started"}, {}};
  int t = enc.AddTask(in, {""});
  if (t < 0) return r.end.error = enc.LastErrorText(), r;
  engine::TOutputOptions o;
  o.FileName = out, o.Options = options, o.VideoInputHook = input_hook;
  if (!enc.SetOutput(t, o) || !enc.StartTask(1)) return r.end.error = enc.LastErrorText(), r;
  enc.Wait();
  if (!rec.Ends().empty()) r.end = rec.Ends().front();
  r.result = enc.TaskResult(t);
  return r;
}

// Damaged packets are dropped and counted, as the ffmpeg tool drops them,
// up to 5 % of the stream's packets and 50 in a row (a real MP3's bad
// join spoils 5 of some 330); a stream damaged beyond that fails.
TEST(DamagedSource, RareBadPacketsAreDroppedAndCounted) {
  testsupport::TempDir dir;
  // 131 packets in 3 s, 1294 in 30 s.
  for (int seconds : {3, 30})
    Make("-f lavfi -i sine=frequency=440:sample_rate=44100:duration=" + std::to_string(seconds) +
         " -c:a libvorbis '" + dir.file("vorbis" + std::to_string(seconds) + ".mkv") + "'");
  struct Case {
    const char* name;
    int seconds;
    size_t first, step, count;
    bool finishes;
  } cases[] = {{"one", 3, 40, 1, 1, true},
               {"five of 131, apart", 3, 20, 20, 5, true},
               {"forty in a row of 1294", 30, 300, 1, 40, true},
               {"fifty-one in a row of 1294", 30, 300, 1, 51, false},
               {"every third", 3, 10, 3, SIZE_MAX, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string src = dir.file(std::string(c.name) + ".mkv");
    fs::copy_file(dir.file("vorbis" + std::to_string(c.seconds) + ".mkv"), src,
                  fs::copy_options::overwrite_existing);
    Damage(src, c.first, c.step, c.count);
    for (const char* options : {" -c:a libmp3lame -vn ", " -c:a aac -vn "}) {
      SCOPED_TRACE(options);
      const std::string out = dir.file(std::string(c.name) + (options[6] == 'l' ? ".mp3" : ".m4a"));
      TaskRun r = Convert(src, out, options);
      EXPECT_EQ(r.end.finished, c.finishes) << r.end.error;
      EXPECT_EQ(r.result.Finished, c.finishes);
      if (c.finishes) {
        EXPECT_EQ(r.result.DroppedPackets, int64_t(c.count));
        // Each packet left out may take its 23 ms with it.
        const double seconds = enctest::Probe(out).duration;
        EXPECT_LT(seconds, c.seconds + 0.2);
        EXPECT_GT(seconds, c.seconds - 0.2 - 0.025 * double(c.count));
      } else {
        EXPECT_NE(r.end.error.find("damaged packets"), std::string::npos) << r.end.error;
        EXPECT_FALSE(fs::exists(out));
      }
    }
  }
}

// A download cut short converts what it holds, and the result says how
// much that was; a source cut while it converts fails and says why.
TEST(DamagedSource, CutSourcesSayWhatTheyHold) {
  testsupport::TempDir dir;
  const std::string whole = dir.file("whole.mp4");
  // The index first, so the container still announces all 8 s once cut.
  Make(
      "-f lavfi -i testsrc2=size=320x240:rate=25:duration=8 -f lavfi -i sine=duration=8 -c:v libx264 "
      "-preset veryfast -pix_fmt yuv420p -c:a aac -movflags +faststart '" +
      whole + "'");
  const std::string cut = dir.file("cut.mp4");
  fs::copy_file(whole, cut);
  fs::resize_file(cut, fs::file_size(whole) / 2);
  TaskRun r = Convert(cut, dir.file("cut_out.mp4"), " -c:v libx264 -c:a aac");
  ASSERT_TRUE(r.end.finished) << r.end.error;
  EXPECT_NEAR(double(r.result.ExpectedUs), 8e6, 2e5);
  EXPECT_GT(r.result.WrittenUs, 1000000);
  EXPECT_LT(r.result.WrittenUs, 7000000);
  EXPECT_NEAR(enctest::Probe(dir.file("cut_out.mp4")).duration, double(r.result.WrittenUs) / 1e6, 0.2);

  // Cut while converting: the input hook truncates the source at the first picture.
  class Cutter : public enctest::Recorder {
   public:
    explicit Cutter(std::string file) : file_(std::move(file)) {}
    void OnVideoInputHook(int, engine::THookFrame&, int64_t) override {
      if (!done_.exchange(true)) fs::resize_file(file_, fs::file_size(file_) / 4);
    }

   private:
    std::string file_;
    std::atomic<bool> done_{false};
  };
  const std::string changing = dir.file("changing.mp4");
  fs::copy_file(whole, changing);
  Cutter cutter(changing);
  const std::string out = dir.file("changing_out.mp4");
  TaskRun c = Convert(changing, out, " -c:v libx264 -c:a aac", true, &cutter);
  EXPECT_TRUE(c.end.failed);
  EXPECT_EQ(c.end.error, "The source file changed during conversion.");
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
