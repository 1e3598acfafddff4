// Running tasks: stop, failure, concurrency, progress, priority, temporary names.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "encoder_test_support.h"

namespace {
namespace fs = std::filesystem;
using enctest::Recorder;
using engine::TFFEncoder;
using engine::TOutputOptions;

// An endless generated source, so that a task runs until stopped.
const char* kEndless = "testsrc2=size=640x480:rate=25";

// Sets only the file and the options; the other fields, the hook switches among them, keep their
// defaults.
TOutputOptions Output(const std::string& file, const std::string& options) {
  TOutputOptions o;
  o.FileName = file, o.Options = options;
  return o;
}

// The "-f lavfi" inputs below also show that a device's format is found
// without anyone registering the devices first.
class EncoderRun : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
};

// A transcode runs its stages on threads of their own; a copy of one input
// writes on the reading thread. A stop ends both alike.
TEST_F(EncoderRun, StopEndsPromptlyAndLeavesNoFile) {
  struct Case {
    const char* name;
    const char* options;
  } cases[] = {
      {"stopped.mp4", " -c:v libx264 -b:v 1000k"},
      {"stopped.avi", " -c:v copy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    Recorder rec;
    TFFEncoder enc(&rec);
    const std::string out = dir.file(c.name);
    int t = enc.AddTask(kEndless, {" -f lavfi"});
    ASSERT_GE(t, 0) << enc.LastErrorText();
    ASSERT_TRUE(enc.SetOutput(t, Output(out, c.options)));
    ASSERT_TRUE(enc.StartTask(1));
    EXPECT_TRUE(enc.IsWorking());
    // While running, only the temporary name exists.
    for (int i = 0; i < 200 && enctest::PartFiles(dir.path()).empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The loop above polls for at most 200 x 50 ms, 10 seconds, until the temporary file appears.
    // One output must have exactly one such file, and the final name must not exist yet.
    EXPECT_EQ(enctest::PartFiles(dir.path()).size(), 1u);
    EXPECT_FALSE(fs::exists(out));
    auto t0 = std::chrono::steady_clock::now();
    enc.Stop();
    auto took = std::chrono::steady_clock::now() - t0;
    // A bound against hanging only: a loaded test machine may need longer
    // than the second a stop takes on an idle one.
    EXPECT_LT(took, std::chrono::seconds(5));
    // Checked right after Stop with no Wait in between: Stop may return only when the batch is
    // over and its temporary file is gone.
    EXPECT_FALSE(enc.IsWorking());
    EXPECT_FALSE(fs::exists(out));
    EXPECT_TRUE(enctest::PartFiles(dir.path()).empty());
    auto ends = rec.Ends();
    // One end event for the task, then one with task -1 for the whole batch. A stopped task counts
    // neither as finished nor as failed.
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0].task, 0);
    EXPECT_FALSE(ends[0].finished);
    EXPECT_FALSE(ends[0].failed);
    EXPECT_EQ(ends[1].task, -1);
  }
}

