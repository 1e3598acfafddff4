#include "conversion/run_controller.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "conversion/argument_builder.h"
#include "conversion/merge_run.h"
#include "conversion/merged_items.h"
#include "conversion/silent_track.h"
#include "engine/engine_libraries.h"
#include "engine/ff_encoder.h"
#include "profiles/profile_catalogue.h"
#include "support/av_marks.h"
#include "support/fixtures.h"
#include "tasks/list_row_text.h"
#include "tasks/source_probe.h"

namespace fs = std::filesystem;
using conversion::RunController;

namespace {

// The main window as the controller sees it: records what it was asked.
struct FakeView : conversion::RunView {
  std::vector<std::string> messages;
  bool answer = true;
  bool cancel_visible = false;
  bool tick = false;
  int opened = 0, closes = 0, shutdowns = 0, sounds = 0;
  std::string opened_with;
  bool Ask(conversion::AskMode, const std::string& text) override {
    messages.push_back(text);
    return answer;
  }
  void DisableControls() override {}
  void RestoreControls() override {}
  void ShowRunButton() override {
    cancel_visible = false;
    run_enabled = true;
  }
  void ShowCancelButton() override { cancel_visible = true; }
  bool CancelButtonVisible() const override { return cancel_visible; }
  void SetRunButtonEnabled(bool on) override { run_enabled = on; }
  void SetCancelButtonEnabled(bool) override {}
  void SetBusyCursor(bool on) override { busy = on; }
  void ShowProgressWindow() override { progress_open = true; }
  void CloseProgressWindow() override { progress_open = false; }
  bool ProgressWindowCancelled() const override { return progress_cancelled; }
  void ProcessMessages(int) override {}
  bool busy = false, progress_open = false, progress_cancelled = false, run_enabled = true;
  void RepaintList() override {}
  void HideProfileMenu() override {}
  void ClosePlayerFile() override {}
  void SetTickTimer(bool on) override { tick = on; }
  void ShowWaitDialog(bool) override {}
  void PlaySound(const std::string&) override { ++sounds; }
  void OpenOutputFolder(const std::string& last) override {
    ++opened;
    opened_with = last;
  }
  void EnableCloseTimer() override { ++closes; }
  void ShutdownComputer(bool) override { ++shutdowns; }
  void StartMergeTimer() override { merge_timer = true; }
  bool merge_timer = false;
  void BatchStarted() override { ++batches_started; }
  void BatchEnded(int finished, int failed) override { batch_ends.push_back({finished, failed}); }
  void ShowBatchProgress(double fraction, const std::string& text) override {
    batch_fraction = fraction;
    batch_text = text;
  }
  void ShowPaused(bool on) override { paused = on; }
  void SetStopAfterEnabled(bool on) override { stop_after = on; }
  int batches_started = 0;
  std::vector<std::pair<int, int>> batch_ends;
  double batch_fraction = -2;
  std::string batch_text;
  bool paused = false, stop_after = false;
};

// Collects the runner's events on the encoder's threads; the test thread
// plays the UI thread and hands them to the controller in order.
struct EventQueue : conversion::BatchEvents {
  struct E {
    bool end;
    int task;
    int64_t pos, total;
    conversion::TaskOutcome outcome;
  };
  std::mutex m;
  std::condition_variable cv;
  std::deque<E> q;
  void OnTaskProgress(int t, int64_t p, int64_t total) override { Push({false, t, p, total, {}}); }
  void OnTaskEnd(int t, const conversion::TaskOutcome& o) override { Push({true, t, 0, 0, o}); }
  void OnBatchEnd() override { Push({true, -1, 0, 0, {}}); }
  void Push(E e) {
    std::lock_guard<std::mutex> l(m);
    q.push_back(e);
    cv.notify_all();
  }
  // Delivers events until the batch end; `each` runs after every event.
  bool RunUntilBatchEnd(RunController& c, const std::function<void(const E&)>& each = {}) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (;;) {
      std::unique_lock<std::mutex> l(m);
      if (!cv.wait_until(l, deadline, [&] { return !q.empty(); })) return false;
      E e = q.front();
      q.pop_front();
      l.unlock();
      if (e.end && e.task < 0)
        c.OnBatchEnd();
      else if (e.end)
        c.OnTaskEnd(e.task, e.outcome);
      else
        c.OnProgress(e.task, e.pos, e.total);
      if (each) each(e);
      if (e.end && e.task < 0) return true;
    }
  }
};

// Builds a checked item by hand, without probing the source. The path may therefore name a file
// that does not exist, which the missing-source test relies on. The list owns the item; the
// reference lets a test set more fields.
tasks::TDVDItem& AddItem(tasks::TaskList& list, const std::string& source) {
  auto item = std::make_unique<tasks::TDVDItem>();
  item->SourcePath = source;
  item->Checked = true;
  item->Duration = 2000000;
  return list.Append(std::move(item));
}

class RunControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::LoadEngineLibraries(out_.path().string());
    controller_.SetOptions([this] { return options_; });
    controller_.SetMergeFolder(out_.file("MergeVideo"));
    controller_.SetBuilder([this](int i, conversion::BuiltTask& b) {
      b.InputName = list_[i].SourcePath;
      b.Output.FileName =
          (out_dir_.empty() ? out_.path().string() : out_dir_) + "/out" + std::to_string(i) + ".mp4";
      b.Output.Options = " -vcodec mpeg4 -b:v 300k -acodec aac -b:a 96k" + extra_options_;
      return true;
    });
  }
  testsupport::TempDir out_;
  tasks::TaskList list_;
  EventQueue events_;
  engine::TFFEncoder encoder_;
  conversion::BatchRunner runner_{encoder_, &events_};
  FakeView view_;
  conversion::RunOptions options_;
  std::string extra_options_;
  std::string out_dir_;
  RunController controller_{list_, runner_, view_};
};

