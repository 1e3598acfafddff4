// quintara-cli as a separate process, stopped by the signals a user, a
// terminal or the system sends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "engine/encoder_test_support.h"
#include "support/fixtures.h"

namespace {
namespace fs = std::filesystem;

using enctest::PartFiles;

std::string Slurp(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Starts quintara-cli with `args`, its errors (the progress lines) going to
// `log` and its output (the finished files) to `log` + ".out".
// `child_setup` runs in the child before the program starts (to change its
// environment).
pid_t Spawn(const std::vector<std::string>& args, const std::string& log,
            const std::function<void()>& child_setup = {}) {
  const std::string out = log + ".out";
  const std::string program = (testsupport::ProgramDir() / "quintara-cli").string();
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    if (child_setup) child_setup();
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) dup2(fd, 2);
    fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) dup2(fd, 1);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

// Waits until `dir` holds a temporary output, that is, a conversion writes.
bool WaitForPart(const fs::path& dir, pid_t pid) {
  for (int i = 0; i < 3000; ++i) {
    if (!PartFiles(dir).empty()) return true;
    if (waitpid(pid, nullptr, WNOHANG) == pid) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

class CliProcess : public ::testing::Test {
 protected:
  // Sources that take a while to convert: a 30 s MPEG-4 clip (re-encoded
  // to H.264 by profile 0) under several names, converted one at a time.
  static void SetUpTestSuite() {
    source_dir_ = new testsupport::TempDir;
    const std::string first = source_dir_->file("clip1.avi");
    int status = 0;
    testsupport::RunCommand(
        "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25:duration=30 "
        "-f lavfi -i sine=duration=30 -c:v mpeg4 -q:v 6 -c:a libmp3lame '" +
            first + "'",
        &status);
    ASSERT_EQ(status, 0);
    for (int i = 2; i <= 4; ++i)
      fs::create_hard_link(first, source_dir_->file("clip" + std::to_string(i) + ".avi"));
  }
  static void TearDownTestSuite() { delete source_dir_; }

  std::vector<std::string> ConvertArgs() const {
    std::vector<std::string> args = {"convert", "--profile",         "0", "--tasks", "1",
                                     "--out",   out_.path().string()};
    for (int i = 1; i <= 4; ++i) args.push_back(source_dir_->file("clip" + std::to_string(i) + ".avi"));
    return args;
  }

  static testsupport::TempDir* source_dir_;
  testsupport::TempDir out_, logs_;
};
testsupport::TempDir* CliProcess::source_dir_ = nullptr;

// SIGINT always stopped cleanly; SIGTERM and SIGHUP once killed the program
// and left a .part of the output behind.
TEST_F(CliProcess, TerminationSignalsStopCleanly) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    const std::string log = logs_.file("log" + std::to_string(sig));
    pid_t pid = Spawn(ConvertArgs(), log);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitForPart(out_.path(), pid)) << Slurp(log);
    ASSERT_EQ(kill(pid, sig), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const std::string said = Slurp(log);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << sig << " killed the program:\n" << said;
    EXPECT_EQ(WEXITSTATUS(status), 130) << said;
    EXPECT_NE(said.find(": stopped"), std::string::npos) << said;
    EXPECT_TRUE(PartFiles(out_.path()).empty()) << "signal " << sig;
  }
}

// A merge writes its parts in a hidden folder beside its output; SIGTERM
// and SIGHUP once killed it and left the parts behind.
TEST_F(CliProcess, TerminationSignalsStopAMergeAndTakeItsPartsAway) {
  for (int sig : {SIGTERM, SIGHUP}) {
    const std::string log = logs_.file("merge" + std::to_string(sig));
    const fs::path out = out_.path() / ("merge" + std::to_string(sig));
    pid_t pid = Spawn({"merge", "--profile", "0", "--out", out.string(), source_dir_->file("clip1.avi"),
                       source_dir_->file("clip2.avi")},
                      log);
    ASSERT_GT(pid, 0);
    // The parts folder: the only entry of the output folder, hidden.
    bool writing = false;
    for (int i = 0; i < 3000 && !writing; ++i) {
      std::error_code ec;
      for (const auto& e : fs::recursive_directory_iterator(out, ec))
        writing = writing || e.path().extension() == ".part";
      if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(writing) << Slurp(log);
    std::vector<std::string> entries;
    for (const auto& e : fs::directory_iterator(out)) entries.push_back(e.path().filename().string());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].rfind(".quintara-merge-", 0), 0u) << entries[0];
    ASSERT_EQ(kill(pid, sig), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const std::string said = Slurp(log);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << sig << " killed the merge:\n" << said;
    EXPECT_EQ(WEXITSTATUS(status), 130) << said;
    EXPECT_NE(said.find(": stopped"), std::string::npos) << said;
    EXPECT_TRUE(fs::is_empty(out)) << "signal " << sig;
  }
}

// A killed program cannot tidy up; the next conversion into the folder
// removes what it left, since its writer no longer runs.
TEST_F(CliProcess, AKilledProgramsLeftoverGoesWithTheNextConversion) {
  const std::string log = logs_.file("killed");
  pid_t pid = Spawn(ConvertArgs(), log);
  ASSERT_TRUE(WaitForPart(out_.path(), pid)) << Slurp(log);
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(PartFiles(out_.path()).size(), 1u);

  pid = Spawn({"convert", "--profile", "0", "--out", out_.path().string(), testsupport::Fixture("av.mp4")},
              logs_.file("next"));
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Slurp(logs_.file("next"));
  EXPECT_TRUE(PartFiles(out_.path()).empty());
}

// Two programs converting one source into one folder both pick the same
// free name; once they shared its .part too. Now each writes its own and
// the one that ends second takes the next free name.
TEST_F(CliProcess, TwoProgramsConvertingOneSourceKeepBothOutputs) {
  const std::vector<std::string> args = {"convert", "--profile",          "0",
                                         "--out",   out_.path().string(), source_dir_->file("clip1.avi")};
  pid_t pids[2] = {Spawn(args, logs_.file("one")), Spawn(args, logs_.file("two"))};
  std::set<std::string> printed;
  for (int i = 0; i < 2; ++i) {
    int status = 0;
    ASSERT_EQ(waitpid(pids[i], &status, 0), pids[i]);
    const std::string log = logs_.file(i == 0 ? "one" : "two");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Slurp(log);
    const std::string out = Slurp(log + ".out");
    printed.insert(out.substr(0, out.find('\n')));
  }
  const std::string base = out_.file("clip1_avi_Output_1");
  EXPECT_EQ(printed, (std::set<std::string>{base + ".mp4", base + "_(new_1).mp4"}));
  for (const std::string& f : printed) {
    enctest::ProbeResult p = enctest::Probe(f);
    ASSERT_TRUE(p.ok) << f;
    EXPECT_NEAR(p.duration, 30.0, 0.5) << f;
  }
  EXPECT_TRUE(PartFiles(out_.path()).empty());
}

// On a terminal each task has one line, redrawn in place with its bar,
// percent, speed and time left; a log gets a line per tenth instead.
TEST_F(CliProcess, ATerminalSeesOneRedrawnLinePerTask) {
  const std::string program = (testsupport::ProgramDir() / "quintara-cli").string();
  int status = -1;
  const std::string shown = testsupport::RunCommand(
      "TERM=xterm script -qec \"" + program + " convert --profile 0 --out '" + out_.path().string() + "' '" +
          source_dir_->file("clip1.avi") + "' 2>&1\" /dev/null </dev/null",
      &status);
  EXPECT_EQ(status, 0) << shown;
  EXPECT_NE(shown.find("\x1b[1A\r[1/1] clip1.avi [#"), std::string::npos) << shown;
  EXPECT_NE(shown.find("[1/1] clip1.avi: done " + out_.file("clip1_avi_Output_1.mp4")), std::string::npos)
      << shown;
  EXPECT_EQ(shown.find("clip1.avi: 10%"), std::string::npos) << shown;
  // A known speed and time left once the run has gone a while.
  EXPECT_TRUE(
      std::regex_search(shown, std::regex(R"(\] +[0-9]+%  +[0-9]+\.[0-9]x  [0-9]:[0-9]{2}:[0-9]{2} left)")))
      << shown;
}

// The probe runs in quintara-cli itself; every other command line goes,
// unchanged, to the program that runs the encoder, whose exit status and
// messages come back as they are.
TEST_F(CliProcess, EveryCommandAnswersFromTheOneProgramName) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out_has, err_has;
  };
  const std::string av = testsupport::Fixture("av.mp4");
  const Case cases[] = {
      {{"probe", av}, 0, "\"accepted\":true", ""},
      {{"options", "--profile", "0", "--out", out_.path().string(), av}, 0, "output_options=", ""},
      {{}, 2, "", "convert --profile"},
      {{"frobnicate"}, 2, "", "unknown command: frobnicate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    const std::string log = logs_.file("answer");
    pid_t pid = Spawn(c.args, log);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status) << Slurp(log);
    EXPECT_NE(Slurp(log + ".out").find(c.out_has), std::string::npos) << Slurp(log + ".out");
    EXPECT_NE(Slurp(log).find(c.err_has), std::string::npos) << Slurp(log);
  }
}

