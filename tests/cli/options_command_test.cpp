/*
 * Runs the profiles and options commands in-process and checks three things: the returned status,
 * the text on the output stream and the text on the error stream. The fixture sets up a program
 * folder with a catalogue; tests damage that catalogue or add an INI file before calling a
 * command, which reads the folder at run time. In the cases here, status 2 means a command line
 * that can't be used and 1 a catalogue or media file that can't be. One test goes below the
 * commands and prepares a task directly, to look at the item itself.
 */
#include "cli/options_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "cli/profiles_command.h"
#include "engine/option_parser.h"
#include "settings/program_folder.h"
#include "support/fixtures.h"
#include "support/program_folder.h"

using testsupport::Fixture;

namespace {

// A final newline adds no empty entry, so the size equals the number of printed lines; empty text
// gives an empty vector.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// A program folder with the real catalogue and an output folder.
class CliProgramFolder : public ::testing::Test {
 protected:
  // Both streams are emptied first, so a test may call this several times and see only the last
  // run's text.
  int Options(const std::vector<std::string>& args) {
    out_.str(""), err_.str("");
    return cli::RunOptions(args, out_, err_);
  }
  // gtest builds a new fixture, and with it a new scope, for each test. The tests that delete or
  // rewrite format.dat count on that.
  testsupport::ProgramFolderScope dir_{testsupport::ProgramFolderScope::kCatalogue |
                                       testsupport::ProgramFolderScope::kOutputVideo};
  std::ostringstream out_, err_;
};

TEST_F(CliProgramFolder, ProfilesListsTheCatalogue) {
  std::ostringstream out, err;
  ASSERT_EQ(cli::RunProfiles({}, out, err), 0) << err.str();
  auto lines = Lines(out.str());
  ASSERT_GT(lines.size(), 100u);
  EXPECT_EQ(lines[0], "0\tVideo\tMP4 Video (H.264/AAC)\t.mp4");
  for (size_t i = 0; i < lines.size(); ++i) {
    // rfind with position 0 matches only at the start of the line, so row 12 must begin with "12"
    // and a tab: numbering starts at 0 and has no gaps.
    EXPECT_EQ(lines[i].rfind(std::to_string(i) + "\t", 0), 0u) << lines[i];
    EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), '\t'), 3) << lines[i];
  }
  // The second call must go back to the disk: a catalogue remembered from the first call would
  // return 0 here.
  std::filesystem::remove(dir_.path() / "format.dat");
  EXPECT_EQ(cli::RunProfiles({}, out, err), 1);
  EXPECT_NE(err.str().find("format.dat"), std::string::npos);
}

// Damages one record of the real catalogue, so the reader has to find the fault among valid
// records and report its place.
TEST_F(CliProgramFolder, ACatalogueRecordOutOfRangeIsAnErrorNamingItsLine) {
  std::ifstream in(testsupport::ProgramDir() / "format.dat");
  std::stringstream text;
  text << in.rdbuf();
  std::string catalogue = text.str();
  const size_t at = catalogue.find("<Width>-1</Width>");
  ASSERT_NE(at, std::string::npos);
  // 17 is the length of "<Width>-1</Width>". The replacement holds no newline, so later lines keep
  // their numbers.
  catalogue.replace(at, 17, "<Width>2147483647</Width>");
  const long line = 1 + std::count(catalogue.begin(), catalogue.begin() + long(at), '\n');
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // command reads it.
  std::ofstream(dir_.file("format.dat")) << catalogue;
  std::ostringstream out, err;
  EXPECT_EQ(cli::RunProfiles({}, out, err), 1);
  // Valid records come before the damaged one, yet none may be listed: the catalogue loads whole
  // or not at all.
  EXPECT_EQ(out.str(), "");
  const std::string error = err.str();
  EXPECT_NE(error.find("line " + std::to_string(line) + ": Width 2147483647"), std::string::npos) << error;
  EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
}