TEST_F(RunControllerTest, ConvertsEveryCheckedItemAndAsksToOpenTheFolder) {
  for (int i = 0; i < 3; ++i) AddItem(list_, testsupport::Fixture("av.mp4"));
  controller_.StartRun();
  ASSERT_TRUE(view_.tick);
  // One row per item, checked before any event is delivered: the table is filled by StartRun
  // itself.
  ASSERT_EQ(controller_.Table().size(), 3u);
  ASSERT_TRUE(events_.RunUntilBatchEnd(controller_));
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(list_[i].Done) << i;
    EXPECT_EQ(list_[i].Progress, 100) << i;
    EXPECT_TRUE(fs::exists(out_.file("out" + std::to_string(i) + ".mp4"))) << i;
  }
  ASSERT_FALSE(view_.messages.empty());
  // The count and the question come in one message, with a carriage return between them. The fake
  // view answers yes, hence the single opened folder below.
  EXPECT_EQ(view_.messages.back(), "3 tasks has been finished.\rDo you want to open output folder?");
  EXPECT_EQ(view_.opened, 1);
  EXPECT_EQ(view_.opened_with, controller_.LastOutputFile());
  EXPECT_EQ(view_.sounds, 3);
  EXPECT_FALSE(view_.cancel_visible);
  EXPECT_FALSE(view_.tick);

  // A second run skips the converted items.
  view_.messages.clear();
  controller_.StartRun();
  // The messages were cleared before this run, so the one left shows that nothing was started or
  // asked beyond this notice.
  ASSERT_EQ(view_.messages.size(), 1u);
  EXPECT_EQ(view_.messages[0],
            "Please select at least ONE file to Run process!\r(Finished task can not be converted agian.)");
}

// The builder may write under a free name when the plain one is taken; the
// row then names the file actually written. A task that fails keeps its name.
TEST_F(RunControllerTest, AFinishedRowNamesTheFileAsWritten) {
  for (int i = 0; i < 2; ++i) {
    // The first source converts and the second has to fail, so one run covers both naming cases.
    tasks::TDVDItem& item = AddItem(list_, testsupport::Fixture(i == 0 ? "av.mp4" : "random.avi"));
    item.OutputName = "clip";
    item.OutputExt = ".mp4";
  }
  // Without an action at the end, the run does not ask about the output folder.
  options_.AfterConversion = conversion::AfterConversionAction::NoAction;
  // Replaces the fixture's builder with one whose names differ from the "clip.mp4" stored in the
  // items, as if that name were already in use.
  controller_.SetBuilder([this](int i, conversion::BuiltTask& b) {
    b.InputName = list_[i].SourcePath;
    b.Output.FileName = out_.file(i == 0 ? "clip_(new_1).mp4" : "clip_(new_2).mp4");
    b.Output.Options = " -vcodec mpeg4 -acodec aac";
    return true;
  });
  controller_.StartRun();
  ASSERT_TRUE(events_.RunUntilBatchEnd(controller_));
  ASSERT_TRUE(list_[0].Done);
  EXPECT_TRUE(fs::exists(out_.file("clip_(new_1).mp4")));
  EXPECT_EQ(tasks::RowTextsOf(list_[0]).Title, "clip_(new_1).mp4");
  EXPECT_FALSE(list_[1].Done);
  EXPECT_EQ(tasks::RowTextsOf(list_[1]).Title, "clip.mp4");
}

// A task whose output holds less than the section it asked for (a section
// past the source's real end, after a wrong duration) was once "Done":
// the row now says how much it converted, and the next run tries it again.
TEST_F(RunControllerTest, LessThanTheSectionIsNotDone) {
  struct Case {
    const char* input;
    const char* length;
    bool done;
    std::string text;
  } cases[] = {{" -ss 0.5", " -t 1.5", true, ""},
               {" -ss 1", " -t 10", false, "Converted 00:00:01 of 00:00:10"},
               {" -ss 1", " -t 1.9", true, ""}};  // within the second containers may round off
  for (size_t i = 0; i < std::size(cases); ++i) AddItem(list_, testsupport::Fixture("av.mp4"));
  options_.AfterConversion = conversion::AfterConversionAction::NoAction;
  controller_.SetBuilder([this, &cases](int i, conversion::BuiltTask& b) {
    b.InputName = list_[i].SourcePath;
    b.Input.Options = cases[i].input;
    b.Output.FileName = out_.file("out" + std::to_string(i) + std::to_string(list_[i].Progress) + ".mp4");
    b.Output.Options = std::string(" -vcodec mpeg4 -acodec aac") + cases[i].length;
    return true;
  });
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    controller_.StartRun();
    ASSERT_TRUE(events_.RunUntilBatchEnd(controller_));
    for (size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(list_[int(i)].Done, cases[i].done);
      EXPECT_EQ(list_[int(i)].RemainingText, cases[i].text);
      if (cases[i].done) {
        EXPECT_EQ(list_[int(i)].Progress, 100);
      } else {
        EXPECT_LT(list_[int(i)].Progress, 100);
      }
    }
    // Only the partial one is converted again.
    EXPECT_EQ(controller_.Table().size(), run == 0 ? std::size(cases) : 1u);
  }
}