// Without XDG_RUNTIME_DIR (cron, ssh) the commands print nothing about it:
// the subtitle listing needs no runtime folder, and a conversion that
// draws one gets a private one, gone when it ends. A FIFO given as the
// subtitle is refused at once.
TEST_F(CliProcess, SubtitleCommandsWithoutARuntimeFolderOrAWriter) {
  testsupport::TempDir tmp;
  const std::string srt = logs_.file("cue.srt"), fifo = logs_.file("fifo.srt");
  std::ofstream(srt) << "00:00:00,500 --> 00:00:01,500\nHELLO\n";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string tmp_dir = tmp.path().string();
  auto no_runtime = [tmp_dir] {
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", tmp_dir.c_str(), 1);
  };
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err_has;
  };
  const Case cases[] = {
      {{"subtitles", srt}, 0, ""},
      {{"subtitles", fifo}, 1, "Subtitle is load failed. " + fifo + ": not a regular file"},
      {{"convert", "--profile", "0", "--out", out_.path().string(), "--subtitle", srt,
        testsupport::Fixture("av.mp4")},
       0,
       ""},
      {{"convert", "--profile", "0", "--out", out_.path().string(), "--subtitle", fifo,
        testsupport::Fixture("av.mp4")},
       1,
       "Subtitle is load failed. " + fifo + ": not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[c.args.size() - 1 - (c.args[0] == "convert")]);
    const std::string log = logs_.file("runtime");
    pid_t pid = Spawn(c.args, log, no_runtime);
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 3000 && !ended; ++i) {
      ended = waitpid(pid, &status, WNOHANG) == pid;
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(ended) << "still waiting after 30 s";
    ASSERT_TRUE(WIFEXITED(status));
    const std::string said = Slurp(log);
    EXPECT_EQ(WEXITSTATUS(status), c.status) << said;
    if (c.err_has.empty())
      EXPECT_EQ(said.find("XDG_RUNTIME_DIR"), std::string::npos) << said;
    else
      EXPECT_NE(said.find(c.err_has), std::string::npos) << said;
    EXPECT_TRUE(fs::is_empty(tmp.path())) << "a runtime folder was left behind";
  }
}

