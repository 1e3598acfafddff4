/*
 * Drives the task list's operations without real windows: adding files, expanding dropped folders,
 * removing and clearing items, filling the output settings and choosing an output path.
 * RecordingView stands in for the windows and notes what it is asked, while CountingDownload
 * counts requests to stop. The tests then compare the list's own state, such as its size and
 * CurrentTask, with what the view recorded. Adding needs real media fixtures because the decoder
 * opens them; the removal tests use bare items with made-up paths.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/fixtures.h"
#include "tasks/add_sources.h"
#include "tasks/output_path.h"
#include "tasks/output_settings_fill.h"
#include "tasks/task_removal.h"

using namespace tasks;
using testsupport::Fixture;

namespace {

// Records what the core asks of the windows.
struct RecordingView : TaskListHost {
  int waits = 0, ends = 0, events = 0, loads = 0;
  // The starting values are those of an empty list: logo shown, commands off.
  bool logo = true, commands = false, settings_off = false, merge_cleared = false;
  std::string duration, forgotten_source;
  int forgotten_group = -1;
  bool throw_everywhere = false;
  // Called ahead of the assignment in the methods below, so a failing window records nothing. The
  // waiting, event, duration and settings-loading calls do not go through it and still work when
  // throw_everywhere is set.
  void Maybe() {
    if (throw_everywhere) throw std::runtime_error("window gone");
  }
  void BeginWait() override { ++waits; }
  void EndWait() override { ++ends; }
  void ProcessEvents() override { ++events; }
  void ShowLogo(bool s) override { Maybe(), logo = s; }
  void SetListCommandsEnabled(bool e) override { Maybe(), commands = e; }
  void SetPreviewDuration(const std::string& t) override { duration = t; }
  void LoadOutputSettings(TDVDItem&) override { ++loads; }
  void ForgetMergeGroup(int g) override { Maybe(), forgotten_group = g; }
  void ForgetMergeSource(const std::string& p) override { Maybe(), forgotten_source = p; }
  void ClearMergeModels() override { Maybe(), merge_cleared = true; }
  void DisableOutputSettings() override { Maybe(), settings_off = true; }
  void RepaintList() override {}
  void ClosePlayerFile() override {}
  void HideItemListBox() override {}
};

// Stands for a download thread; being told to stop changes nothing but the count.
struct CountingDownload : DownloadControl {
  int terminated = 0;
  void Terminate() override { ++terminated; }
};

// The profile is static because the input refers to it by address, and it must outlive each
// returned copy.
ProbeInput Input() {
  static profiles::TFormat profile = [] {
    profiles::TFormat f;
    f.Ext = ".mp4";
    return f;
  }();
  ProbeInput in;
  in.Profile = &profile;
  return in;
}

std::unique_ptr<TDVDItem> Item(const std::string& path) {
  auto i = std::make_unique<TDVDItem>();
  i->SourcePath = path;
  return i;
}

}  // namespace

// Of the six files two are taken: av.mp4 and audio.mp3. The picture and random.avi are rejected,
// the second av.mp4 repeats a file of the same batch, and /x/b.avi is already in the list.
TEST(AddSources, SkipsDuplicatesAndRejectsAndNumbersFromTheListSize) {
  TaskList list;
  for (const char* p : {"/x/a.avi", "/x/b.avi", "/x/c.avi"}) list.Append(Item(p));
  engine::TFFDecoder decoder;
  RecordingView view;
  std::vector<std::string> files = {Fixture("av.mp4"),     Fixture("still.png"), Fixture("av.mp4"),
                                    Fixture("random.avi"), Fixture("audio.mp3"), "/x/b.avi"};
  EXPECT_EQ(AddSources(list, decoder, files, Input(), view), 2);
  ASSERT_EQ(list.count(), 5);
  // The number is the list size once the item is in: three items were there, so this one is the
  // fourth. The dot of the file name becomes an underscore.
  EXPECT_EQ(list[3].OutputName, "av_mp4_Output_4");
  EXPECT_EQ(list[4].OutputName, "audio_mp3_Output_5");
  // The window's rows show their pictures.
  EXPECT_EQ(list[3].Thumbnail.size(), QSize(130, 99));
  EXPECT_EQ(list[4].Thumbnail.size(), QSize(130, 99));
  // The last file added becomes the current one.
  EXPECT_EQ(list.CurrentTask, 4);
  EXPECT_TRUE(list[0].Checked);
  EXPECT_EQ(view.waits, 1);
  EXPECT_EQ(view.ends, 1);
  // Events are processed once for each file offered, rejected ones included, so the window stays
  // responsive during a long batch.
  EXPECT_EQ(view.events, int(files.size()));
  EXPECT_FALSE(view.logo);
  EXPECT_TRUE(view.commands);
  // The settings are loaded once for the batch, not for each item.
  EXPECT_EQ(view.loads, 1);
  EXPECT_EQ(view.duration, "00:00:02");

  // Removing does not renumber; the next file counts from the new size.
  list.CurrentTask = 0;
  RemoveTaskItem(list, view);
  EXPECT_EQ(AddSources(list, decoder, {Fixture("wide.mkv")}, Input(), view), 1);
  EXPECT_EQ(list[3].OutputName, "audio_mp3_Output_5");
  // Five items less one leaves four, so the new file is again the fifth. The number 5 now occurs
  // twice, and the names differ just by their file part.
  EXPECT_EQ(list[4].OutputName, "wide_mkv_Output_5");
}

TEST(AddSources, NothingAcceptedLeavesAnEmptyListAlone) {
  TaskList list;
  engine::TFFDecoder decoder;
  RecordingView view;
  EXPECT_EQ(AddSources(list, decoder, {Fixture("empty.mp4"), Fixture("truncated.mp4")}, Input(), view), 0);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.CurrentTask, -1);
  // The wait must end even when nothing was added, or the window would stay in its waiting state.
  EXPECT_EQ(view.ends, 1);
  EXPECT_TRUE(view.logo);
  EXPECT_EQ(view.loads, 0);
}

// A dropped folder gives its media files from every sub-folder in name
// order; dropped files come as they are, missing ones not at all.
TEST(DroppedSources, FoldersGiveTheirMediaFilesInNameOrder) {
  testsupport::TempDir dir;
  namespace fs = std::filesystem;
  // The extensions mix upper and lower case, and the text and picture files inside the folder must
  // be left out.
  for (const char* f : {"drop/b.mp4", "drop/A.MKV", "drop/notes.txt", "drop/sub/z/c.mp3", "drop/sub/a.Avi",
                        "drop/sub/cover.jpg", "drop/Clip.m1v", "loose.txt"}) {
    fs::create_directories(fs::path(dir.file(f)).parent_path());
    // The content is not media, so the choice inside a folder must rest on the file name.
    std::ofstream(dir.file(f)) << "x";
  }
  fs::create_directories(dir.file("drop/empty"));
  std::vector<std::string> got =
      DroppedSources({dir.file("loose.txt"), dir.file("drop"), dir.file("gone.mp4"), dir.file("drop/b.mp4")});
  // Letter case is ignored in the order: "b.mp4" comes before "Clip.m1v", which byte order would
  // reverse. b.mp4 stands twice, once from its folder and once dropped by itself, since duplicates
  // are not dropped at this stage.
  std::vector<std::string> want;
  for (const char* f : {"loose.txt", "drop/A.MKV", "drop/b.mp4", "drop/Clip.m1v", "drop/sub/a.Avi",
                        "drop/sub/z/c.mp3", "drop/b.mp4"})
    want.push_back(dir.file(f));
  EXPECT_EQ(got, want);
  EXPECT_TRUE(DroppedSources({dir.file("drop/empty")}).empty());
}

TEST(RemoveTaskItem, MovesCurrentAndAsksDownloadsToStop) {
  TaskList list;
  // Kept here as well, so that the count can be read after the item is gone.
  auto download = std::make_shared<CountingDownload>();
  auto a = Item("/a");
  a->Downloading = true;
  a->DownloadThread = download;
  list.Append(std::move(a));
  auto m = Item("/m");
  m->Merged = true;
  m->MergeGroup = 4;
  m->MergeSources.push_back(Item("/m1"));
  m->SubtitleEvents.resize(3);
  list.Append(std::move(m));
  RecordingView view;

  list.CurrentTask = 1;
  RemoveTaskItem(list, view);
  // A merged item is forgotten by its group number, a plain one by its source path, as the second
  // removal shows.
  EXPECT_EQ(view.forgotten_group, 4);
  EXPECT_EQ(list.count(), 1);
  EXPECT_EQ(list.CurrentTask, 0);  // moved to the new last item
  EXPECT_TRUE(view.logo);          // untouched so far (never hidden in this test)

  // Hidden by hand, so that the check below proves that removing the last item shows the logo
  // again.
  view.logo = false;
  RemoveTaskItem(list, view);
  EXPECT_EQ(download->terminated, 1);
  EXPECT_EQ(view.forgotten_source, "/a");
  EXPECT_EQ(list.CurrentTask, -1);
  EXPECT_TRUE(view.logo);

  RemoveTaskItem(list, view);  // nothing current: nothing happens
  EXPECT_TRUE(list.empty());
}

// The first call runs with windows that throw: no exception may escape, the list must still end up
// empty and the running download must still be told to stop. The second call checks the requests
// that working windows receive.
TEST(ClearTaskList, EmptiesEvenWhenTheWindowsFail) {
  TaskList list;
  auto download = std::make_shared<CountingDownload>();
  auto a = Item("/a");
  a->Downloading = true;
  a->DownloadThread = download;
  list.Append(std::move(a));
  auto finished = std::make_shared<CountingDownload>();
  auto b = Item("/b");
  b->Downloading = true;
  b->DownloadThread = finished;
  list.Append(std::move(b));
  finished.reset();  // a thread that already ended
  list.CurrentTask = 1;

  RecordingView view;
  view.throw_everywhere = true;
  ClearTaskList(list, view);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.CurrentTask, -1);
  EXPECT_EQ(download->terminated, 1);

  view.throw_everywhere = false;
  list.Append(Item("/c"));
  ClearTaskList(list, view);
  // The merge and settings flags can come from the second call alone, because Maybe throws before
  // either is set in the first.
  EXPECT_TRUE(view.logo && view.merge_cleared && view.settings_off);
  EXPECT_FALSE(view.commands);
}

TEST(FillOutputSettings, SelectsTheItemsValues) {
  profiles::TFormat f;
  // The space after the first comma is deliberate: the second item must come out as "640*360"
  // without it.
  f.SizeList = "320*240, 640*360,1280*720";
  f.VideoBitrateList = "768 kbps,1500 kbps";
  f.FrameRateList = "25 fps,29.97 fps";
  f.AudioBitrateList = "96 kbps,128 kbps";
  f.SampleRateList = "44100 Hz,48000 Hz";
  f.ChannelList = "1 Channel Mono,2 Channels Stereo";
  f.Norm = 2;
  TDVDItem item;
  item.OutWidth = 640;
  item.OutHeight = 360;
  // Bits per second are matched against a text in kbps: 1500000 / 1000 gives "1500 kbps", the
  // second choice.
  item.VideoBitrate = 1500000;
  item.FrameRate = 29.97;
  item.AudioBitrate = 128000;
  item.SampleRate = 48000;
  item.Channels = 2;
  OutputSettingsFill fill = FillOutputSettings(f, item);
  EXPECT_EQ(fill.Video_size1.Selected, 1);
  EXPECT_EQ(fill.Video_size1.Items[1], "640*360");
  EXPECT_EQ(fill.video_quality1.Selected, 1);
  EXPECT_EQ(fill.Video_FrameRate.Selected, 1);
  EXPECT_EQ(fill.audio_quality1.Selected, 1);
  EXPECT_EQ(fill.Audio_SampleRate.Selected, 1);
  EXPECT_EQ(fill.Channels.Selected, 1);
  EXPECT_EQ(fill.Norm.Selected, 2);
  // Empty encoder lists and names get their stand-ins.
  EXPECT_EQ(f.VideoEnclist, "-1");
  // Filling writes these values back into the profile and the item that were passed in, so the
  // caller's objects change too.
  EXPECT_EQ(f.AudioEnclist, "Default");
  EXPECT_EQ(item.VideoEncoder, "-1");
  EXPECT_EQ(item.AudioEncoder, "-1");
  EXPECT_EQ(fill.Video_Encoder.Selected, 0);
  EXPECT_EQ(fill.Audio_Encoder.Items, std::vector<std::string>{"Default"});
  EXPECT_EQ(fill.Audio_Encoder.Selected, 0);  // "-1" is not listed
  EXPECT_EQ(fill.Subtitle_item.Items, (std::vector<std::string>{"Keep original", "Disable"}));

  item.Channels = 6;
  item.OutWidth = 1;
  f.SizeList = "";
  fill = FillOutputSettings(f, item);
  // A channel count that is not offered falls back to the first choice, while an empty size list
  // leaves nothing selected (-1).
  EXPECT_EQ(fill.Channels.Selected, 0);  // "6 Channels" not offered
  EXPECT_EQ(fill.Video_size1.Selected, -1);
  EXPECT_EQ(ChannelText(6), "6 Channels");
  EXPECT_EQ(ChannelText(4), "4");
}

TEST(UniqueOutputPath, NumbersNamesThatExist) {
  testsupport::TempDir dir;
  const std::string folder = dir.path().string();
  EXPECT_EQ(UniqueOutputPath(folder, "a_Output_1", ".mp4"), folder + "/a_Output_1.mp4");
  std::ofstream(folder + "/a_Output_1.mp4") << "x";
  std::ofstream(folder + "/a_Output_1_(new_1).mp4") << "x";
  // Both the plain name and "_(new_1)" are taken, so the count goes on to 2. A slash at the end of
  // the folder is not doubled.
  EXPECT_EQ(UniqueOutputPath(folder + "/", "a_Output_1", ".mp4"), folder + "/a_Output_1_(new_2).mp4");
}