// "Keep the source's date on the output": on, the output takes the source's
// modification time (the source itself is left alone); off, it keeps its own.
TEST_F(RunControllerTest, TheSourcesDateGoesOnTheOutputOnlyWhenAsked) {
  const std::string source = out_.file("old.mp4");
  fs::copy_file(testsupport::Fixture("av.mp4"), source);
  const fs::file_time_type old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  fs::last_write_time(source, old);
  for (bool keep : {true, false}) {
    list_.Clear();
    AddItem(list_, source);
    out_dir_ = out_.file(keep ? "kept" : "own");
    fs::create_directories(out_dir_);
    options_.AfterConversion = conversion::AfterConversionAction::NoAction;
    options_.KeepSourceDate = keep;
    controller_.StartRun();
    ASSERT_TRUE(events_.RunUntilBatchEnd(controller_));
    ASSERT_TRUE(list_[0].Done);
    const fs::file_time_type written = fs::last_write_time(out_dir_ + "/out0.mp4");
    if (keep)
      EXPECT_EQ(written, old);
    else
      EXPECT_GT(written, old + std::chrono::hours(24 * 300));
    EXPECT_EQ(fs::last_write_time(source), old);
  }
}

TEST_F(RunControllerTest, OneTaskAtOnceRunsThemInTurn) {
  // Index 1 stands for one task at a time, as the TasksAtOnce cases below show.
  options_.BatchCountIndex = 1;
  for (int i = 0; i < 3; ++i) AddItem(list_, testsupport::Fixture("av.mp4"));
  controller_.StartRun();
  int ended = 0;
  bool overlap = false;
  // The queue keeps the order of the callbacks. With no task ended, progress from task 1 gives 1 >
  // 0 and counts as overlap; after task 0 has ended, 1 > 1 is false. The batch end has a negative
  // task and is left out of the count.
  ASSERT_TRUE(events_.RunUntilBatchEnd(controller_, [&](const EventQueue::E& e) {
    if (e.end && e.task >= 0) ++ended;
    if (!e.end && e.task > ended) overlap = true;  // task k may only report once k tasks ended
  }));
  EXPECT_FALSE(overlap);
  EXPECT_EQ(ended, 3);
}

// Stopping after the running tasks: the running one finishes, the others
// stay checked and unconverted for the next run, and no after-conversion
// action follows.
TEST_F(RunControllerTest, StopAfterTheRunningTasksLeavesTheRestForTheNextRun) {
  options_.BatchCountIndex = 1;
  for (int i = 0; i < 3; ++i) AddItem(list_, testsupport::Fixture("av.mp4"));
  controller_.StartRun();
  EXPECT_EQ(view_.batches_started, 1);
  EXPECT_TRUE(view_.stop_after);
  bool asked = false;
  ASSERT_TRUE(events_.RunUntilBatchEnd(controller_, [&](const EventQueue::E&) {
    if (!asked) controller_.StopAfterRunning(), asked = true;
  }));
  EXPECT_FALSE(view_.stop_after);
  EXPECT_TRUE(list_[0].Done);
  for (int i : {1, 2}) {
    EXPECT_FALSE(list_[i].Done) << i;
    EXPECT_TRUE(list_[i].Checked) << i;
    EXPECT_EQ(list_[i].Progress, 0) << i;
    EXPECT_FALSE(fs::exists(out_.file("out" + std::to_string(i) + ".mp4"))) << i;
  }
  EXPECT_TRUE(view_.messages.empty()) << view_.messages.front();
  EXPECT_EQ(view_.batch_ends, (std::vector<std::pair<int, int>>{{1, 0}}));
  EXPECT_EQ(view_.batch_fraction, -1) << "the batch's progress is taken away at its end";

  controller_.StartRun();
  ASSERT_TRUE(events_.RunUntilBatchEnd(controller_));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(list_[i].Done) << i;
}

// A paused batch holds its tasks and its clocks; resumed, it finishes whole.
TEST_F(RunControllerTest, PauseFreezesTheTasksAndTheirClocks) {
  const std::string source = out_.file("long.mp4");
  ASSERT_EQ(std::system(("ffmpeg -v error -f lavfi -i testsrc2=s=320x240:r=25 -t 120 -c:v mpeg4 -q:v 5 '" +
                         source + "'")
                            .c_str()),
            0);
  AddItem(list_, source).Duration = 120'000'000;
  options_.AfterConversion = conversion::AfterConversionAction::NoAction;
  controller_.StartRun();
  int64_t elapsed = -1;
  std::string remaining;
  bool paused = false;
  ASSERT_TRUE(events_.RunUntilBatchEnd(controller_, [&](const EventQueue::E& e) {
    if (paused || e.end || list_[0].Progress < 1) return;
    controller_.OneSecondTick();
    EXPECT_GE(view_.batch_fraction, 0);
    EXPECT_LE(view_.batch_fraction, 1);
    EXPECT_EQ(view_.batch_text.rfind("Total remaining: ", 0), 0u) << view_.batch_text;
    controller_.PauseRun();
    paused = true;
    EXPECT_TRUE(view_.paused);
    EXPECT_EQ(list_[0].RemainingText, "Paused");
    elapsed = list_[0].Elapsed;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int progress = list_[0].Progress;
    for (int i = 0; i < 3; ++i) controller_.OneSecondTick();
    EXPECT_EQ(list_[0].Elapsed, elapsed) << "a paused task's clock stands still";
    EXPECT_EQ(list_[0].RemainingText, "Paused");
    EXPECT_EQ(list_[0].Progress, progress);
    EXPECT_TRUE(encoder_.Paused());
    controller_.ResumeRun();
    EXPECT_FALSE(view_.paused);
  }));
  ASSERT_TRUE(paused) << "the task ended before it could be paused";
  EXPECT_TRUE(list_[0].Done);
  EXPECT_EQ(view_.batch_ends, (std::vector<std::pair<int, int>>{{1, 0}}));
}