// With a limit of one and endless sources, tasks 1 and 2 are still waiting when Stop comes. They
// must get an end event all the same, which makes three task ends and the batch's end: four.
TEST_F(EncoderRun, StopReportsTasksThatNeverStarted) {
  Recorder rec;
  TFFEncoder enc(&rec);
  for (int i = 0; i < 3; ++i) {
    int t = enc.AddTask(kEndless, {" -f lavfi"});
    std::string name = std::to_string(i);
    name += ".mp4";
    ASSERT_TRUE(enc.SetOutput(t, Output(dir.file(name), " -c:v libx264")));
  }
  ASSERT_TRUE(enc.StartTask(1));
  // Gives the first task time to get going; the checks below hold however far it came.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  enc.Stop();
  auto ends = rec.Ends();
  ASSERT_EQ(ends.size(), 4u);
  EXPECT_EQ(ends.back().task, -1);
  // The bound i + 1 leaves out the last entry, the batch's own end.
  for (size_t i = 0; i + 1 < ends.size(); ++i) EXPECT_FALSE(ends[i].finished || ends[i].failed);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// Remembers the threads that raised the events and lets the test wait for
// a task's end.
class ThreadRecorder : public Recorder {
 public:
  void OnProgress(int task, int64_t pos, int64_t total) override {
    // Note releases m before the base method runs. A std::mutex cannot be locked twice by one
    // thread, so the lock must not be kept across that call.
    Note();
    Recorder::OnProgress(task, pos, total);
  }
  void OnTerminate(int task, bool f, bool failed, const std::string& e) override {
    Note();
    Recorder::OnTerminate(task, f, failed, e);
    // Notified after the base call, so that a woken WaitForEnd finds the new entry in ends.
    ended.notify_all();
  }
  // The predicate is tested before the first wait, so an end that came before this call is found
  // too. Returns false if the task has not ended within 60 seconds.
  bool WaitForEnd(int task) {
    std::unique_lock<std::mutex> l(m);
    return ended.wait_for(l, std::chrono::seconds(60), [&] {
      for (const auto& e : ends)
        if (e.task == task) return true;
      return false;
    });
  }
  // Tells whether any progress or end event so far came on the given thread.
  bool RaisedOn(std::thread::id id) {
    std::lock_guard<std::mutex> l(m);
    return threads.count(id) > 0;
  }

 private:
  void Note() {
    std::lock_guard<std::mutex> l(m);
    threads.insert(std::this_thread::get_id());
  }
  std::condition_variable ended;
  std::set<std::thread::id> threads;
};

// While a batch runs the task table stays as it was: every call that would
// change it is refused, the running task keeps its index, and no event is
// raised on the calling thread, not even by Stop.
// A batch of many tasks, two at a time, is run by two control threads:
// each takes the next waiting task in the slot it freed, so no idle thread
// per finished task waits for the next batch.
TEST_F(EncoderRun, ABatchRunsOnAsManyControlThreadsAsRunAtOnce) {
  struct Threads : engine::IEncoderEvents {
    std::mutex m;
    std::set<std::thread::id> ids;
    int ends = 0;
    void OnTerminate(int task, bool, bool, const std::string&) override {
      std::lock_guard<std::mutex> l(m);
      if (task >= 0) ids.insert(std::this_thread::get_id()), ++ends;
    }
  } threads;
  TFFEncoder enc(&threads);
  for (int i = 0; i < 8; ++i) {
    const int t = enc.AddTask("testsrc2=size=160x120:rate=25:duration=0.2", {" -f lavfi"});
    ASSERT_GE(t, 0) << enc.LastErrorText();
    ASSERT_TRUE(enc.SetOutput(t, Output(dir.file(std::to_string(i) + ".avi"), " -c:v mpeg4")));
  }
  ASSERT_TRUE(enc.StartTask(2));
  enc.Wait();
  EXPECT_EQ(threads.ends, 8);
  EXPECT_LE(threads.ids.size(), 2u);
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(enc.TaskResult(i).Finished) << i << enc.TaskResult(i).ErrorText;
}

// While a batch runs the task table stays as it was: every call that would
// change it is refused, the running task keeps its index, and no event is
// raised on the calling thread, not even by Stop.
TEST_F(EncoderRun, TheTaskTableIsFixedWhileABatchRuns) {
  ThreadRecorder rec;
  TFFEncoder enc(&rec);
  int quick = enc.AddTask(testsupport::Fixture("av.mp4"), {""});
  // The endless task keeps the batch running after quick has ended, so the refusals below are
  // tested in a steady state and not in a race with the batch's end.
  int endless = enc.AddTask(kEndless, {" -f lavfi"});
  ASSERT_TRUE(enc.SetOutput(quick, Output(dir.file("quick.mkv"), " -c:v copy -c:a copy")));
  ASSERT_TRUE(enc.SetOutput(endless, Output(dir.file("endless.mp4"), " -c:v libx264")));
  ASSERT_TRUE(enc.StartTask(2));
  ASSERT_TRUE(rec.WaitForEnd(quick));

  // Even a task that has already ended cannot be removed, since removing it would shift the index
  // of the one still running.
  EXPECT_FALSE(enc.RemoveTask(quick));
  EXPECT_NE(enc.LastErrorText().find("while the encoder is working"), std::string::npos)
      << enc.LastErrorText();
  EXPECT_FALSE(enc.AddInput(endless, testsupport::Fixture("av.mp4"), {""}));
  EXPECT_FALSE(enc.SetOutput(endless, Output(dir.file("other.mp4"), "")));
  EXPECT_FALSE(enc.ClearTasks());
  // AddTask reports its refusal as -1 because it returns an index, where the other calls return
  // false.
  EXPECT_EQ(enc.AddTask(testsupport::Fixture("av.mp4"), {""}), -1);
  EXPECT_EQ(enc.TaskCount(), 2);
  // The refused SetOutput must not have replaced the earlier file name.
  EXPECT_EQ(enc.GetOutputOptions(endless).FileName, dir.file("endless.mp4"));

  enc.Stop();
  auto ends = rec.Ends();
  ASSERT_EQ(ends.size(), 3u);
  // This order is certain: the test waited for quick's end before it called Stop.
  EXPECT_EQ(ends[0].task, quick);
  EXPECT_TRUE(ends[0].finished) << ends[0].error;
  EXPECT_EQ(ends[1].task, endless);
  EXPECT_FALSE(ends[1].finished || ends[1].failed);
  EXPECT_EQ(ends[2].task, -1);
  // This thread called both StartTask and Stop, so an event raised from inside either call would
  // show up here.
  EXPECT_FALSE(rec.RaisedOn(std::this_thread::get_id()));
  EXPECT_TRUE(fs::exists(dir.file("quick.mkv")));
  EXPECT_FALSE(fs::exists(dir.file("endless.mp4")));

  // Between batches the table may change again.
  EXPECT_TRUE(enc.RemoveTask(quick));
  EXPECT_EQ(enc.TaskCount(), 1);
  EXPECT_TRUE(enc.ClearTasks());
  EXPECT_EQ(enc.TaskCount(), 0);
}

// A refused AddTask returns -1, names the file or option at fault in LastErrorText and leaves no
// entry behind, hence the count of 0 at the end.
TEST_F(EncoderRun, AddTaskRejectsUnreadableInputs) {
  TFFEncoder enc;
  for (const char* name : {"random.avi", "empty.mp4", "no_such_file.mp4"}) {
    EXPECT_EQ(enc.AddTask(testsupport::Fixture(name), {""}), -1) << name;
    EXPECT_NE(enc.LastErrorText().find(name), std::string::npos) << enc.LastErrorText();
  }
  EXPECT_EQ(enc.AddTask(testsupport::Fixture("av.mp4"), {" -bogus"}), -1);
  EXPECT_NE(enc.LastErrorText().find("\"-bogus\""), std::string::npos);
  EXPECT_EQ(enc.TaskCount(), 0);
}

// Each refusal comes from SetOutput itself, before any batch is started, and the error text names
// the option concerned.
TEST_F(EncoderRun, SetOutputRejectsBadOptionsAndUnknownFormats) {
  TFFEncoder enc;
  int t = enc.AddTask(testsupport::Fixture("av.mp4"), {""});
  ASSERT_GE(t, 0);
  EXPECT_FALSE(enc.SetOutput(t, Output(dir.file("x.mp4"), " -b:v lots")));
  EXPECT_NE(enc.LastErrorText().find("\"-b:v\""), std::string::npos);
  EXPECT_FALSE(enc.SetOutput(t, Output(dir.file("x.nosuchext"), "")));
  EXPECT_FALSE(enc.SetOutput(t, Output(dir.file("x.mp4"), " -f nosuchformat")));
  EXPECT_NE(enc.LastErrorText().find("-f"), std::string::npos);
  // Beside a video copy only what the 320x240, 25 fps source already is.
  EXPECT_FALSE(enc.SetOutput(t, Output(dir.file("x.mkv"), " -c:v copy -r 10")));
  EXPECT_NE(enc.LastErrorText().find("\"-r 10\" conflicts with \"-c:v copy\""), std::string::npos)
      << enc.LastErrorText();
  // A copied stream is not decoded, so it cannot be scaled; the same filter passes below when it
  // asks for the size the source already has.
  EXPECT_FALSE(enc.SetOutput(t, Output(dir.file("x.mkv"), " -c:v copy -vf \"scale=640:480\"")));
  EXPECT_TRUE(enc.SetOutput(t, Output(dir.file("x.mkv"), " -c:v copy -r 25 -vf \"scale=320:240\"")))
      << enc.LastErrorText();
  // The refused calls have left the task in the table, so its index is still valid here.
  EXPECT_TRUE(enc.RemoveTask(t));
  EXPECT_EQ(enc.TaskCount(), 0);
}

// Whichever stage gives up, the end event must say failed and not finished, and its text must name
// the task by index.
TEST_F(EncoderRun, AFailingTaskReportsFailedAndLeavesNothing) {
  struct Case {
    std::string out, options;
  } cases[] = {
      {dir.file("missing/folder/out.mp4"), " -c:v libx264"},              // the muxer cannot create the file
      {dir.file("missing/folder/out.mkv"), " -c:v copy -c:a copy"},       // the same for a copy
      {dir.file("bad.mp4"), " -c:v libx264 -vf \"crop=9999:9999:0:0\""},  // the filter graph refuses
      {dir.file("bad2.mp4"), " -map 0:7"},                                // no such stream
  };
  for (const auto& c : cases) {
    auto end = enctest::Convert(testsupport::Fixture("av.mp4"), "", c.out, c.options);
    EXPECT_TRUE(end.failed) << c.options;
    EXPECT_FALSE(end.finished);
    EXPECT_NE(end.error.find("task 0"), std::string::npos) << end.error;
    EXPECT_FALSE(fs::exists(c.out));
    // In the first two cases the parent folder does not exist, so PartFiles has to answer with an
    // empty list for a missing folder as well.
    EXPECT_TRUE(enctest::PartFiles(fs::path(c.out).parent_path()).empty());
  }
}

// Tracks how many tasks run at once: a task counts from its first progress
// event to its end event.
class ConcurrencyRecorder : public Recorder {
 public:
  void OnProgress(int task, int64_t pos, int64_t total) override {
    std::lock_guard<std::mutex> l(cm);
    // insert reports true only for a task not seen before, so later progress events of the same
    // task change nothing here.
    if (started.insert(task).second) {
      order.push_back(task);
      // Tasks running now are those started less those ended: with 0, 1 and 2 started and 0 ended
      // that is 3 - 1 = 2. The count relies on each task reporting progress before it ends.
      max_running = std::max<int>(max_running, int(started.size() - ended.size()));
    }
    // cm is still held here; that is possible because the base class guards its own data with a
    // different mutex, m.
    Recorder::OnProgress(task, pos, total);
  }
  void OnTerminate(int task, bool f, bool failed, const std::string& e) override {
    {
      std::lock_guard<std::mutex> l(cm);
      // The batch's end comes as task -1 and is left out, as it has no start to pair with.
      if (task >= 0) ended.insert(task), order.push_back(100 + task);
    }
    Recorder::OnTerminate(task, f, failed, e);
  }
  std::mutex cm;
  std::set<int> started, ended;
  std::vector<int> order;  // task = start, 100 + task = end
  int max_running = 0;
};

TEST_F(EncoderRun, StartTaskLimitsTheTasksRunningAtOnce) {
  for (int n : {1, 2}) {
    ConcurrencyRecorder rec;
    TFFEncoder enc(&rec);
    for (int i = 0; i < 4; ++i) {
      int t = enc.AddTask(testsupport::Fixture("av.mp4"), {""});
      // Gives 10 to 13 in the first round and 20 to 23 in the second, so the rounds do not write
      // over each other in the shared directory.
      std::string name = std::to_string(n * 10 + i);
      name += ".mp4";
      ASSERT_TRUE(enc.SetOutput(t, Output(dir.file(name), " -c:v libx264 -c:a aac")));
    }
    ASSERT_TRUE(enc.StartTask(n));
    EXPECT_FALSE(enc.StartTask(n));  // one batch at a time
    enc.Wait();
    auto ends = rec.Ends();
    ASSERT_EQ(ends.size(), 5u);
    // The entries stand in the order in which the tasks ended, which need not be their index order
    // when two run at once. Only the batch's end has a fixed place, the last.
    for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(ends[i].finished) << ends[i].error;
    EXPECT_EQ(ends[4].task, -1);
    // An upper bound only: short tasks may happen never to overlap, so reaching n is not required.
    EXPECT_LE(rec.max_running, n);
    if (n == 1) {
      // With one task at a time each must end before the next starts: 0 starts, 100 marks its end,
      // then 1 starts, and so on.
      EXPECT_EQ(rec.order, (std::vector<int>{0, 100, 1, 101, 2, 102, 3, 103}));
    }
  }
}

TEST_F(EncoderRun, ProgressRisesToTheTotal) {
  Recorder rec;
  TFFEncoder enc(&rec);
  int t = enc.AddTask(testsupport::Fixture("av.mp4"), {""});
  ASSERT_TRUE(enc.SetOutput(t, Output(dir.file("p.mp4"), " -c:v libx264 -c:a aac")));
  ASSERT_TRUE(enc.StartTask(1));
  enc.Wait();
  auto& p = rec.progress[0];
  ASSERT_FALSE(p.empty());
  // Equal neighbours are allowed; only a step back fails.
  for (size_t i = 1; i < p.size(); ++i) EXPECT_GE(p[i].first, p[i - 1].first);
  // Positions and totals are in microseconds: the two-second source gives 2e6, with a tenth of a
  // second to spare either way.
  EXPECT_NEAR(double(p.back().second), 2e6, 1e5);
  // The last report must reach the total exactly, so that a progress bar ends full.
  EXPECT_EQ(p.back().first, p.back().second);
  EXPECT_EQ(enc.GetOutputOptions(t).FileName, dir.file("p.mp4"));
}

// Counts the threads of this process whose nice value is exactly 10. Linux keeps a nice value for
// each thread and lists the threads under /proc/self/task.
int NiceOfOtherThreads() {
  int found = 0;
  for (const auto& e : fs::directory_iterator("/proc/self/task")) {
    std::ifstream f(e.path() / "stat");
    std::string s((std::istreambuf_iterator<char>(f)), {});
    // The second field of stat is the thread's name in parentheses, and it may itself hold spaces
    // or parentheses. Reading therefore starts after the last ')' and the space behind it, at
    // field 3.
    std::istringstream rest(s.substr(s.rfind(')') + 2));
    std::string field;
    // i is the field's number as proc counts them, starting at 3 for the state; field 19 is the
    // nice value.
    for (int i = 3; i <= 19 && rest >> field; ++i)
      if (i == 19 && std::stoi(field) == 10) ++found;
  }
  return found;
}

TEST_F(EncoderRun, WorkerThreadsTakeThePriority) {
  TFFEncoder enc;
  // Set before StartTask, so the worker threads must take it over when they start.
  enc.SetThreadPriority(engine::TThreadPriority::Lowest);
  EXPECT_EQ(enc.ThreadPriority(), engine::TThreadPriority::Lowest);
  int t = enc.AddTask(kEndless, {" -f lavfi"});
  ASSERT_TRUE(enc.SetOutput(t, Output(dir.file("nice.mp4"), " -c:v libx264")));
  ASSERT_TRUE(enc.StartTask(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // A lower bound, since the number of codec threads can differ from machine to machine.
  EXPECT_GE(NiceOfOtherThreads(), 4);
  // Called in the middle of a batch. An unprivileged Linux process can normally not lower a nice
  // value again, and the refusal must not keep Stop from ending the task.
  enc.SetThreadPriority(engine::TThreadPriority::Highest);  // a refused raise is ignored
  enc.Stop();
}

}  // namespace

namespace {

int64_t LastPosition(Recorder& rec, int task) {
  std::lock_guard<std::mutex> l(rec.m);
  const auto& p = rec.progress[task];
  return p.empty() ? -1 : p.back().first;
}

}  // namespace

// A paused task reads nothing more and moves no further; resumed, it ends
// whole, as if never paused. A stop passes the pause at once.
TEST_F(EncoderRun, PauseHoldsTheTaskAndResumeLosesNothing) {
  Recorder rec;
  TFFEncoder enc(&rec);
  const std::string out = dir.file("paused.mp4");
  int t = enc.AddTask("testsrc2=size=320x240:rate=25:duration=20", {" -f lavfi"});
  ASSERT_GE(t, 0) << enc.LastErrorText();
  ASSERT_TRUE(enc.SetOutput(t, Output(out, " -c:v libx264 -b:v 500k")));
  ASSERT_TRUE(enc.StartTask(1));
  for (int i = 0; i < 400 && LastPosition(rec, 0) < 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  enc.Pause();
  EXPECT_TRUE(enc.Paused());
  // What was read before the pause drains through the stages first; then
  // the task stands still.
  int64_t held = LastPosition(rec, 0);
  for (int still = 0, i = 0; still < 3 && i < 100; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const int64_t now = LastPosition(rec, 0);
    still = now == held ? still + 1 : 0;
    held = now;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_EQ(LastPosition(rec, 0), held) << "a paused task moves on";
  EXPECT_LT(held, 20'000'000) << "the task ran to its end before the pause";
  EXPECT_TRUE(enc.IsWorking());
  EXPECT_TRUE(rec.Ends().empty());
  enc.Resume();
  enc.Wait();
  auto ends = rec.Ends();
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_TRUE(ends[0].finished) << ends[0].error;
  EXPECT_NEAR(enctest::Probe(out).duration, 20.0, 0.1);

  // Stopped while paused: it ends at once, and the next batch is not paused.
  Recorder rec2;
  TFFEncoder enc2(&rec2);
  t = enc2.AddTask(kEndless, {" -f lavfi"});
  ASSERT_TRUE(enc2.SetOutput(t, Output(dir.file("held.mp4"), " -c:v libx264")));
  ASSERT_TRUE(enc2.StartTask(1));
  enc2.Pause();
  const auto t0 = std::chrono::steady_clock::now();
  enc2.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
  EXPECT_FALSE(enc2.Paused());
  EXPECT_FALSE(fs::exists(dir.file("held.mp4")));
}

// Stopping after the running tasks: the running one ends whole, the rest
// never start and are reported as stopped, with nothing written for them.
TEST_F(EncoderRun, StopAfterRunningFinishesTheRunningTaskOnly) {
  Recorder rec;
  TFFEncoder enc(&rec);
  for (int i = 0; i < 3; ++i) {
    int t = enc.AddTask("testsrc2=size=320x240:rate=25:duration=2", {" -f lavfi"});
    ASSERT_TRUE(enc.SetOutput(t, Output(dir.file(std::to_string(i) + ".mp4"), " -c:v libx264")));
  }
  ASSERT_TRUE(enc.StartTask(1));
  enc.StopAfterRunning();
  enc.Wait();
  auto ends = rec.Ends();
  ASSERT_EQ(ends.size(), 4u);
  EXPECT_EQ(ends[0].task, 0);
  EXPECT_TRUE(ends[0].finished) << ends[0].error;
  for (int i : {1, 2}) {
    EXPECT_FALSE(ends[i].finished || ends[i].failed) << i;
    EXPECT_EQ(ends[i].error, "stopped");
  }
  EXPECT_EQ(ends[3].task, -1);
  EXPECT_TRUE(fs::exists(dir.file("0.mp4")));
  EXPECT_FALSE(fs::exists(dir.file("1.mp4")));
  EXPECT_FALSE(fs::exists(dir.file("2.mp4")));
}
