/*
 * Checks that a subtitle stream chosen in a Matroska source is extracted to an ASS file under the
 * program folder's Subtitle directory and then loaded into the item. Clips are made with ffmpeg,
 * and a view that counts its wait dialogs tells whether an extraction ran or an existing file was
 * reused. The tests cover reuse, sources that share a name, edited sources, failures, and choices
 * that need no extraction.
 */
#include "conversion/subtitle_preparation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/engine_libraries.h"
#include "support/fixtures.h"

namespace {

// Stands in for the window. RunWaitDialog blocks until the encoder is done, so PrepareSubtitle
// goes on only after the extraction has ended. The encoder pointer must be set before the view is
// passed on, as it is used without a check.
struct CountingView : conversion::SubtitleWaitView {
  engine::TFFEncoder* encoder = nullptr;
  int waits = 0;
  std::vector<std::string> messages;
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void RunWaitDialog() override {
    ++waits;
    encoder->Wait();
  }
};

// Overrides none of the events. The tests declare it ahead of the encoder that gets its address,
// so it is destroyed after it.
struct Quiet : engine::IEncoderEvents {};

// A Matroska clip whose stream 1 holds two cues ("First", "Second", or
// `first` for the first) in `codec`, named `name` (default: codec.mkv).
std::string MakeMkv(const testsupport::TempDir& dir, const std::string& codec,
                    const std::string& first = "First", const std::string& name = "") {
  const std::string srt = dir.file("cues.srt"), mkv = dir.file(name.empty() ? codec + ".mkv" : name);
  std::ofstream(srt) << "1\n00:00:00,500 --> 00:00:01,000\n"
                     << first << "\n\n2\n00:00:01,250 --> 00:00:01,750\nSecond\n";
  int status = 0;
  // The order of the maps makes the video stream 0 and the subtitles stream 1, which the entry
  // "eng,1" relies on. The -y lets a test write a clip again over the same path. A failed run
  // gives an empty path, which the callers assert on.
  testsupport::RunCommand("ffmpeg -v error -f lavfi -i color=black:s=160x120:r=10:d=2 -i '" + srt +
                              "' -map 0:v -map 1:s -c:v mpeg4 -c:s " + codec + " -y '" + mkv + "'",
                          &status);
  return status == 0 ? mkv : std::string();
}

// The number after the comma in entry is the stream to extract. Index 1 selects that entry,
// between "None" and "Add subtitle".
tasks::TDVDItem MkvItem(const std::string& path, const std::string& entry) {
  tasks::TDVDItem item;
  item.SourcePath = path;
  item.SourceExt = "MKV";
  item.Subtitles = {"None", entry, "Add subtitle"};
  item.SubtitleIndex = 1;
  return item;
}

TEST(PrepareSubtitle, ExtractsTextStreamsOnceAndReusesTheFile) {
  testsupport::TempDir dir, program;
  engine::LoadEngineLibraries(dir.path().string());
  const std::string folder = program.path().string() + "/";
  Quiet quiet;
  engine::TFFEncoder encoder(&quiet);
  for (const char* codec : {"srt", "webvtt", "ass"}) {
    SCOPED_TRACE(codec);
    const std::string mkv = MakeMkv(dir, codec);
    ASSERT_FALSE(mkv.empty());
    tasks::TDVDItem item = MkvItem(mkv, "eng,1");
    CountingView view;
    view.encoder = &encoder;
    ASSERT_TRUE(conversion::PrepareSubtitle(item, encoder, folder, view)) << encoder.LastErrorText();
    const std::string ass = conversion::ExtractedSubtitlePath(folder, item);
    // rfind with position 0 tests for a prefix: the name begins with the source's file name, and
    // the next check wants it to end with the stream number and .ass.
    EXPECT_EQ(ass.rfind(folder + "Subtitle/" + codec + ".mkv.", 0), 0u) << ass;
    EXPECT_EQ(ass.substr(ass.size() - 6), ".1.ass") << ass;
    ASSERT_TRUE(std::filesystem::exists(ass));
    ASSERT_EQ(item.SubtitleEvents.size(), 2u);
    EXPECT_EQ(item.SubtitleEvents[0].StartTime, 500000);
    EXPECT_EQ(item.SubtitleEvents[0].EndTime, 1000000);
    EXPECT_EQ(item.SubtitleEvents[0].Text, "First");
    EXPECT_EQ(item.SubtitleEvents[1].StartTime, 1250000);
    EXPECT_EQ(item.SubtitleEvents[1].Text, "Second");
    // Kept to show below that the second call leaves the file untouched; the wait count staying at
    // 1 shows the same from the view's side.
    const auto written = std::filesystem::last_write_time(ass);
    // The same choice again: the file is read, nothing is extracted.
    item.SubtitleEvents.clear();
    // A value past the two events, so the reset to 0 is visible after the reload.
    item.SubtitleCursor = 5;
    ASSERT_TRUE(conversion::PrepareSubtitle(item, encoder, folder, view));
    EXPECT_EQ(view.waits, 1);
    EXPECT_EQ(item.SubtitleEvents.size(), 2u);
    EXPECT_EQ(item.SubtitleCursor, 0);
    EXPECT_EQ(std::filesystem::last_write_time(ass), written);
    EXPECT_TRUE(view.messages.empty());
  }
}

// The extraction is the source's: a clip of the same name in another
// folder, or the same clip edited, once got the first one's subtitles
// burnt in. Each gets its own, and an edited source's old one goes.
TEST(PrepareSubtitle, EachSourceGetsItsOwnExtraction) {
  testsupport::TempDir one, two, program;
  engine::LoadEngineLibraries(one.path().string());
  const std::string folder = program.path().string() + "/";
  Quiet quiet;
  engine::TFFEncoder encoder(&quiet);
  // Uses a new item and view for each call, so only the files on disk can carry anything from one
  // call to the next. Without events it returns an empty text, and the comparison fails instead of
  // reading past the list.
  auto first_cue = [&](const std::string& mkv) {
    tasks::TDVDItem item = MkvItem(mkv, "eng,1");
    CountingView view;
    view.encoder = &encoder;
    EXPECT_TRUE(conversion::PrepareSubtitle(item, encoder, folder, view)) << encoder.LastErrorText();
    return item.SubtitleEvents.empty() ? std::string() : item.SubtitleEvents[0].Text;
  };
  const std::string a = MakeMkv(one, "srt", "From one", "clip.mkv");
  const std::string b = MakeMkv(two, "srt", "From two", "clip.mkv");
  ASSERT_FALSE(a.empty() || b.empty());
  EXPECT_EQ(first_cue(a), "From one");
  EXPECT_EQ(first_cue(b), "From two");
  // Asked again after the other clip of the same name, the first must still find its own
  // extraction.
  EXPECT_EQ(first_cue(a), "From one");
  // The same file made again with other cues, as an editor saves it.
  std::filesystem::last_write_time(a, std::filesystem::last_write_time(a) - std::chrono::hours(1));
  // Path and name stay the same, so the edit shows only in the file itself.
  ASSERT_FALSE(MakeMkv(one, "srt", "Edited", "clip.mkv").empty());
  EXPECT_EQ(first_cue(a), "Edited");
  EXPECT_EQ(first_cue(b), "From two");
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder + "Subtitle"))
    files += entry.is_regular_file();
  // One file for the edited clip and one for the clip in the other folder, out of three
  // extractions made.
  EXPECT_EQ(files, 2) << "the edited source's old extraction stays";
}