TEST_F(RunControllerTest, AMissingSourceIsReportedAndTheOthersStillConvert) {
  AddItem(list_, testsupport::Fixture("av.mp4"));
  AddItem(list_, out_.file("deleted.mp4"));
  AddItem(list_, testsupport::Fixture("av.mp4"));
  options_.AfterConversion = conversion::AfterConversionAction::NoAction;
  controller_.StartRun();
  // Checked before any event is delivered: the source is opened, and its failure reported, inside
  // StartRun.
  ASSERT_EQ(view_.messages.size(), 1u);
  // rfind with position 0 is a prefix test; the rest of the message varies with the path.
  EXPECT_EQ(view_.messages[0].rfind("Title open error: ", 0), 0u) << view_.messages[0];
  ASSERT_TRUE(events_.RunUntilBatchEnd(controller_));
  EXPECT_TRUE(list_[0].Done);
  EXPECT_FALSE(list_[1].Done);
  EXPECT_TRUE(list_[2].Done);
}

TEST_F(RunControllerTest, AFailingTaskLeavesNoActionWhenNothingElseFinished) {
  AddItem(list_, testsupport::Fixture("av.mp4"));
  out_dir_ = out_.file("no-such-folder");  // the output cannot be created when the task starts
  controller_.StartRun();
  ASSERT_EQ(controller_.Table().size(), 1u) << (view_.messages.empty() ? "" : view_.messages[0]);
  ASSERT_TRUE(events_.RunUntilBatchEnd(controller_));
  ASSERT_FALSE(view_.messages.empty());
  // The second line says why.
  EXPECT_EQ(view_.messages.back(),
            "Title out0.mp4\r\r can not be convert, click 'Ok' button continue.\rThe output folder does not "
            "exist.");
  EXPECT_EQ(list_[0].Progress, 0);
  EXPECT_TRUE(controller_.RunCancelled());
  EXPECT_EQ(view_.opened, 0);
}

TEST_F(RunControllerTest, CancelStopsEveryTaskWithoutAnAction) {
  for (int i = 0; i < 2; ++i) AddItem(list_, testsupport::Fixture("av.mp4"));
  // Slow the tasks down so that the cancel lands in the middle.
  extra_options_ = " -vf \"scale=1920:1080,scale=320:240,scale=1920:1080,scale=320:240\"";
  controller_.StartRun();
  bool cancelled = false;
  // The first progress event triggers the cancel, which proves that a task was already running.
  // The flag keeps later progress events from cancelling again, and the loop still waits for the
  // batch end.
  ASSERT_TRUE(events_.RunUntilBatchEnd(controller_, [&](const EventQueue::E& e) {
    if (!cancelled && !e.end) {
      cancelled = true;
      controller_.CancelRun();
    }
  }));
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(controller_.RunCancelled());
  for (int i = 0; i < 2; ++i) {
    if (list_[i].Done) continue;  // a task may have finished before the stop
    // A stopped task goes back to zero progress and its partial output is removed, so the item can
    // be converted again from the start.
    EXPECT_EQ(list_[i].Progress, 0);
    EXPECT_FALSE(fs::exists(out_.file("out" + std::to_string(i) + ".mp4")));
  }
  EXPECT_EQ(view_.opened, 0);
  EXPECT_EQ(view_.messages.front(), "Cancel conversion?");
}

// Feeds a file (MPEG-TS: read front to back) into a named pipe and keeps the pipe open until
// released, so a task reading it runs until then.
class HeldPipe {
 public:
  HeldPipe(const std::string& fifo, const std::string& file) : fifo_(fifo) {
    mkfifo(fifo.c_str(), 0600);
    writer_ = std::thread([this, fifo, file] {
      std::ifstream in(file, std::ios::binary);
      std::ofstream out(fifo, std::ios::binary);
      out << in.rdbuf();
      out.flush();
      std::unique_lock<std::mutex> l(m_);
      cv_.wait(l, [this] { return released_; });
    });
  }
  ~HeldPipe() { Release(); }
  void Release() {
    {
      std::lock_guard<std::mutex> l(m_);
      released_ = true;
    }
    cv_.notify_all();
    // A writer still waiting for its reader (the task never opened the
    // pipe) gets one that goes at once.
    const int fd = open(fifo_.c_str(), O_RDONLY | O_NONBLOCK);
    if (writer_.joinable()) writer_.join();
    if (fd >= 0) close(fd);
  }

 private:
  std::string fifo_;
  std::mutex m_;
  std::condition_variable cv_;
  bool released_ = false;
  std::thread writer_;
};