// The output is three key=value lines in a fixed order: input options, output options, output
// file.
TEST_F(CliProgramFolder, OptionsPrintsWhatTheBuilderMakes) {
  ASSERT_EQ(Options({"--profile", "0", Fixture("av.mp4")}), 0) << err_.str();
  auto lines = Lines(out_.str());
  ASSERT_EQ(lines.size(), 3u) << out_.str();
  EXPECT_EQ(lines[0], "input_options=");
  // Cuts at the first '=' only, so any later '=' inside the options survives.
  const std::string opts = lines[1].substr(lines[1].find('=') + 1);
  // MP4 to MP4 at the source's values copies both streams, for the fixture's two seconds.
  EXPECT_NE(opts.find(" -c:v copy"), std::string::npos) << opts;
  EXPECT_NE(opts.find(" -c:a copy"), std::string::npos) << opts;
  EXPECT_NE(opts.find(" -t 2 "), std::string::npos) << opts;
  // The printed text must also be readable by the engine's own parser as output options, not just
  // contain the right pieces.
  engine::TParsedOptions parsed;
  std::string error;
  EXPECT_TRUE(engine::ParseOptions(opts, engine::TOptionPlace::Output, parsed, error)) << error;
  // Without --out the file goes to OutputVideo, and the source's extension becomes part of the
  // name: av.mp4 gives av_mp4.
  EXPECT_EQ(lines[2], "output_file=" + dir_.file("OutputVideo/av_mp4_Output_1.mp4"));

  ASSERT_EQ(Options({"--out", dir_.file("elsewhere"), "--profile", "0", Fixture("audio.mp3")}), 0)
      << err_.str();
  lines = Lines(out_.str());
  ASSERT_EQ(lines.size(), 3u);
  // A source with sound alone adds -vn on the input side, though the profile's output is still an
  // .mp4.
  EXPECT_EQ(lines[0], "input_options= -vn");
  EXPECT_EQ(lines[2], "output_file=" + dir_.file("elsewhere/audio_mp3_Output_1.mp4"));
}

// The stored core index reaches the builder as it is; one beyond the list
// once overflowed into "-threads -2147483648".
TEST_F(CliProgramFolder, OptionsKeepTheStoredCoreIndexInsideTheList) {
  // 2147483647 is the largest 32-bit int, so adding one to the index would wrap to a negative
  // count.
  std::ofstream(dir_.file("Se001.ini")) << "[Setup]\nCpuCore=2147483647\n";
  ASSERT_EQ(Options({"--profile", "0", Fixture("av.avi")}), 0) << err_.str();
  const std::string opts = Lines(out_.str()).at(1);
  // This source is re-encoded rather than copied; the thread count is checked on a line that
  // really has an encoder.
  ASSERT_NE(opts.find(" -c:v libx264"), std::string::npos) << opts;
  // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
  const int cpus = int(std::max(1u, std::thread::hardware_concurrency()));
  EXPECT_EQ(opts.find("-threads -"), std::string::npos) << opts;
  // The huge index is held to the last entry: with 8 processors the options must contain "-threads
  // 8". With one processor only the check against a negative count applies.
  if (cpus > 1) {
    EXPECT_NE(opts.find(" -threads " + std::to_string(cpus)), std::string::npos) << opts;
  }
}

// No row shows a picture on the command line: the probe behind convert,
// options and merge leaves the item's thumbnail out, for video and for audio.
TEST_F(CliProgramFolder, TheCommandLineProbeMakesNoThumbnail) {
  profiles::ProfileCatalogue catalogue;
  ASSERT_TRUE(cli::LoadProgramCatalogue(catalogue, err_)) << err_.str();
  engine::TFFDecoder decoder;
  for (const char* name : {"av.avi", "audio.wav"}) {
    SCOPED_TRACE(name);
    cli::PreparedTask t =
        cli::PrepareTask(decoder, catalogue, 0, Fixture(name), 0, dir_.file("OutputVideo"), nullptr);
    // Stops here on a rejected file, since the next line dereferences Item.
    ASSERT_TRUE(t.Item) << t.Rejection;
    EXPECT_TRUE(t.Item->Thumbnail.isNull());
    // Leaving out the picture must not leave the task half made: it still carries its output
    // options.
    EXPECT_FALSE(t.Output.Options.empty());
  }
}

// Each row pairs a command line with its status and a piece of the message. "x" and 100000 cover a
// name that doesn't exist and a number past the end, and a trailing --profile has no value to
// take.
TEST_F(CliProgramFolder, OptionsRejectsBadArguments) {
  struct Bad {
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {{Fixture("av.mp4")}, 2, "--profile"},
      {{"--profile"}, 2, "needs a value"},
      {{"--profile", "x", Fixture("av.mp4")}, 2, "no profile named \"x\""},
      {{"--profile", "0"}, 2, "no file"},
      {{"--profile", "0", "--tasks", "2", Fixture("av.mp4")}, 2, "unknown option --tasks"},
      {{"--profile", "100000", Fixture("av.mp4")}, 2, "no profile"},
      {{"--profile", "0", Fixture("random.avi")}, 1, "random.avi"},
      {{"--profile", "0", dir_.file("missing.mp4")}, 1, "missing.mp4"},
  };
  for (const Bad& c : cases) {
    EXPECT_EQ(Options(c.args), c.status) << c.says;
    EXPECT_NE(err_.str().find(c.says), std::string::npos) << err_.str();
    // A failed run prints nothing on the output stream, so a script reading it can't mistake an
    // error for options.
    EXPECT_EQ(out_.str(), "");
  }
}

}  // namespace
