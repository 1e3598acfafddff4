// "convert --from T --to T": the section the trim dialog's OK stores,
// converted; ffprobe and the ffmpeg tool check the output.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "cli/convert_command.h"
#include "cli/options_command.h"
#include "engine/encoder_test_support.h"
#include "support/fixtures.h"
#include "support/program_folder.h"

using testsupport::Fixture;
using testsupport::RunCommand;

namespace {

// Two forms are accepted: plain seconds, or hours:minutes:seconds. 01:02:03 is 3600 + 120 + 3 =
// 3723 s, or 3723000000 us. Hours may pass 99, but 60 minutes or 61 seconds are refused, as is a
// one-digit seconds field. Six decimals reach a single microsecond; seven are refused rather than
// rounded.
TEST(TimeArgument, SecondsOrClockTime) {
  struct Case {
    const char* text;
    bool ok;
    int64_t us;
  } cases[] = {
      {"0", true, 0},
      {"12", true, 12000000},
      {"1.5", true, 1500000},
      {"0.000001", true, 1},
      {"00:00:03.250", true, 3250000},
      {"01:02:03", true, 3723000000},
      {"100:00:00", true, 360000000000},
      {"", false, 0},
      {"-1", false, 0},
      {"1.", false, 0},
      {".5", false, 0},
      {"1.2345678", false, 0},
      {"1:2", false, 0},
      {"00:60:00", false, 0},
      {"00:00:61", false, 0},
      {"0:0:0:0", false, 0},
      {"1e3", false, 0},
      {"+3", false, 0},
      {"00:00:3", false, 0},
      {"ten", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // No case expects -7, so a parser that reports success without storing a value fails, even for
    // "0".
    int64_t us = -7;
    EXPECT_EQ(cli::ParseTimeArg(c.text, us), c.ok);
    if (c.ok) {
      EXPECT_EQ(us, c.us);
    }
  }
}

// Runs convert in-process with fresh streams per call; tests read the output path from out_ and
// messages from err_.
class TrimCommand : public ::testing::Test {
 protected:
  int Convert(const std::vector<std::string>& args) {
    out_.str(""), err_.str("");
    return cli::RunConvert(args, out_, err_);
  }
  testsupport::ProgramFolderScope dir_{testsupport::ProgramFolderScope::kCatalogue |
                                       testsupport::ProgramFolderScope::kOutputVideo};
  std::ostringstream out_, err_;
};

double VideoDuration(const std::string& file) {
  std::istringstream in(
      RunCommand("ffprobe -v error -select_streams v:0 -show_entries frame=pts_time,pkt_duration_time "
                 "-of csv=p=0 '" +
                 file + "'"));
  // -1 marks that no frame has been seen yet.
  double first = -1, last = 0, step = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    // stod stops at the comma, so the first call reads the time and the second the duration after
    // it.
    double t = std::stod(line), d = std::stod(line.substr(line.find(',') + 1));
    if (first < 0) first = t;
    last = t;
    step = d;
  }
  return last + step - first;
}

// PSNR of the output's first picture against the ffmpeg tool's picture at `from`.
double FirstPicturePsnr(const std::string& output, const std::string& source, double from,
                        const std::string& dir) {
  // PNG is lossless, so saving the pictures adds no error to the comparison.
  const std::string a = dir + "/a.png", b = dir + "/b.png";
  RunCommand("ffmpeg -v error -y -i '" + output + "' -frames:v 1 '" + a + "'");
  RunCommand("ffmpeg -v error -y -ss " + std::to_string(from) + " -i '" + source + "' -frames:v 1 '" + b +
             "'");
  // The psnr filter reports its average in the log at info level, on standard error; hence -v info
  // and 2>&1.
  std::string log = RunCommand("ffmpeg -v info -i '" + a + "' -i '" + b + "' -lavfi psnr -f null - 2>&1");
  std::smatch m;
  // Identical pictures give "inf", returned as 99. With no match, for instance when a picture is
  // missing, the result is 0, which fails the caller's minimum.
  if (std::regex_search(log, m, std::regex("average:([0-9.]+|inf)")))
    return m[1] == "inf" ? 99 : std::stod(m[1]);
  return 0;
}

// MPEG-TS and MPEG-PS seek by timestamps and land on any picture: the
// section once lost the pictures up to the next key frame (up to 0.44 s
// here) and started on a later one.
TEST_F(TrimCommand, TheOutputHoldsExactlyTheSection) {
  // from and to repeat the arguments as seconds. A missing --from means 0 and a missing --to the
  // end of the file, 6.0 s here.
  struct Case {
    const char* source;
    std::vector<std::string> args;
    double from, to;
  } cases[] = {
      {"seek.mp4", {"--from", "1.5", "--to", "00:00:03.250"}, 1.5, 3.25},
      {"seek.mp4", {"--to", "3.1"}, 0, 3.1},
      {"seek.mp4", {"--from", "00:00:04.020"}, 4.02, 6.0},
      {"seek.ts", {"--from", "2", "--to", "5"}, 2, 5},
      {"seek.ts", {"--from", "0.5", "--to", "1.5"}, 0.5, 1.5},
      {"seek.mpg", {"--from", "2", "--to", "5"}, 2, 5},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " from " + std::to_string(c.from));
    const std::string source = Fixture(c.source);
    // A folder per case keeps the outputs and the compared pictures apart.
    const std::string out_dir = dir_.file("out" + std::to_string(n++));
    std::vector<std::string> args = {"--profile", "0", "--out", out_dir};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(source);
    ASSERT_EQ(Convert(args), 0) << err_.str();
    // Drops the final newline, leaving the path of the single output.
    const std::string output = out_.str().substr(0, out_.str().size() - 1);
    enctest::ProbeResult p = enctest::Probe(output);
    ASSERT_TRUE(p.ok) << output;
    // A frame at 25 fps lasts 0.04 s, so one frame too many or too few is the most this allows.
    EXPECT_NEAR(VideoDuration(output), c.to - c.from, 0.041);  // within one frame
    EXPECT_NEAR(p.duration, c.to - c.from, 0.05);
    // Length alone would not notice a section of the right size taken from the wrong place; the
    // first picture has to match the source at the start time.
    EXPECT_GE(FirstPicturePsnr(output, source, c.from, out_dir), 30.0);
  }
}

// Status 2 covers times that are wrong in themselves, including an equal pair, which would be an
// empty section. Status 1 needs the file's length: 7 and 9 are past the end of seek.mp4.
TEST_F(TrimCommand, BadOrReversedTimesWriteNothing) {
  const std::string out_dir = dir_.file("out");
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"--from", "3", "--to", "2"}, 2, "--from must be earlier than --to"},
      {{"--from", "2", "--to", "2"}, 2, "--from must be earlier than --to"},
      {{"--from", "1:2"}, 2, "bad time 1:2 for --from"},
      {{"--to"}, 2, "--to needs a value"},
      {{"--to", "9"}, 1, "is not inside the file"},
      {{"--from", "7"}, 1, "is not inside the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> args = {"--profile", "0", "--out", out_dir, Fixture("seek.mp4")};
    // The case's arguments go after the file name, so a lone "--to" is the last word and has no
    // value to take.
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(Convert(args), c.status);
    EXPECT_NE(err_.str().find(c.message), std::string::npos) << err_.str();
    EXPECT_TRUE(out_.str().empty());
    // The folder may be created or not, but must hold nothing. All cases share it, so a file left
    // by an earlier one would also show.
    EXPECT_TRUE(!std::filesystem::exists(out_dir) || std::filesystem::is_empty(out_dir));
  }
}

}  // namespace