// Every way a run is abandoned while it prepares leaves the window idle:
// normal cursor, no progress window, run_button enabled. Refusing to clear
// the last batch's tasks once left the hourglass and the progress window.
TEST_F(RunControllerTest, AnAbandonedPreparationLeavesTheWindowIdle) {
  AddItem(list_, testsupport::Fixture("av.mp4"));
  const std::string ts = out_.file("tone.ts");
  testsupport::RunCommand("ffmpeg -v error -y -f lavfi -i sine=duration=2 -c:a mp2 '" + ts + "'");
  enum class Way { Subtitles, ProgressCancelled, BatchStillRunning };
  for (Way way : {Way::Subtitles, Way::ProgressCancelled, Way::BatchStillRunning}) {
    SCOPED_TRACE(int(way));
    view_ = FakeView();
    controller_.SetSubtitlePreparation([way] { return way != Way::Subtitles; });
    view_.progress_cancelled = way == Way::ProgressCancelled;
    std::unique_ptr<HeldPipe> pipe;
    if (way == Way::BatchStillRunning) {
      pipe = std::make_unique<HeldPipe>(out_.file("held.ts"), ts);
      const int task = encoder_.AddTask(out_.file("held.ts"), {});
      ASSERT_GE(task, 0) << encoder_.LastErrorText();
      ASSERT_TRUE(encoder_.SetOutput(task, {out_.file("held.mp4"), " -acodec aac", false, false}));
      ASSERT_TRUE(encoder_.StartTask(1));
    }
    controller_.StartRun();
    EXPECT_FALSE(view_.busy);
    EXPECT_FALSE(view_.progress_open);
    EXPECT_TRUE(view_.run_enabled);
    EXPECT_FALSE(view_.cancel_visible);
    EXPECT_FALSE(view_.tick);
    EXPECT_FALSE(controller_.Running());
    if (way == Way::BatchStillRunning) {
      ASSERT_EQ(view_.messages.size(), 1u);
      EXPECT_EQ(view_.messages[0].rfind("Cannot do convert, Error: ", 0), 0u) << view_.messages[0];
      pipe->Release();
      runner_.Wait();
    } else {
      EXPECT_TRUE(view_.messages.empty());
    }
  }
  // After all that the next run goes ahead.
  controller_.SetSubtitlePreparation(nullptr);
  events_.q.clear();
  controller_.StartRun();
  ASSERT_TRUE(events_.RunUntilBatchEnd(controller_));
  EXPECT_TRUE(list_[0].Done);
}

TEST(RunRules, TasksAtOnce) {
  struct Case {
    int batch, threads, cpus, tasks, want;
  } cases[] = {
      {0, 3, 4, 3, 3},                        // "Auto" is ten, cut to the task count
      {1, 3, 4, 3, 1},    {0, 30, 4, 12, 2},  // too many encoder threads: two at once
      {2, 30, 4, 12, 2},  {5, 8, 4, 12, 5},
      {11, 3, 4, 12, 10}, {-1, 3, 4, 12, 10},  // a stored index off the list counts as "Auto"
  };
  for (const Case& c : cases)
    EXPECT_EQ(conversion::TasksAtOnce(c.batch, c.threads, c.cpus, c.tasks), c.want)
        << c.batch << " " << c.threads << " " << c.cpus << " " << c.tasks;
}

// Takes the elapsed time in microseconds and the percentage done. 10 s at 50 % leaves 10 * 50 / 50
// = 10 s, while 3600 s at 1 % leaves 99 hours, which the clock format does not show. At 0 % there
// is nothing to extrapolate from.
TEST(RunRules, RemainingTextAndFinishedText) {
  EXPECT_EQ(RunController::RemainingText(5000000, 0), "Remaining time: ??:??:??");
  EXPECT_EQ(RunController::RemainingText(10000000, 50), "Remaining time: 00:00:10");
  EXPECT_EQ(RunController::RemainingText(3600000000, 1), "Remaining time: ??:??:??");  // beyond a day
  EXPECT_EQ(RunController::FinishedText(0, false), "");
  EXPECT_EQ(RunController::FinishedText(1, false), "1 task has been finished.");
  EXPECT_EQ(RunController::FinishedText(2, false), "2 tasks has been finished.");
  // The merge flag takes precedence over the count.
  EXPECT_EQ(RunController::FinishedText(2, true), "Tasks have been merged!");
}

TEST(RunRules, EmptyMergeFolderKeepsFoldersAndReadOnlyFiles) {
  testsupport::TempDir dir;
  fs::create_directory(dir.path() / "sub");
  // The stream is a temporary, closed at the end of the statement, so the file is complete on disk
  // before the folder is emptied.
  std::ofstream(dir.file("a.mp4")) << "x";
  std::ofstream(dir.file(".hidden")) << "x";
  std::ofstream(dir.file("ro.mp4")) << "x";
  // On POSIX systems a read-only file can still be deleted when its folder is writable, so it
  // survives only if EmptyMergeFolder looks at the file's own permissions.
  fs::permissions(dir.file("ro.mp4"), fs::perms::owner_read);
  RunController::EmptyMergeFolder(dir.path().string());
  EXPECT_FALSE(fs::exists(dir.file("a.mp4")));
  EXPECT_FALSE(fs::exists(dir.file(".hidden")));
  EXPECT_TRUE(fs::exists(dir.file("ro.mp4")));
  EXPECT_TRUE(fs::exists(dir.path() / "sub"));
}

