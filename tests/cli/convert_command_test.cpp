#include "cli/convert_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/console_batch.h"
#include "cli/profiles_command.h"
#include "engine/encoder_test_support.h"
#include "profiles/profile_catalogue.h"
#include "settings/program_folder.h"
#include "support/fixtures.h"
#include "support/program_folder.h"

using testsupport::Fixture;

namespace {

class ConvertCommand : public ::testing::Test {
 protected:
  int Convert(const std::vector<std::string>& args) {
    // Both streams are emptied first, so checks after a second Convert in the same test see that
    // run's text alone.
    out_.str(""), err_.str("");
    return cli::RunConvert(args, out_, err_);
  }
  bool Has(const std::ostringstream& s, const std::string& part) {
    return s.str().find(part) != std::string::npos;
  }
  testsupport::ProgramFolderScope dir_{testsupport::ProgramFolderScope::kCatalogue |
                                       testsupport::ProgramFolderScope::kOutputVideo};
  std::ostringstream out_, err_;
};

TEST_F(ConvertCommand, ConvertsEveryFileAndReportsEachTask) {
  const std::string out_dir = dir_.file("out");  // made when missing
  ASSERT_EQ(
      Convert({"--profile", "0", "--out", out_dir, "--tasks", "2", Fixture("av.mp4"), Fixture("av.avi")}), 0)
      << err_.str();
  // The trailing number follows the place in the file list, so av.avi gets 2. The output stream
  // must list both paths in that order even though two tasks may run at once.
  const std::string first = out_dir + "/av_mp4_Output_1.mp4", second = out_dir + "/av_avi_Output_2.mp4";
  EXPECT_EQ(out_.str(), first + "\n" + second + "\n");
  EXPECT_TRUE(Has(err_, "[1/2] av.mp4: done " + first)) << err_.str();
  EXPECT_TRUE(Has(err_, "[2/2] av.avi: done " + second)) << err_.str();
  for (const std::string& f : {first, second}) {
    enctest::ProbeResult p = enctest::Probe(f);
    ASSERT_TRUE(p.ok) << f;
    ASSERT_NE(p.First("video"), nullptr);
    EXPECT_EQ(p.First("video")->codec, "h264");
    EXPECT_EQ(p.First("video")->width, 320);
    EXPECT_NEAR(p.duration, 2.0, 0.2);
  }
  // A second run keeps the first outputs and numbers its own.
  ASSERT_EQ(Convert({"--profile", "0", "--out", out_dir, Fixture("av.mp4")}), 0) << err_.str();
  // Numbering starts again at 1 in a new run, so the name collides with the earlier file and gains
  // the _(new_1) suffix.
  EXPECT_EQ(out_.str(), out_dir + "/av_mp4_Output_1_(new_1).mp4\n");
}

// A download cut short converts what it holds, the done line says how
// much, and the exit code tells a script that the output is partial.
TEST_F(ConvertCommand, ACutSourceSaysWhatWasConverted) {
  const std::string cut = dir_.file("cut.mp4");
  int status = 0;
  testsupport::RunCommand(
      "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=320x240:rate=25:duration=6 "
      "-c:v libx264 -preset veryfast -pix_fmt yuv420p -movflags +faststart '" +
          cut + "'",
      &status);
  ASSERT_EQ(status, 0);
  std::filesystem::resize_file(cut, std::filesystem::file_size(cut) / 2);
  ASSERT_EQ(Convert({"--profile", "0", "--out", dir_.file("out"), cut}), 3) << err_.str();
  EXPECT_TRUE(Has(err_, ": done ")) << err_.str();
  EXPECT_TRUE(Has(err_, " (Converted 00:00:0")) << err_.str();
  EXPECT_TRUE(Has(err_, " of 00:00:06)")) << err_.str();
}

TEST_F(ConvertCommand, RejectedFilesFailTheRunButNotTheOthers) {
  // The status is 1 although one file converts: random.avi is refused and the second av.mp4 is a
  // duplicate of the first.
  ASSERT_EQ(Convert({"--profile", "0", Fixture("random.avi"), Fixture("av.mp4"), Fixture("av.mp4")}), 1);
  EXPECT_TRUE(Has(err_, "random.avi: ")) << err_.str();
  EXPECT_TRUE(Has(err_, "av.mp4: already in the list")) << err_.str();
  // Output names number the accepted files only; the stored output folder is used.
  EXPECT_EQ(out_.str(), dir_.file("OutputVideo/av_mp4_Output_1.mp4") + "\n");
}

// A NUL in the stored folder once made a truncated folder and then hung in
// the search for a free output name.
TEST_F(ConvertCommand, AStoredFolderWithANulFallsBackToTheDefault) {
  // The NUL is streamed as a single char; inside a string literal it would end the text there and
  // never reach the file.
  std::ofstream(dir_.file("Se001.ini"), std::ios::binary)
      << "[Setup]\nOutputDIR=" << dir_.file("made") << '\0' << "more/\n";
  ASSERT_EQ(Convert({"--profile", "0", Fixture("av.mp4")}), 0) << err_.str();
  EXPECT_EQ(out_.str(), dir_.file("OutputVideo/av_mp4_Output_1.mp4") + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir_.file("made")));
}