TEST(PrepareSubtitle, FailuresSayLoadFailedAndOtherChoicesPass) {
  testsupport::TempDir dir, program;
  engine::LoadEngineLibraries(dir.path().string());
  const std::string folder = program.path().string() + "/";
  const std::string mkv = MakeMkv(dir, "srt");
  ASSERT_FALSE(mkv.empty());
  Quiet quiet;
  engine::TFFEncoder encoder(&quiet);
  // The first two entries name a stream that is absent or is not a subtitle, the third has no
  // comma and number to read, and the last has a valid entry but no source file.
  struct {
    const char* name;
    std::string path, entry;
  } failing[] = {{"no such stream", mkv, "eng,7"},
                 {"the video stream", mkv, "eng,0"},
                 {"no stream number", mkv, "Subtitle 1"},
                 {"missing source", dir.file("gone.mkv"), "eng,1"}};
  for (const auto& c : failing) {
    SCOPED_TRACE(c.name);
    tasks::TDVDItem item = MkvItem(c.path, c.entry);
    CountingView view;
    view.encoder = &encoder;
    EXPECT_FALSE(conversion::PrepareSubtitle(item, encoder, folder, view));
    EXPECT_EQ(view.messages, std::vector<std::string>{"Subtitle is load failed."});
    // An existing file is reused, so one left behind by a failure would be read as a finished
    // extraction the next time.
    EXPECT_FALSE(std::filesystem::exists(conversion::ExtractedSubtitlePath(folder, item)));
  }
  // None, the added file and non-Matroska sources need nothing.
  for (auto [ext, index] : {std::pair{"MKV", 0}, {"MKV", 2}, {"MP4", 1}}) {
    // The entry itself could be extracted, so a needless extraction would succeed and show up only
    // in the wait count.
    tasks::TDVDItem item = MkvItem(mkv, "eng,1");
    item.SourceExt = ext;
    item.SubtitleIndex = index;
    CountingView view;
    view.encoder = &encoder;
    EXPECT_TRUE(conversion::PrepareSubtitle(item, encoder, folder, view));
    EXPECT_EQ(view.waits, 0);
  }
}

}  // namespace