// Whole runs with merged items: the parts convert with the plain items, the
// join follows the batch, then the run ends.
class MergeRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::LoadEngineLibraries(out_.path().string());
    ASSERT_TRUE(profiles::LoadCatalogue((testsupport::ProgramDir() / "format.dat").string(), catalogue_));
    context_.OutputFolder = out_.file("out");
    context_.ProgramFolder = out_.path().string();
    fs::create_directories(context_.OutputFolder);
    controller_.SetMergeFolder(out_.file("MergeVideo"));
    controller_.SetMerge(&merge_);
    controller_.SetBuilder([this](int i, conversion::BuiltTask& b) {
      if (!conversion::BuildOutputOptions(list_[i], context_, b.Output)) return false;
      conversion::InputRecord in = conversion::BuildInputOptions(list_[i], context_);
      b.InputName = in.FileName;
      b.Input = in.Options;
      return true;
    });
    merge_.SetContext([this] { return context_; });
    merge_.SetNotice([this](const std::string& t) { view_.messages.push_back(t); });
    merge_.SetMergePending(true);
  }
  std::unique_ptr<tasks::TDVDItem> Source(const std::string& file) {
    tasks::ProbeInput in;
    in.Profile = &catalogue_.Profiles[0];
    in.TaskCount = count_++;
    tasks::ProbeOutcome p = tasks::Probe(decoder_, file, in);
    EXPECT_TRUE(p.Item) << file << ": " << p.Rejection;
    if (p.Item) p.Item->Checked = true;
    return std::move(p.Item);
  }
  void AddMerged(int group, const std::vector<std::string>& files) {
    std::vector<std::unique_ptr<tasks::TDVDItem>> sources;
    for (const std::string& f : files) sources.push_back(Source(f));
    list_.Append(conversion::MakeMergedItem(group, std::move(sources), catalogue_.Profiles[0], 0, QImage()));
  }
  // The parts' batch, the join's batch when the merge timer was started.
  bool RunBoth() {
    controller_.StartRun();
    if (!events_.RunUntilBatchEnd(controller_)) return false;
    if (!view_.merge_timer) return true;
    parts_done_ = list_.count() > 1 ? list_[1].Progress : -1;
    for (const auto& e : fs::directory_iterator(out_.file("MergeVideo")))
      parts_.push_back(e.path().filename());
    view_.merge_timer = false;
    if (before_join_) before_join_();
    controller_.JoinParts();
    return encoder_.TaskCount() == 0 || events_.RunUntilBatchEnd(controller_);
  }

  testsupport::TempDir out_;
  profiles::ProfileCatalogue catalogue_;
  engine::TFFDecoder decoder_;
  int count_ = 0;
  conversion::BuildContext context_;
  tasks::TaskList list_;
  EventQueue events_;
  engine::TFFEncoder encoder_;
  conversion::BatchRunner runner_{encoder_, &events_};
  FakeView view_;
  conversion::SilentTrackWriter silent_;
  conversion::MergeRun merge_{list_, encoder_, silent_};
  RunController controller_{list_, runner_, view_};
  int parts_done_ = -1;
  std::vector<fs::path> parts_;
  std::function<void()> before_join_;
};

double Duration(const std::string& file, const char* entry = "format=duration") {
  return std::atof(testsupport::RunCommand("ffprobe -v error -show_entries " + std::string(entry) +
                                           " -of csv=p=0 '" + file + "'")
                       .c_str());
}

// Silences that reach into the join at `at` (seconds).
std::vector<testsupport::Silence> SilencesAt(const testsupport::AvMarks& m, double at) {
  std::vector<testsupport::Silence> found;
  for (const auto& s : m.silences)
    if (s.at < at + 0.1 && s.at + s.length > at - 0.1 && s.length > 0.001) found.push_back(s);
  return found;
}

// Five sources with a flash and a beep at 1.0 s: MP4 at 25 fps, MKV at 50,
// AVI at 29.97 without audio in one group; MP4 and an audio-only file in a
// second. Each part must start where the one before ends, picture and sound
// together, without the converted parts' priming or padding in between.
TEST_F(MergeRunTest, MergedFilesStayInSyncAtEveryJoin) {
  struct Src {
    const char *name, *rate, *codecs;
    bool video, audio;
  };
  const Src sources[] = {{"a.mp4", "25", "-c:v libx264 -c:a aac", true, true},
                         {"c.mkv", "50", "-c:v libx264 -c:a aac", true, true},
                         {"b.avi", "30000/1001", "-c:v mpeg4 -q:v 4", true, false},
                         {"d.mp4", "25", "-c:v libx264 -c:a aac", true, true},
                         {"e.m4a", "25", "-c:a aac", false, true}};
  std::vector<std::string> files;
  for (const Src& src : sources) {
    files.push_back(out_.file(src.name));
    ASSERT_TRUE(testsupport::MakeMarkedSource(files.back(), 2.0, src.rate, "320x240", src.codecs, src.video,
                                              src.audio));
  }
  AddMerged(0, {files[0], files[1], files[2]});
  AddMerged(1, {files[3], files[4]});
  ASSERT_TRUE(RunBoth());
  ASSERT_TRUE(list_[0].Done && list_[1].Done) << list_[0].RemainingText << " / " << list_[1].RemainingText;
  EXPECT_EQ(view_.messages.back(), "Tasks have been merged!\rDo you want to open output folder?");

  const std::string one = context_.OutputFolder + "/Merge Item 1.mp4";
  const std::string two = context_.OutputFolder + "/Merge Item 2.mp4";
  // Every part lasts 2 s at the group's rate, within a frame.
  const double total1 = Duration(one), total2 = Duration(two);
  EXPECT_NEAR(total1, 6.0, 1 / 29.97);
  EXPECT_NEAR(total2, 4.0, 1 / 25.0);
  const double part1 = total1 / 3;

  const testsupport::AvMarks m1 = testsupport::MeasureMarks(one);
  ASSERT_EQ(m1.flashes.size(), 3u);
  ASSERT_EQ(m1.beeps.size(), 2u);  // b.avi has none
  EXPECT_NEAR(m1.beeps[0], m1.flashes[0], 0.023) << "A/V offset of a.mp4";
  EXPECT_NEAR(m1.beeps[1], m1.flashes[1], 0.023) << "A/V offset of c.mkv";
  EXPECT_NEAR(m1.flashes[1], part1 + 1.0, 0.023);
  EXPECT_NEAR(m1.flashes[2], 2 * part1 + 1.0, 0.023) << "flash of b.avi against its start";
  EXPECT_TRUE(SilencesAt(m1, part1).empty()) << "silence at the join of a.mp4 and c.mkv";
  EXPECT_NEAR(m1.audio_seconds, total1, 0.023);

  const testsupport::AvMarks m2 = testsupport::MeasureMarks(two);
  ASSERT_EQ(m2.flashes.size(), 1u);  // e.m4a shows a black picture
  ASSERT_EQ(m2.beeps.size(), 2u);
  EXPECT_NEAR(m2.beeps[0], m2.flashes[0], 0.023) << "A/V offset of d.mp4";
  EXPECT_NEAR(m2.beeps[1], total2 / 2 + 1.0, 0.023) << "beep of e.m4a against its start";
  EXPECT_TRUE(SilencesAt(m2, total2 / 2).empty()) << "silence at the join of d.mp4 and e.m4a";
  EXPECT_NEAR(Duration(two, "stream=duration -select_streams v:0"), total2, 1 / 25.0);
}