// A whole file beside the cut one: a failure outranks a partial output.
TEST(ConvertExitCodes, FailureThenPartialThenDone) {
  using conversion::TaskEnd;
  auto outcomes = [](std::initializer_list<TaskEnd> ends) {
    std::vector<conversion::TaskOutcome> v;
    for (TaskEnd e : ends) v.push_back({e, "", "", ""});
    return v;
  };
  EXPECT_EQ(cli::ExitCodeOf(outcomes({TaskEnd::Done, TaskEnd::Done}), 0), 0);
  EXPECT_EQ(cli::ExitCodeOf(outcomes({TaskEnd::Done, TaskEnd::Partial}), 0), 3);
  EXPECT_EQ(cli::ExitCodeOf(outcomes({TaskEnd::Partial, TaskEnd::Failed}), 0), 1);
  EXPECT_EQ(cli::ExitCodeOf(outcomes({TaskEnd::Partial, TaskEnd::Stopped}), 0), 1);
  EXPECT_EQ(cli::ExitCodeOf(outcomes({TaskEnd::Done}), 1), 1);  // a file refused
  EXPECT_EQ(cli::ExitCodeOf({}, 0), 1);
}

// An option's value may not look like an option, an option comes once, and
// "--" ends the options.
TEST_F(ConvertCommand, OptionsAreGivenOnceWithValuesAndEndAtADoubleDash) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--subtitle", "--out", "out", "s.mp4"}, "--subtitle needs a value"},
      {{"--profile", "0", "--out", "a", "--out", "b", "s.mp4"}, "--out given twice"},
      {{"--profile", "0", "--profile", "0", "s.mp4"}, "--profile given twice"},
      {{"--profile", "--tasks", "2", "s.mp4"}, "--profile needs a value"},
      {{"--profile", "0", "--speed", "2", "s.mp4"}, "unknown option --speed"},
      {{"--profile", "0", "--"}, "no file given"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Convert(c.args), 2) << c.error;
    EXPECT_TRUE(Has(err_, std::string(c.error) + "\n")) << err_.str();
    EXPECT_TRUE(Has(err_, "exit codes: 0 ")) << err_.str();
  }
  // After "--" a name that starts with "--" is a file.
  const std::string odd = dir_.file("--odd.mp4");
  std::filesystem::copy_file(Fixture("av.mp4"), odd);
  ASSERT_EQ(Convert({"--profile", "0", "--out", dir_.file("out"), "--", odd}), 0) << err_.str();
  EXPECT_TRUE(Has(err_, "[1/1] --odd.mp4: done ")) << err_.str();
}

TEST_F(ConvertCommand, NothingToConvert) {
  EXPECT_EQ(Convert({"--profile", "0", Fixture("empty.mp4")}), 1);
  EXPECT_TRUE(Has(err_, "no task to convert"));
  // Unusable arguments give 2, while the run above, with valid arguments but no accepted file,
  // gives 1.
  EXPECT_EQ(Convert({"--profile", "0", "--tasks", "0", Fixture("av.mp4")}), 2);
  EXPECT_EQ(Convert({}), 2);
}

