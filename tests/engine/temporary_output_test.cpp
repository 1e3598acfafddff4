// Temporary output files: exclusive per writer, put in place without
// replacing anything, and tidied up after writers that were killed.
#include "engine/temporary_output.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "encoder_test_support.h"

namespace {
namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, so a missing output shows up as a failed
// comparison.
std::string Slurp(const std::string& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

engine::TOutputOptions Output(const std::string& file, const std::string& options) {
  engine::TOutputOptions o;
  o.FileName = file, o.Options = options;
  return o;
}

// Two conversions of one source into one folder once wrote the same
// TARGET.part, and one came out corrupt but "done".
TEST(TemporaryOutput, TwoEncodersWritingOneTargetKeepBothOutputs) {
  testsupport::TempDir dir;
  const std::string target = dir.file("clip.mp4");
  enctest::Recorder rec[2];
  engine::TFFEncoder a(&rec[0]), b(&rec[1]);
  // Both tasks name the same target before either encoder starts, so the clash can only be settled
  // once the conversions run.
  for (engine::TFFEncoder* e : {&a, &b}) {
    const int t = e->AddTask(testsupport::Fixture("av.mp4"), {""});
    ASSERT_GE(t, 0) << e->LastErrorText();
    ASSERT_TRUE(e->SetOutput(t, Output(target, " -c:v libx264 -c:a aac")));
  }
  // Both are started before either is waited for, so the two conversions can overlap.
  ASSERT_TRUE(a.StartTask(1));
  ASSERT_TRUE(b.StartTask(1));
  a.Wait();
  b.Wait();
  std::set<std::string> names;
  for (int i = 0; i < 2; ++i) {
    auto ends = rec[i].Ends();
    ASSERT_FALSE(ends.empty());
    EXPECT_TRUE(ends[0].finished) << ends[0].error;
  }
  // Which encoder gets the plain name is open, hence a set. It would shrink to one element, and
  // fail below, if both reported the same file.
  names = {a.GetOutputOptions(0).FileName, b.GetOutputOptions(0).FileName};
  EXPECT_EQ(names, (std::set<std::string>{target, dir.file("clip_(new_1).mp4")}));
  for (const std::string& n : names) {
    enctest::ProbeResult p = enctest::Probe(n);
    ASSERT_TRUE(p.ok) << n;
    EXPECT_NEAR(p.duration, 2.0, 0.2) << n;
  }
  EXPECT_TRUE(enctest::PartFiles(dir.path()).empty());
}

TEST(TemporaryOutput, AFileThatAppearedAtTheTargetIsNeverReplaced) {
  testsupport::TempDir dir;
  std::string error;
  const std::string temp = engine::CreateTemporaryOutput(dir.file("a.mp4"), error);
  ASSERT_FALSE(temp.empty()) << error;
  // Searching backwards from position 0 can match only at the start, so this checks the prefix:
  // the temporary file lies beside its target.
  EXPECT_EQ(temp.rfind(dir.file("a.mp4.q"), 0), 0u) << temp;
  std::ofstream(temp) << "new";
  // The target and its first alternative are both taken after the temporary file was made, so
  // placing it has to step on to "_(new_2)".
  std::ofstream(dir.file("a.mp4")) << "old";
  std::ofstream(dir.file("a_(new_1).mp4")) << "older";
  std::string target = dir.file("a.mp4");
  // The target is passed in as the wanted name and comes back as the name really used.
  ASSERT_TRUE(engine::PlaceFinishedOutput(temp, target, error)) << error;
  EXPECT_EQ(target, dir.file("a_(new_2).mp4"));
  EXPECT_EQ(Slurp(target), "new");
  EXPECT_EQ(Slurp(dir.file("a.mp4")), "old");
  EXPECT_EQ(Slurp(dir.file("a_(new_1).mp4")), "older");
  EXPECT_FALSE(fs::exists(temp));
  // Two temporary files for one target never share a name.
  const std::string one = engine::CreateTemporaryOutput(target, error),
                    two = engine::CreateTemporaryOutput(target, error);
  // Both files must be there at once: creating one makes the file itself and does not just hand
  // out a name.
  EXPECT_NE(one, two);
  EXPECT_TRUE(fs::exists(one) && fs::exists(two));
  EXPECT_TRUE(engine::CreateTemporaryOutput(dir.file("missing/a.mp4"), error).empty());
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

// A killed program (SIGKILL, a power cut) leaves its temporary file; the
// next conversion into the folder removes it once its writer no longer runs.
TEST(TemporaryOutput, LeftoversOfEndedWritersAreRemovedByTheNextConversion) {
  testsupport::TempDir dir;
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  ASSERT_GT(ended, 0);
  ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
  const pid_t running = fork();
  if (running == 0) {
    pause();
    _exit(0);
  }
  ASSERT_GT(running, 0);
  // Ended but not yet reaped by its parent, as under a harness that kills
  // a program and starts the next at once.
  const pid_t zombie = fork();
  if (zombie == 0) _exit(0);
  ASSERT_GT(zombie, 0);
  for (int i = 0;
       i < 500 && Slurp("/proc/" + std::to_string(zombie) + "/stat").find(") Z") == std::string::npos; ++i)
    usleep(10000);
  const std::string stale = dir.file("old.mp4.q" + std::to_string(ended) + "-1.part");
  const std::string busy = dir.file("other.mkv.q" + std::to_string(running) + "-4.part");
  const std::string of_zombie = dir.file("z.mp4.q" + std::to_string(zombie) + "-1.part");
  // Last written an hour before `running` started: its writer was another
  // process whose pid `running` took over.
  const std::string of_reused_pid = dir.file("r.mp4.q" + std::to_string(running) + "-2.part");
  std::ofstream(of_zombie) << "x";
  std::ofstream(of_reused_pid) << "x";
  const auto an_hour_ago = fs::last_write_time(of_reused_pid) - std::chrono::hours(1);
  fs::last_write_time(of_reused_pid, an_hour_ago);
  const std::string users[] = {dir.file("holiday.2024.part"),
                               dir.file("x.mp4.q" + std::to_string(ended) + "-1.partial"),
                               dir.file("notes.q" + std::to_string(ended) + ".part")};
  for (const std::string& f : {stale, busy}) std::ofstream(f) << "x";
  for (const std::string& f : users) std::ofstream(f) << "x";
  fs::create_directory(dir.file("folder.q" + std::to_string(ended) + "-1.part"));

  auto end = enctest::Convert(testsupport::Fixture("av.mp4"), "", dir.file("new.mp4"), " -c:v libx264");
  ASSERT_TRUE(end.finished) << end.error;
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_FALSE(fs::exists(of_zombie));
  EXPECT_FALSE(fs::exists(of_reused_pid));
  EXPECT_TRUE(fs::exists(busy)) << "its writer still runs";
  ASSERT_EQ(waitpid(zombie, nullptr, 0), zombie);
  for (const std::string& f : users) EXPECT_TRUE(fs::exists(f)) << f;
  EXPECT_TRUE(fs::is_directory(dir.file("folder.q" + std::to_string(ended) + "-1.part")));

  kill(running, SIGKILL);
  ASSERT_EQ(waitpid(running, nullptr, 0), running);
  end = enctest::Convert(testsupport::Fixture("av.mp4"), "", dir.file("again.mp4"), " -c:v libx264");
  ASSERT_TRUE(end.finished) << end.error;
  EXPECT_FALSE(fs::exists(busy));
}

// A target whose name is near the file system's 255 bytes (a long source
// name) still gets a temporary file beside it: the name is cut before the
// suffix, at a character boundary, and the output lands under its name.
TEST(TemporaryOutput, LongTargetNamesGetATemporaryFileThatFits) {
  testsupport::TempDir dir;
  for (size_t length : {240u, 251u}) {
    SCOPED_TRACE(length);
    // "é" is two bytes: the cut must not split one.
    std::string name;
    while (name.size() + 2 <= length - 4) name += "\xC3\xA9";
    name += std::string(length - 4 - name.size(), 'x') + ".mp4";
    ASSERT_EQ(name.size(), length);
    const std::string target = dir.file(name);
    std::string error;
    const std::string temp = engine::CreateTemporaryOutput(target, error);
    ASSERT_FALSE(temp.empty()) << error;
    const std::string temp_name = fs::path(temp).filename().string();
    EXPECT_LE(temp_name.size(), 255u);
    EXPECT_EQ(temp_name.substr(temp_name.size() - 5), ".part");
    const std::string kept = temp_name.substr(0, temp_name.rfind(".q"));
    ASSERT_EQ(name.rfind(kept, 0), 0u);
    if (kept.size() < name.size()) {
      EXPECT_NE(static_cast<unsigned char>(name[kept.size()]) & 0xC0, 0x80) << "a character was cut";
    }
    fs::remove(temp);

    auto end = enctest::Convert(testsupport::Fixture("av.mp4"), "", target, " -c:v libx264");
    ASSERT_TRUE(end.finished) << end.error;
    EXPECT_TRUE(fs::exists(target));
    EXPECT_TRUE(enctest::PartFiles(dir.path()).empty());
  }
}

}  // namespace