int64_t VideoBytes(const std::string& file) {
  return std::atoll(
      testsupport::RunCommand("ffprobe -v error -select_streams v:0 -show_entries packet=size -of "
                              "csv=p=0 '" +
                              file + "' | awk '{s+=$1} END {print s}'")
          .c_str());
}

// Three identical H.264/AAC files with a profile that keeps their codecs,
// size and rates: each on its own would be copied, so no part is converted
// and the join copies the sources themselves, picture bit for bit. A trim
// on one of them makes every part convert again.
TEST_F(MergeRunTest, IdenticalSourcesAreJoinedWithoutConverting) {
  std::vector<std::string> files;
  for (const char* name : {"x.mp4", "y.mp4", "z.mp4"}) {
    files.push_back(out_.file(name));
    ASSERT_TRUE(testsupport::MakeMarkedSource(files.back(), 2.0, "25", "320x240", "-c:v libx264 -c:a aac",
                                              true, true));
  }
  AddMerged(0, files);
  ASSERT_TRUE(RunBoth());
  ASSERT_TRUE(list_[0].Done) << list_[0].RemainingText;
  EXPECT_FALSE(view_.merge_timer);
  EXPECT_TRUE(parts_.empty()) << "a part was converted";
  EXPECT_EQ(view_.messages.back(), "Tasks have been merged!\rDo you want to open output folder?");
  const std::string joined = context_.OutputFolder + "/Merge Item 1.mp4";
  EXPECT_EQ(VideoBytes(joined), 3 * VideoBytes(files[0]));
  EXPECT_NEAR(Duration(joined), 6.0, 1 / 25.0);
  const testsupport::AvMarks m = testsupport::MeasureMarks(joined);
  ASSERT_EQ(m.flashes.size(), 3u);
  ASSERT_EQ(m.beeps.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(m.beeps[i], m.flashes[i], 0.023) << "part " << i;
}

// What keeps sources from being joined as they are: anything that their
// own conversion would not copy, or a difference between them.
TEST_F(MergeRunTest, ACopyJoinNeedsSourcesThatWouldEachBeCopied) {
  const std::string a = out_.file("a.mp4"), small = out_.file("small.mp4");
  ASSERT_TRUE(testsupport::MakeMarkedSource(a, 2.0, "25", "320x240", "-c:v libx264 -c:a aac", true, true));
  ASSERT_TRUE(
      testsupport::MakeMarkedSource(small, 2.0, "25", "160x120", "-c:v libx264 -c:a aac", true, true));
  struct Case {
    const char* name;
    std::function<void(tasks::TDVDItem&)> change;
    std::string second = "";
  };
  const Case cases[] = {
      {"identical", [](tasks::TDVDItem&) {}},
      {"trimmed", [](tasks::TDVDItem& s) { s.TrimStart = 500000; }},
      {"louder", [](tasks::TDVDItem& s) { s.Volume = 512; }},
      {"subtitle chosen", [](tasks::TDVDItem& s) { s.SubtitleIndex = 1; }},
      {"cropped", [](tasks::TDVDItem& s) { s.Cropped = true; }},
      {"smaller output", [](tasks::TDVDItem& s) { s.OutWidth = 160, s.OutHeight = 120; }},
      {"another size", [](tasks::TDVDItem&) {}, small},
  };
  for (const Case& c : cases) {
    auto first = Source(a), second = Source(c.second.empty() ? a : c.second);
    ASSERT_TRUE(first && second);
    c.change(*second);
    const std::string ext = conversion::CopyJoinExtension({first.get(), second.get()}, context_);
    EXPECT_EQ(ext, std::string(c.name) == "identical" ? ".mp4" : "") << c.name;
  }
}

// The second group's join cannot read its parts: that item fails on its
// row with the reason, the first is joined, and the run does not claim that
// the tasks were merged.
TEST_F(MergeRunTest, AFailedJoinIsMarkedOnItsRowAndNotReportedAsMerged) {
  AddMerged(0, {testsupport::Fixture("merge_a.mp4"), testsupport::Fixture("merge_b.mp4")});
  AddMerged(1, {testsupport::Fixture("merge_c.mkv"), testsupport::Fixture("av.mp4")});
  before_join_ = [this] { std::ofstream(out_.file("MergeVideo/Merge_Temp2-1.mp4")) << "damaged"; };
  ASSERT_TRUE(RunBoth());
  EXPECT_TRUE(list_[0].Done);
  EXPECT_TRUE(fs::exists(context_.OutputFolder + "/Merge Item 1.mp4"));
  EXPECT_FALSE(list_[1].Done);
  EXPECT_EQ(list_[1].RemainingText.rfind("Merge failed: ", 0), 0u) << list_[1].RemainingText;
  EXPECT_EQ(list_[1].RemainingText.find("Merge_Temp"), std::string::npos) << list_[1].RemainingText;
  EXPECT_FALSE(fs::exists(context_.OutputFolder + "/Merge Item 2.mp4"));
  ASSERT_FALSE(view_.messages.empty());
  for (const std::string& m : view_.messages) EXPECT_EQ(m.find("merged"), std::string::npos) << m;
}

TEST_F(MergeRunTest, TwoGroupsJoinAfterThePlainItemsAndTheRunSaysSo) {
  list_.Append(Source(testsupport::Fixture("wide.mkv")));
  AddMerged(0, {testsupport::Fixture("merge_a.mp4"), testsupport::Fixture("merge_b.mp4")});
  AddMerged(1, {testsupport::Fixture("merge_c.mkv"), testsupport::Fixture("av.mp4")});
  // Occupies the first group's plain name, so its join has to move to "_(new_1)" while the second
  // group keeps its own.
  std::ofstream(context_.OutputFolder + "/Merge Item 1.mp4") << "taken";
  ASSERT_TRUE(RunBoth());
  // After the parts: the merged items wait at 90, the parts and the silent
  // track (for merge_b, part 1 of group 1) lie in MergeVideo.
  EXPECT_EQ(parts_done_, 90);
  // Directory iteration has no defined order. After sorting, the capital M puts the parts ahead of
  // the temp1-1.wav track.
  std::sort(parts_.begin(), parts_.end());
  EXPECT_EQ(parts_, (std::vector<fs::path>{"Merge_Temp1-0.mp4", "Merge_Temp1-1.mp4", "Merge_Temp2-0.mp4",
                                           "Merge_Temp2-1.mp4", "temp1-1.wav"}));
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(list_[i].Done) << i;
    EXPECT_EQ(list_[i].Progress, 100) << i;
  }
  for (const char* name : {"Merge Item 1_(new_1).mp4", "Merge Item 2.mp4"}) {
    const std::string f = context_.OutputFolder + "/" + name;
    ASSERT_TRUE(fs::exists(f)) << name;
    // ffprobe prints the bare duration. If it prints nothing, atof gives 0, which also fails the
    // comparison.
    EXPECT_NEAR(std::atof(testsupport::RunCommand(
                              "ffprobe -v error -show_entries format=duration -of csv=p=0 '" + f + "'")
                              .c_str()),
                4.0, 0.2)
        << name;
  }
  EXPECT_TRUE(fs::is_empty(out_.file("MergeVideo")));
  ASSERT_FALSE(view_.messages.empty());
  EXPECT_EQ(view_.messages.back(), "Tasks have been merged!\rDo you want to open output folder?");
  // Two rows for the two joins: the table now describes the second batch, not the five files
  // converted in the first.
  EXPECT_EQ(controller_.Table().size(), 2u);
}

