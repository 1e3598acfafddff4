#include "cli/merge_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <sstream>

#include "engine/encoder_test_support.h"
#include "support/fixtures.h"
#include "support/program_folder.h"

using testsupport::Fixture;
using testsupport::RunCommand;

namespace {

// The loudest sample between two times, in dB (-91 for the value-1 silence).
double MaxVolume(const std::string& file, double from, double to) {
  std::ostringstream cmd;
  cmd << "ffmpeg -hide_banner -nostats -ss " << from << " -t " << (to - from) << " -i '" << file
      << "' -vn -af volumedetect -f null - 2>&1 | sed -n 's/.*max_volume: \\(.*\\) dB/\\1/p'";
  std::string out = RunCommand(cmd.str());
  return out.empty() ? -1000 : std::atof(out.c_str());
}

// End time (seconds) of the last packet of the first stream of `kind`.
double StreamEnd(const std::string& file, const char* kind) {
  std::string out = RunCommand(std::string("ffprobe -v error -select_streams ") + kind +
                               ":0 -show_entries packet=pts_time,duration_time -of csv=p=0 '" + file +
                               "' | awk -F, '{e=$1+$2; if (e>m) m=e} END {print m}'");
  return std::atof(out.c_str());
}

int FrameCount(const std::string& file) {
  return std::atoi(RunCommand("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                              "stream=nb_read_frames -of csv=p=0 '" +
                              file + "'")
                       .c_str());
}

class MergeCommand : public ::testing::Test {
 protected:
  int Merge(const std::vector<std::string>& args) {
    out_.str(""), err_.str("");
    return cli::RunMerge(args, out_, err_);
  }
  bool Has(const std::string& part) { return err_.str().find(part) != std::string::npos; }
  void SetUp() override {
    const char* old = getenv("TMPDIR");
    old_tmp_ = old ? old : "";
    setenv("TMPDIR", temp_.path().c_str(), 1);  // where the work folder goes
  }
  void TearDown() override {
    if (old_tmp_.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", old_tmp_.c_str(), 1);
  }
  testsupport::ProgramFolderScope dir_{testsupport::ProgramFolderScope::kCatalogue};
  testsupport::TempDir temp_;
  std::string old_tmp_;
  std::ostringstream out_, err_;
};

struct Target {
  const char* profile;
  const char* ext;
  const char* video_codec;
};

class MergeCommandTargets : public MergeCommand, public ::testing::WithParamInterface<Target> {};

// Three sources: 320x240 at 25 fps with stereo 44.1 kHz, 240x180 at 29.97
// without audio, 192x144 at 23.976 with mono 22.05 kHz; two seconds each.
TEST_P(MergeCommandTargets, DifferentSourcesJoinIntoOneFileThatPlaysInSync) {
  const Target t = GetParam();
  const std::string out_dir = dir_.file("out");
  ASSERT_EQ(Merge({"--profile", t.profile, "--out", out_dir, Fixture("merge_a.mp4"), Fixture("merge_b.mp4"),
                   Fixture("merge_c.mkv")}),
            0)
      << err_.str();
  const std::string joined = out_dir + "/Merge Item 1" + t.ext;
  EXPECT_EQ(out_.str(), joined + "\n");
  EXPECT_TRUE(Has("[2/3] merge_b.mp4: done")) << err_.str();
  EXPECT_TRUE(Has("[1/1] Merge Item 1: done " + joined)) << err_.str();
  // Temporary files are never named, and they went with the work folder.
  EXPECT_FALSE(Has("MergeVideo")) << err_.str();
  EXPECT_FALSE(Has("Merge_Temp")) << err_.str();
  EXPECT_TRUE(std::filesystem::is_empty(temp_.path()));
  // The parts and the silent track were written beside the output, in a
  // hidden folder that went with them.
  for (const auto& e : std::filesystem::directory_iterator(out_dir))
    EXPECT_EQ(e.path().filename().string().rfind(".", 0), std::string::npos) << e.path();

  enctest::ProbeResult p = enctest::Probe(joined);
  ASSERT_TRUE(p.ok);
  ASSERT_NE(p.First("video"), nullptr);
  ASSERT_NE(p.First("audio"), nullptr);
  EXPECT_EQ(p.First("video")->codec, t.video_codec);
  // Heights 240 and 144 meet at 192; the widest, 320, scaled to it.
  EXPECT_EQ(p.First("video")->width, 256);
  EXPECT_EQ(p.First("video")->height, 192);
  EXPECT_EQ(p.First("audio")->sample_rate, 44100);
  EXPECT_EQ(p.First("audio")->channels, 2);
  EXPECT_NEAR(p.duration, 6.0, 0.3);
  // Every part at the highest rate, 29.97: no frame lost or doubled at the joins.
  EXPECT_NEAR(FrameCount(joined), 6.0 * 29.97, 6.0 * 29.97 * 0.01);
  const double video_end = StreamEnd(joined, "v"), audio_end = StreamEnd(joined, "a");
  EXPECT_NEAR(video_end, 6.0, 0.3);
  EXPECT_LT(std::fabs(audio_end - video_end), 0.1) << "A/V drift at the end";
  // Sound in the first and last parts, the silent track in the middle.
  EXPECT_GT(MaxVolume(joined, 0.2, 1.8), -40);
  EXPECT_LT(MaxVolume(joined, 2.2, 3.8), -80);
  EXPECT_GT(MaxVolume(joined, 4.2, 5.8), -40);
  // It decodes from end to end without a damaged frame.
  EXPECT_EQ(RunCommand("ffmpeg -v error -i '" + joined + "' -f null - 2>&1"), "");
}

INSTANTIATE_TEST_SUITE_P(Profiles, MergeCommandTargets,
                         ::testing::Values(Target{"0", ".mp4", "h264"}, Target{"5", ".avi", "mpeg4"},
                                           Target{"4", ".mkv", "h264"}),
                         [](const auto& info) { return std::string(info.param.ext + 1); });

int64_t VideoBytes(const std::string& file) {
  return std::atoll(
      RunCommand("ffprobe -v error -select_streams v:0 -show_entries packet=size -of csv=p=0 '" + file +
                 "' | awk '{s+=$1} END {print s}'")
          .c_str());
}

// Files that the profile would each copy as they are: no part is
// converted, the join copies the files themselves.
TEST_F(MergeCommand, IdenticalFilesJoinWithoutConverting) {
  std::vector<std::string> args{"--profile", "0", "--out", dir_.file("out")};
  for (const char* name : {"one.mp4", "two.mp4", "three.mp4"}) {
    std::filesystem::copy_file(Fixture("av.mp4"), dir_.file(name));
    args.push_back(dir_.file(name));
  }
  ASSERT_EQ(Merge(args), 0) << err_.str();
  const std::string joined = dir_.file("out") + "/Merge Item 1.mp4";
  EXPECT_EQ(out_.str(), joined + "\n");
  EXPECT_FALSE(Has("/3]")) << "a part was converted: " << err_.str();
  EXPECT_TRUE(Has("[1/1] Merge Item 1: done " + joined)) << err_.str();
  EXPECT_EQ(VideoBytes(joined), 3 * VideoBytes(Fixture("av.mp4")));
  EXPECT_TRUE(std::filesystem::is_empty(temp_.path()));
}

TEST_F(MergeCommand, ArgumentsAndRejectedFiles) {
  EXPECT_EQ(Merge({"--profile", "0", Fixture("merge_a.mp4")}), 2);
  EXPECT_TRUE(Has("a merge needs two or more files")) << err_.str();
  EXPECT_EQ(Merge({"--profile", "0"}), 2);
  // Whole files only: a section is refused, not ignored.
  for (const char* option : {"--from", "--to"}) {
    EXPECT_EQ(Merge({"--profile", "0", option, "1", Fixture("merge_a.mp4"), Fixture("av.mp4")}), 2);
    EXPECT_TRUE(Has(std::string("unknown option ") + option + " for this command")) << err_.str();
  }
  EXPECT_EQ(Merge({"--profile", "999", Fixture("merge_a.mp4"), Fixture("av.mp4")}), 2);
  // A file that is not media fails the whole merge; nothing is written.
  const std::string out_dir = dir_.file("out");
  EXPECT_EQ(Merge({"--profile", "0", "--out", out_dir, Fixture("merge_a.mp4"), Fixture("random.avi")}), 1);
  EXPECT_TRUE(Has("random.avi: ")) << err_.str();
  EXPECT_EQ(out_.str(), "");
  EXPECT_FALSE(std::filesystem::exists(out_dir + "/Merge Item 1.mp4"));
}

}  // namespace