// The PSP muxer takes exactly one video and one audio stream: sources
// without sound or without pictures once failed with "muxer: cannot write
// the header" after their task had started. They get silence or a black
// picture, so every PSP profile converts every source.
TEST_F(ConvertCommand, EveryPspProfileConvertsEverySource) {
  profiles::ProfileCatalogue catalogue;
  std::ostringstream ignored;
  ASSERT_TRUE(cli::LoadProgramCatalogue(catalogue, ignored));
  // An MP3 with a cover picture: the picture is no video to convert.
  const std::string cover = dir_.file("cover.mp3");
  int status = 0;
  testsupport::RunCommand("ffmpeg -v error -i '" + Fixture("audio.mp3") + "' -i '" + Fixture("still.png") +
                              "' -map 0 -map 1 -c copy -disposition:v attached_pic '" + cover + "'",
                          &status);
  ASSERT_EQ(status, 0);
  int psp_profiles = 0;
  for (size_t p = 0; p < catalogue.Profiles.size(); ++p) {
    if (catalogue.Profiles[p].Ext != ".psp") continue;
    ++psp_profiles;
    for (const std::string& source :
         {Fixture("av.mp4"), Fixture("video_only.mp4"), Fixture("audio.mp3"), Fixture("audio.wav"), cover}) {
      const std::string name = std::filesystem::path(source).filename().string();
      SCOPED_TRACE(catalogue.Profiles[p].Name + " " + name);
      const std::string out_dir = dir_.file("psp" + std::to_string(p) + name);
      ASSERT_EQ(Convert({"--profile", std::to_string(p), "--out", out_dir, source}), 0) << err_.str();
      const std::string output = out_.str().substr(0, out_.str().find('\n'));
      enctest::ProbeResult r = enctest::Probe(output);
      ASSERT_TRUE(r.ok) << output;
      int videos = 0, audios = 0;
      for (const auto& st : r.streams) {
        videos += st.type == "video";
        audios += st.type == "audio";
      }
      EXPECT_EQ(videos, 1);
      EXPECT_EQ(audios, 1);
      ASSERT_TRUE(r.First("video") && r.First("audio"));
      EXPECT_EQ(r.First("video")->width, 320);
      EXPECT_EQ(r.First("video")->height, 240);
      EXPECT_EQ(r.First("audio")->codec, "aac");
      EXPECT_NEAR(r.duration, 2.0, 0.25);
    }
  }
  EXPECT_GT(psp_profiles, 0);
}

}  // namespace

// Subtitle streams are kept by default (both of the fixture's, as Matroska
// holds them); --no-subtitles leaves none.
TEST_F(ConvertCommand, NoSubtitlesDropsTheSubtitleStreams) {
  auto subtitle_streams = [](const std::string& file) {
    return testsupport::RunCommand(
        "ffprobe -v error -select_streams s -show_entries stream=codec_name:"
        "stream_tags=language -of csv=p=0 '" +
        file + "'");
  };
  ASSERT_EQ(Convert({"--profile", "4", "--out", dir_.file("kept"), Fixture("subs.mkv")}), 0) << err_.str();
  EXPECT_EQ(subtitle_streams(dir_.file("kept") + "/subs_mkv_Output_1.mkv"), "ass,eng\nass,ger\n");
  ASSERT_EQ(Convert({"--profile", "4", "--no-subtitles", "--out", dir_.file("none"), Fixture("subs.mkv")}), 0)
      << err_.str();
  EXPECT_EQ(subtitle_streams(dir_.file("none") + "/subs_mkv_Output_1.mkv"), "");
}