// Merge parts count in the run's thread sum (which limits the tasks run at
// once) as plain tasks do: four threads asked for each part here.
TEST_F(MergeRunTest, PartsCountInTheThreadSum) {
  context_.CoreIndex = 3;
  AddMerged(0, {testsupport::Fixture("merge_a.mp4"), testsupport::Fixture("merge_c.mkv")});
  ASSERT_TRUE(RunBoth());
  EXPECT_EQ(controller_.ThreadSum(), 8);
}

TEST_F(MergeRunTest, APartThatCannotBeAddedLeavesNoJoinedFile) {
  const std::string gone = out_.file("gone.mp4");
  fs::copy_file(testsupport::Fixture("merge_b.mp4"), gone);
  AddMerged(0, {testsupport::Fixture("merge_a.mp4"), gone});
  fs::remove(gone);
  ASSERT_TRUE(RunBoth());
  ASSERT_FALSE(view_.messages.empty());
  EXPECT_EQ(view_.messages[0].rfind("Title open error: ", 0), 0u) << view_.messages[0];
  EXPECT_FALSE(list_[0].Done);
  EXPECT_EQ(list_[0].Progress, 0);
  EXPECT_EQ(list_[0].RemainingText, "Merge failed: a part was not converted");
  EXPECT_TRUE(fs::is_empty(context_.OutputFolder));
  EXPECT_TRUE(fs::is_empty(out_.file("MergeVideo")));
  EXPECT_TRUE(controller_.RunCancelled());  // nothing written: no after-conversion question
  for (const std::string& m : view_.messages) EXPECT_EQ(m.find("merged"), std::string::npos) << m;
}

TEST(MergeRules, SharedRatesReplaceEachPartsOwn) {
  conversion::SharedRates r{900, 128, 2, 44100, 29.97};
  const std::string shared = conversion::SharedOptionText(r);
  EXPECT_EQ(shared, "-b:v 900k -b:a 128k -ac 2 -ar 44100 -r 29.97 ");
  // The part's own bit rates, channels, sample rate and frame rate are dropped and the shared ones
  // put in front; volume, codec and duration stay in their order. Parts have to agree on these
  // values to be joined.
  EXPECT_EQ(conversion::WithSharedRates(
                " -b:v 524k -b:a 64k -vol 256 -ac 1 -ar 22050 -r 25 -c:v libx264 -t 2", shared),
            shared + " -vol 256 -c:v libx264 -t 2");
  // No source gave a bit rate or a frame rate (audio only, VBR): those stay
  // out; channels and sample rate take the silent track's.
  EXPECT_EQ(conversion::SharedOptionText({}), "-ac 2 -ar 44100 ");
  testsupport::TempDir dir;
  // This name is taken in the set alone and "_(new_1)" on disk alone, so reaching "_(new_2)"
  // requires checking both places for each candidate.
  std::set<std::string> taken{dir.file("Merge Item 2.avi")};
  std::ofstream(dir.file("Merge Item 2_(new_1).avi")) << "x";
  EXPECT_EQ(conversion::JoinOutputName(dir.path().string(), "1", ".avi", &taken),
            dir.file("Merge Item 1.avi"));
  EXPECT_EQ(conversion::JoinOutputName(dir.path().string(), "2", ".avi", &taken),
            dir.file("Merge Item 2_(new_2).avi"));
}

}  // namespace
