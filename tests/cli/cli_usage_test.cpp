// The command line as a shell user meets it: help, version, unknown
// options, profile names, each with its exit status and first lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "cli/profiles_command.h"
#include "support/fixtures.h"

namespace {

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

struct Answer {
  int status = -1;
  std::string out, err;
};

// Runs quintara-cli with `args`, already quoted for the shell.
Answer Cli(const std::string& args) {
  testsupport::TempDir tmp;
  const std::string err_file = tmp.file("err");
  Answer r;
  r.out = testsupport::RunCommand(
      (testsupport::ProgramDir() / "quintara-cli").string() + " " + args + " 2>'" + err_file + "' </dev/null",
      &r.status);
  std::ifstream in(err_file);
  std::stringstream s;
  s << in.rdbuf();
  r.err = s.str();
  return r;
}

TEST(CliUsage, CommandLinesAnswerWithTheirStatusAndFirstLines) {
  struct Case {
    std::string args;
    int status;
    std::string out_first, err_first;  // prefixes; "" for nothing written
  };
  const std::string top = "usage: quintara-cli COMMAND [OPTIONS] [FILE...]";
  const Case cases[] = {
      {"--help", 0, top, ""},
      {"-h", 0, top, ""},
      {"help", 0, top, ""},
      {"help convert", 0, "usage: quintara-cli convert --profile P", ""},
      {"convert --help", 0, "usage: quintara-cli convert --profile P", ""},
      {"merge --profile 0 -h a b", 0, "usage: quintara-cli merge --profile P", ""},
      // Commands of the reading program get their help as well.
      {"profiles --help", 0, "usage: quintara-cli profiles", ""},
      {"help probe", 0, "usage: quintara-cli probe FILE", ""},
      {"--version", 0, "quintara-cli 1.", ""},
      // After "--" a "--help" is a file's name.
      {"convert -- --help", 2, "", "--profile N|NAME is required"},
      {"", 2, "", top},
      {"--frobnicate", 2, "", "unknown option: --frobnicate"},
      {"frobnicate", 2, "", "unknown command: frobnicate"},
      {"help frobnicate", 2, "", "unknown command: frobnicate"},
      {"help convert merge", 2, "", "help takes one command"},
      {"convert --profile 0 --frobnicate x", 2, "", "unknown option --frobnicate"},
      {"profiles --frobnicate", 2, "", "usage: quintara-cli profiles [--json]"},
      {"convert --profile 9999 x", 2, "", "no profile 9999 (the catalogue has "},
      // A name, in any letter case, or a short name chooses the profile:
      // the run goes on to the missing file.
      {"convert --profile 'MKV Video (H.264/AC3)' /nonexistent.avi", 1, "", "/nonexistent.avi: "},
      {"convert --profile 'mkv video (h.264/ac3)' /nonexistent.avi", 1, "", "/nonexistent.avi: "},
      {"convert --profile 'mp4 h.264' /nonexistent.avi", 1, "", "/nonexistent.avi: "},
      {"convert --profile 'mkv vido' x", 2, "", "no profile named \"mkv vido\"; close matches:"},
      {"options --profile zzzzzz x", 2, "",
       "no profile named \"zzzzzz\" (\"quintara-cli profiles\" lists them)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("quintara-cli " + c.args);
    const Answer r = Cli(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(FirstLine(r.out).substr(0, c.out_first.size()), c.out_first) << r.out;
    EXPECT_EQ(FirstLine(r.err).substr(0, c.err_first.size()), c.err_first) << r.err;
    if (c.out_first.empty()) {
      EXPECT_EQ(r.out, "");
    }
    if (c.err_first.empty()) {
      EXPECT_EQ(r.err, "");
    }
  }
}

// --help names every exit status a script may meet; --version the FFmpeg
// libraries the program runs on.
TEST(CliUsage, HelpListsTheExitCodesAndVersionTheLibraries) {
  const Answer help = Cli("--help");
  for (const char* code : {"0 every task finished", "1 a file", "2 bad arguments",
                           "3 every task finished but", "130 interrupted"})
    EXPECT_NE(help.out.find(code), std::string::npos) << code;
  const Answer version = Cli("--version");
  for (const char* library :
       {"\nlibavcodec ", "\nlibavformat ", "\nlibavutil ", "\nlibavdevice ", "\nFFmpeg "})
    EXPECT_NE(version.out.find(library), std::string::npos) << version.out;
  // libavdevice is loaded only when asked for: its version is still the real one.
  EXPECT_EQ(version.out.find("\nlibavdevice 0.0.0"), std::string::npos) << version.out;
}

TEST(CliUsage, ProfilesAsJsonCarryTheirNamesAndLists) {
  const Answer plain = Cli("profiles"), json = Cli("profiles --json");
  ASSERT_EQ(json.status, 0) << json.err;
  std::istringstream lines(json.out);
  std::string first;
  std::getline(lines, first);
  EXPECT_EQ(
      first.rfind("{\"index\":0,\"category\":\"Video\",\"name\":\"MP4 Video (H.264/AAC)\",\"short_name\":"
                  "\"MP4 H.264\",\"extension\":\".mp4\"",
                  0),
      0u)
      << first;
  EXPECT_NE(first.find("\"video_encoders\":[\"Smart Fit\",\"h264\","), std::string::npos) << first;
  EXPECT_NE(first.find("\"sizes\":[\"Smart Fit\",\"1920*1080\","), std::string::npos) << first;
  // One object per profile of the plain listing.
  EXPECT_EQ(std::count(json.out.begin(), json.out.end(), '\n'),
            std::count(plain.out.begin(), plain.out.end(), '\n'));
}

TEST(CliUsage, ProfileNamesIndexesAndAmbiguity) {
  profiles::ProfileCatalogue catalogue;
  auto add = [&](const std::string& name, const std::string& short_name) {
    profiles::TFormat f;
    f.Name = name;
    f.ShortName = short_name;
    catalogue.Profiles.push_back(f);
  };
  add("MKV Video (H.265/AAC)", "MKV H.265");
  add("MKV Video (H.264/AC3)", "MKV");
  add("Phone Video", "Phone");
  add("Tablet Video", "Phone");  // two short names alike: ambiguous
  add("12", "");                 // a name of digits is reached by index only
  struct Case {
    std::string text;
    int index;
    std::string error_has;
  };
  const Case cases[] = {
      {"1", 1, ""},
      {"4", 4, ""},
      {"mkv h.265", 0, ""},
      {"MKV VIDEO (H.264/AC3)", 1, ""},
      {"mkv", 1, ""},
      {"Phone Video", 2, ""},
      {"phone", -1, "is ambiguous; it names:\n  2\tPhone Video (Phone)\n  3\tTablet Video (Phone)"},
      {"5", -1, "no profile 5 (the catalogue has 5)"},
      {"-1", -1, "no profile -1"},
      {"12", -1, "no profile 12"},
      {"mkv h265", -1,
       "close matches:\n  0\tMKV Video (H.265/AAC) (MKV H.265)\n  1\tMKV Video (H.264/AC3) (MKV)"},
      {"tablet", -1, "close matches:\n  3\tTablet Video (Phone)"},
      {"", -1, "no profile named \"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_EQ(cli::FindProfile(catalogue, c.text, error), c.index);
    if (c.index >= 0)
      EXPECT_EQ(error, "");
    else
      EXPECT_NE(error.find(c.error_has), std::string::npos) << error;
  }
}

}  // namespace
