#include "tasks/task_list_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <filesystem>
#include <fstream>

#include "tasks/task_list.h"

using namespace tasks;
namespace fs = std::filesystem;

namespace {

// The process id and the test's name keep parallel runs apart. The constructor clears what an
// earlier process with the same id may have left behind.
struct Scratch {
  fs::path dir =
      fs::temp_directory_path() / ("quintara-tasklist-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  Scratch() {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Scratch() { fs::remove_all(dir); }
  std::string File(const std::string& name, const std::string& text = "media") const {
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the path is returned. Writing to an existing name replaces its content.
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  }
};

// Fills fields of many kinds with recognisable values, so that one lost or swapped in the saved
// form is noticed. A new field that must survive saving belongs here and in
// EveryChoiceOfAnItemComesBack.
std::unique_ptr<TDVDItem> EditedItem(const std::string& source) {
  auto item = std::make_unique<TDVDItem>();
  item->SourcePath = source;
  item->OutputName = "clip";
  item->OutputExt = ".mkv";
  item->Checked = true;
  item->Duration = 12'345'678;
  item->TrimStart = 1'000'000;
  // It also lies beyond the item's duration: reading has to return the number as saved, without
  // fitting it to other fields.
  item->TrimEnd = 9'000'000'000LL;  // past 32 bits
  item->Trimmed = item->Cropped = item->FlipVertical = item->PencilOn = true;
  item->KeepSubtitles = false;
  item->CropLeft = 8, item->CropBox = {1, 2, 3, 4};
  item->ToneLevel = -40, item->OldFilmLevel = 3, item->Rotation = 90;
  item->ProfileIndex = 57, item->ProfileName = "MKV Video", item->ShortName = "MKV";
  item->VideoBitrate = -1, item->FrameRate = 29.97, item->SampleRate = 48000, item->Channels = 6;
  item->Quality = 3, item->SourceBitDepth = 10;
  item->AudioTracks = {"English aac,1", "Français ac3,2"};
  item->AudioIndex = 1;
  item->Subtitles = {"None", "English,3", "Add subtitle"};
  item->SubtitleIndex = 2;
  TMySub event;
  event.StyleName = "Default";
  event.StartTime = 500'000, event.EndTime = 2'500'000;
  // The last value is the alpha; a colour saved without it would not compare equal.
  event.FontColor = QColor(0x80, 0xef, 0x10, 0x40);
  event.Alignment = 8;
  // Holds a letter outside ASCII and a two-character line break, both of which must come back
  // unchanged.
  event.Text = "Élan\r\nvital";
  item->SubtitleEvents = {event};
  item->Thumbnail = QImage(130, 99, QImage::Format_RGB888);
  item->Thumbnail.fill(QColor(10, 200, 30));
  return item;
}

// Goes through memory alone; neither the atomic write nor the review of restored items takes part.
TaskListRead RoundTrip(const TaskList& list) { return TaskListFromJson(TaskListToJson(list)); }

}  // namespace

TEST(TaskListFile, EveryChoiceOfAnItemComesBack) {
  Scratch s;
  TaskList list;
  list.Append(EditedItem(s.File("clip.mp4")));
  auto merge = std::make_unique<TDVDItem>();
  merge->Merged = true;
  merge->MergeGroup = 2;
  merge->SourcePath = "Merge Item 2";
  // The parts are complete items of their own, owned by the merged one, so saving has to descend
  // into them and keep their order.
  merge->MergeSources.push_back(EditedItem(s.File("a.mp4")));
  merge->MergeSources.push_back(EditedItem(s.File("b.avi")));
  list.Append(std::move(merge));
  auto downloading = std::make_unique<TDVDItem>();
  downloading->Downloading = true;
  list.Append(std::move(downloading));

  const TaskListRead r = RoundTrip(list);
  ASSERT_FALSE(r.Damaged) << r.Error;
  ASSERT_EQ(r.Items.size(), 2u) << "a running download cannot be taken up again";
  const TDVDItem& a = *r.Items[0];
  const TDVDItem& want = list[0];
  EXPECT_EQ(a.SourcePath, want.SourcePath);
  EXPECT_EQ(a.TrimEnd, 9'000'000'000LL);
  EXPECT_EQ(a.TrimStart, want.TrimStart);
  EXPECT_EQ(a.Duration, want.Duration);
  EXPECT_TRUE(a.Trimmed && a.Cropped && a.FlipVertical && a.PencilOn && a.Checked);
  EXPECT_FALSE(a.KeepSubtitles);
  EXPECT_EQ(a.CropLeft, 8);
  EXPECT_EQ(a.CropBox.Bottom, 4);
  EXPECT_EQ(a.ToneLevel, -40);
  EXPECT_EQ(a.Rotation, 90);
  EXPECT_EQ(a.ProfileIndex, 57);
  EXPECT_EQ(a.ProfileName, "MKV Video");
  EXPECT_EQ(a.VideoBitrate, -1);
  EXPECT_EQ(a.Quality, 3);
  EXPECT_EQ(a.SourceBitDepth, 10);
  EXPECT_DOUBLE_EQ(a.FrameRate, 29.97);
  EXPECT_EQ(a.AudioTracks, want.AudioTracks);
  EXPECT_EQ(a.AudioIndex, 1);
  EXPECT_EQ(a.Subtitles, want.Subtitles);
  EXPECT_EQ(a.SubtitleIndex, 2);
  ASSERT_EQ(a.SubtitleEvents.size(), 1u);
  EXPECT_EQ(a.SubtitleEvents[0].Text, "Élan\r\nvital");
  EXPECT_EQ(a.SubtitleEvents[0].EndTime, 2'500'000);
  EXPECT_EQ(a.SubtitleEvents[0].FontColor, want.SubtitleEvents[0].FontColor);
  EXPECT_EQ(a.SubtitleEvents[0].Alignment, 8);
  EXPECT_EQ(a.Thumbnail.size(), QSize(130, 99));
  // An exact colour match requires the picture to be stored without loss.
  EXPECT_EQ(a.Thumbnail.pixelColor(5, 5), QColor(10, 200, 30));
  EXPECT_TRUE(a.StatusText.empty()) << "an unchanged source is not marked";

  const TDVDItem& m = *r.Items[1];
  EXPECT_TRUE(m.Merged);
  EXPECT_EQ(m.MergeGroup, 2);
  ASSERT_EQ(m.MergeSources.size(), 2u);
  EXPECT_EQ(m.MergeSources[1]->SourcePath, list[1].MergeSources[1]->SourcePath);
  EXPECT_TRUE(m.StatusText.empty());
}

TEST(TaskListFile, DamagedOrForeignFilesAreRefusedWithAReason) {
  // Each text breaks the format in its own way. Version "1" as text is refused although the number
  // 1 is accepted.
  const struct {
    const char* what;
    QByteArray text;
  } cases[] = {
      {"empty", ""},
      {"cut short", R"({"version":1,"items":[{"SourcePath":"a)"},
      {"not an object", "[1,2,3]"},
      {"no version", R"({"items":[]})"},
      {"no items", R"({"version":1})"},
      {"a newer version", R"({"version":99,"items":[]})"},
      {"a version of text", R"({"version":"1","items":[]})"},
  };
  for (const auto& c : cases) {
    const TaskListRead r = TaskListFromJson(c.text);
    EXPECT_TRUE(r.Damaged) << c.what;
    EXPECT_FALSE(r.Error.empty()) << c.what;
    EXPECT_TRUE(r.Items.empty()) << c.what;
  }
  // Fields of the wrong kind read as their defaults, never as garbage.
  const TaskListRead odd =
      TaskListFromJson(R"({"version":1,"items":[7,{"Duration":[1],"AudioTracks":"x"}]})");
  ASSERT_FALSE(odd.Damaged);
  // The bare 7 is no object and is left out, while the item with odd fields is kept. Its text
  // value for AudioTracks does not become a list of one.
  ASSERT_EQ(odd.Items.size(), 1u);
  EXPECT_EQ(odd.Items[0]->Duration, 1);
  EXPECT_TRUE(odd.Items[0]->AudioTracks.empty());
}

TEST(TaskListFile, RestoredRowsAreTrueToTheDisk) {
  Scratch s;
  const std::string out = (s.dir / "out").string();
  fs::create_directories(out);
  TaskList list;
  // Returns the item as it sits in the list, so a caller can set further fields before saving.
  // Checked starts as the opposite of Done, which makes a change by the review visible.
  auto add = [&](const std::string& source, bool done, int progress) -> TDVDItem& {
    auto item = EditedItem(source);
    // The output name follows the source's stem; with the extension ".mkv" the row for
    // finished.mp4 matches the finished.mkv written below, and finished_output_gone has no such
    // file.
    item->OutputName = fs::path(source).stem().string();
    item->Done = done;
    item->Checked = !done;
    item->Progress = progress;
    return list.Append(std::move(item));
  };
  add(s.File("gone.mp4"), false, 0);
  add(s.File("edited.mp4"), false, 0);
  add(s.File("finished.mp4"), true, 100);
  add(s.File("finished_output_gone.mp4"), true, 100);
  add(s.File("running.mp4"), false, 57).ProgressPosition = 42;
  std::ofstream(fs::path(out) / "finished.mkv") << "done";
  // Saved before the files are touched, so the JSON describes the old state of the disk.
  const QByteArray saved = TaskListToJson(list);

  fs::remove(s.dir / "gone.mp4");
  // The new text also has another length, 12 bytes instead of 5, so the change does not depend on
  // the time stamp alone.
  s.File("edited.mp4", "longer media");
  TaskListRead r = TaskListFromJson(saved);
  ASSERT_FALSE(r.Damaged);
  ReviewRestoredItems(r.Items, out);
  ASSERT_EQ(r.Items.size(), 5u) << "changed sources are marked, not dropped";
  // Items keep the order in which they were added: 0 lost its source and 1 had it rewritten. Both
  // are unchecked as well as marked.
  for (int i : {0, 1}) {
    EXPECT_EQ(r.Items[i]->StatusText, kSourceChangedText) << i;
    EXPECT_FALSE(r.Items[i]->Checked) << i;
  }
  EXPECT_TRUE(r.Items[2]->Done);
  EXPECT_EQ(r.Items[2]->Progress, 100);
  EXPECT_FALSE(r.Items[3]->Done) << "a finished row whose output is gone runs again";
  EXPECT_TRUE(r.Items[3]->Checked);
  EXPECT_EQ(r.Items[3]->Progress, 0);
  EXPECT_EQ(r.Items[4]->Progress, 0) << "the running row starts from its beginning";
  EXPECT_EQ(r.Items[4]->ProgressPosition, 0);
  EXPECT_TRUE(r.Items[4]->Checked);

  // The mark is not saved: it is decided again from the disk at each restore.
  TaskList again;
  // Moves the marked item out and leaves an empty pointer in r.Items, which is not used after
  // this.
  again.Append(std::move(r.Items[1]));
  s.File("edited.mp4", "longer media");
  const TaskListRead second = TaskListFromJson(TaskListToJson(again));
  EXPECT_TRUE(second.Items[0]->StatusText.empty());
}

TEST(TaskListFile, AtomicWriteReplacesWholeAndFailsClearly) {
  Scratch s;
  const std::string path = (s.dir / "TaskList.json").string();
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(path, "first", &error)) << error;
  // The target exists by now, so this write must replace it rather than append or refuse.
  ASSERT_TRUE(WriteFileAtomically(path, "second", &error)) << error;
  QFile f(QString::fromStdString(path));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "second");
  size_t files = 0;
  // Adds 1 for each regular file; a leftover temporary beside the target would make it 2.
  for (const auto& e : fs::directory_iterator(s.dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 1u) << "no temporary file is left";

  // The parent directory does not exist and is not created. The message must contain the
  // directory's name, so that the user can tell which path failed.
  EXPECT_FALSE(WriteFileAtomically((s.dir / "missing" / "TaskList.json").string(), "x", &error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
}