// libavdevice, and the forty libraries it brings, load only for a format
// that needs it: neither program of the command line loads it at start,
// and a conversion with a generated input (the silence "-f lavfi" gives a
// PSP output of a soundless source) opens it then.
TEST_F(CliProcess, TheDeviceLibraryLoadsOnlyForAGeneratedInput) {
  for (const char* program : {"quintara-cli-read", "quintara-cli-engine"}) {
    SCOPED_TRACE(program);
    int status = 0;
    // What the dynamic loader maps at start, as ldd lists it.
    const std::string loaded = testsupport::RunCommand(
        "LD_TRACE_LOADED_OBJECTS=1 '" + (testsupport::ProgramDir() / program).string() + "'", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(loaded.find("libavformat"), std::string::npos) << loaded;
    EXPECT_EQ(loaded.find("libavdevice"), std::string::npos) << loaded;
  }
  const std::string log = logs_.file("generated");
  pid_t pid = Spawn({"convert", "--profile", "PSP 320x240", "--out", out_.path().string(),
                     testsupport::Fixture("video_only.mp4")},
                    log);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << Slurp(log);
  std::string output = Slurp(log + ".out");
  output = output.substr(0, output.find('\n'));
  enctest::ProbeResult r = enctest::Probe(output);
  ASSERT_TRUE(r.ok) << output;
  EXPECT_TRUE(r.First("audio")) << output;
}

}  // namespace