namespace {

// Output options for one run: each reaches the output, as ffprobe reads
// it; a value outside what a profile may hold, or an encoder the profile
// does not list, stops the run before it starts.
TEST_F(ConvertCommand, OutputOptionsReachTheOutputAndBadOnesAreRefused) {
  const std::string out_dir = dir_.file("out");
  ASSERT_EQ(Convert({"--profile",  "0",    "--out",          out_dir, "--size",     "160x96",
                     "--rate",     "12.5", "--vbitrate",     "300",   "--abitrate", "64",
                     "--channels", "1",    "--samplerate",   "22050", "--vcodec",   "MPEG4",
                     "--acodec",   "AAC",  Fixture("av.mp4")}),
            0)
      << err_.str();
  const std::string output = out_dir + "/av_mp4_Output_1.mp4";
  EXPECT_EQ(out_.str(), output + "\n");
  enctest::ProbeResult p = enctest::Probe(output);
  ASSERT_TRUE(p.ok && p.First("video") && p.First("audio")) << output;
  EXPECT_EQ(p.First("video")->codec, "mpeg4");
  EXPECT_EQ(p.First("video")->width, 160);
  EXPECT_EQ(p.First("video")->height, 96);
  EXPECT_EQ(p.First("audio")->codec, "aac");
  EXPECT_EQ(p.First("audio")->sample_rate, 22050);
  EXPECT_EQ(p.First("audio")->channels, 1);
  const std::string rate = testsupport::RunCommand(
      "ffprobe -v error -select_streams v -show_entries stream=r_frame_rate -of csv=p=0 '" + output + "'");
  EXPECT_EQ(rate, "25/2\n");

  struct Bad {
    std::vector<std::string> option;
    std::string says;
  };
  const Bad cases[] = {
      {{"--size", "15x100"}, "bad value 15x100 for --size (WxH, each 16 to 8192)"},
      {{"--size", "640"}, "bad value 640 for --size"},
      {{"--size", "8193x480"}, "bad value 8193x480 for --size"},
      {{"--rate", "0.5"}, "bad value 0.5 for --rate (frames per second, 1 to 240)"},
      {{"--rate", "29.9701"}, "bad value 29.9701 for --rate"},
      {{"--rate", "241"}, "bad value 241 for --rate"},
      {{"--vbitrate", "0"}, "bad value 0 for --vbitrate (kilobits per second, 1 to 1000000)"},
      {{"--abitrate", "-64"}, "bad value -64 for --abitrate"},
      {{"--abitrate", "10001"}, "bad value 10001 for --abitrate (kilobits per second, 1 to 10000)"},
      {{"--channels", "9"}, "bad value 9 for --channels (1 to 8)"},
      {{"--samplerate", "7999"}, "bad value 7999 for --samplerate (Hz, 8000 to 384000)"},
      {{"--vcodec", "vp9"}, "has no encoder vp9 for --vcodec (it offers h264, "},
      {{"--acodec", "Smart Fit"}, "has no encoder Smart Fit for --acodec (it offers aac"},
      {{"--channels", "2", "--channels", "2"}, "--channels given twice"},
      {{"--quality", "best"}, "bad value best for --quality (high, standard or small)"},
      {{"--quality", "small", "--vbitrate", "800"}, "--quality and --vbitrate exclude each other"},
      {{"--quality", "small", "--vcodec", "xvid"}, "--quality: the video encoder xvid of"},
  };
  for (const Bad& c : cases) {
    std::vector<std::string> args = {"--profile", "0", "--out", dir_.file("bad")};
    args.insert(args.end(), c.option.begin(), c.option.end());
    args.push_back(Fixture("av.mp4"));
    EXPECT_EQ(Convert(args), 2) << c.says;
    EXPECT_TRUE(Has(err_, c.says)) << err_.str();
    EXPECT_EQ(out_.str(), "");
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.file("bad/av_mp4_Output_1.mp4")));
}

// --quality reaches the encoder: "small" writes fewer bytes than "high".
TEST_F(ConvertCommand, QualityChoosesTheEncodersConstantQuality) {
  std::uintmax_t size[2] = {};
  for (int i = 0; i < 2; ++i) {
    const std::string out_dir = dir_.file(i == 0 ? "high" : "small");
    ASSERT_EQ(Convert({"--profile", "0", "--out", out_dir, "--quality", i == 0 ? "high" : "small",
                       Fixture("av.mp4")}),
              0)
        << err_.str();
    size[i] = std::filesystem::file_size(out_dir + "/av_mp4_Output_1.mp4");
  }
  EXPECT_LT(size[1], size[0]);
}

// A run again over the same files converts only those whose output is
// missing, each under the name the first run gave it.
TEST_F(ConvertCommand, SkipExistingLeavesOutFilesWhoseOutputIsThere) {
  const std::string out_dir = dir_.file("out");
  const std::vector<std::string> files = {Fixture("av.mp4"), Fixture("av.avi")};
  ASSERT_EQ(Convert({"--profile", "0", "--out", out_dir, files[0], files[1]}), 0) << err_.str();
  const std::string first = out_dir + "/av_mp4_Output_1.mp4", second = out_dir + "/av_avi_Output_2.mp4";
  ASSERT_TRUE(std::filesystem::remove(first));
  ASSERT_EQ(Convert({"--skip-existing", "--profile", "0", "--out", out_dir, files[0], files[1]}), 0)
      << err_.str();
  EXPECT_EQ(out_.str(), first + "\n");
  EXPECT_TRUE(Has(err_, files[1] + ": skipped, " + second + " exists")) << err_.str();
  // Everything there already: nothing to do is no failure.
  ASSERT_EQ(Convert({"--skip-existing", "--json", "--profile", "0", "--out", out_dir, files[0], files[1]}), 0)
      << err_.str();
  EXPECT_TRUE(Has(out_, "{\"event\":\"skipped\",\"file\":")) << out_.str();
  EXPECT_TRUE(Has(
      out_, "\"done\":0,\"partial\":0,\"failed\":0,\"stopped\":0,\"refused\":0,\"skipped\":2,\"exit\":0}"))
      << out_.str();
  EXPECT_FALSE(std::filesystem::exists(out_dir + "/av_mp4_Output_1_(new_1).mp4"));
}

}  // namespace
