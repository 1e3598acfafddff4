/*
 * Checks the texts and lit states that a task list row derives from one TDVDItem. Item() supplies
 * an unedited video item, and most cases change some of its fields before calling the row
 * functions. Several cases keep changing the same item between expectations, so a later
 * expectation also rests on the earlier changes. Download rows start from a bare item, and the bar
 * functions turn a percentage into a width.
 */
#include "tasks/list_row_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

using namespace tasks;

namespace {
// Source and output sizes differ (320x240 against 640x480), so a row that mixes them up is
// noticed. Times are in microseconds: 100'000'000 is the 00:01:40 of the text, and TrimEnd at the
// full duration means nothing is cut off.
TDVDItem Item() {
  TDVDItem it;
  it.OutputName = "clip_avi_Output_1";
  it.OutputExt = ".mp4";
  it.SourceExt = "AVI";
  it.DurationText = "00:01:40";
  it.Duration = 100'000'000;
  it.TrimEnd = it.Duration;
  it.SourceSizeText = "12 MB";
  it.OutputSizeText = "9 MB";
  it.FrameWidth = it.SourceWidth = 320;
  it.FrameHeight = it.SourceHeight = 240;
  it.OutWidth = 640;
  it.OutHeight = 480;
  it.AudioTracks = {"English aac, 44100 Hz, stereo,1", "French aac,2"};
  it.Subtitles = {"None", "Default,3", "Add subtitle"};
  return it;
}
}  // namespace

TEST(ListRowText, PlainItem) {
  TDVDItem it = Item();
  // Index 1 must pick the second track. The subtitle index keeps its default and gives the first
  // entry.
  it.AudioIndex = 1;
  RowTexts t = RowTextsOf(it);
  EXPECT_EQ(t.Title, "clip_avi_Output_1.mp4");
  EXPECT_EQ(t.SourceFormat, "Format: AVI");
  EXPECT_EQ(t.SourceDuration, "Duration: 00:01:40");
  EXPECT_EQ(t.SourceSize, "Size: 12 MB");
  EXPECT_EQ(t.SourceResolution, "Resolution: 320x240");
  EXPECT_EQ(t.OutputFormat, "Format: MP4");
  EXPECT_EQ(t.OutputDuration, "Duration: 00:01:40");
  EXPECT_EQ(t.OutputSize, "Size: 9 MB");
  // An output size set on the item is expected without a space after the colon, while one taken
  // over from the source has the space. The comparison is exact, so both spellings count.
  EXPECT_EQ(t.OutputResolution, "Resolution:640x480");
  EXPECT_EQ(t.Audio, "French aac,2");
  EXPECT_EQ(t.Subtitle, "None");
  EXPECT_EQ(t.ProgressText, "");
}

TEST(ListRowText, SizesFormatsAndLists) {
  TDVDItem it = Item();
  // An output size of -1 means "as the source", so the line falls back to 320x240. Once the source
  // size is -1 too, nothing is left to show and the fallback word appears.
  it.OutWidth = it.OutHeight = -1;
  EXPECT_EQ(RowTextsOf(it).OutputResolution, "Resolution: 320x240");
  it.SourceWidth = it.SourceHeight = -1;
  EXPECT_EQ(RowTextsOf(it).OutputResolution, "Resolution: Unknow");
  it.FrameWidth = it.FrameHeight = -1;
  EXPECT_EQ(RowTextsOf(it).SourceResolution, "Resolution: Various");
  // The format is read from an extension with its dot: ".mp4" gives MP4, a bare "mp4" is not
  // recognised.
  it.OutputExt = "mp4";
  EXPECT_EQ(RowTextsOf(it).OutputFormat, "Format: Unknow");
  // With empty lists there is no entry for the index to select, so a placeholder is shown.
  it.AudioTracks.clear();
  it.Subtitles.clear();
  EXPECT_EQ(RowTextsOf(it).Audio, "Waiting");
  EXPECT_EQ(RowTextsOf(it).Subtitle, "Waiting");
  it.Progress = 42;
  EXPECT_EQ(RowTextsOf(it).ProgressText, "42%");
}

// A merged item that keeps the sources' size shows the size its parts get:
// heights 480 and 720 meet at 600, the widest source scaled to it.
TEST(ListRowText, MergedItemShowsTheCommonSize) {
  TDVDItem merged = Item();
  merged.Merged = true;
  merged.OutWidth = merged.OutHeight = merged.SourceWidth = merged.SourceHeight = -1;
  for (auto [w, h] : {std::pair{640, 480}, std::pair{1280, 720}}) {
    auto s = std::make_unique<TDVDItem>(Item());
    s->SourceWidth = w, s->SourceHeight = h;
    merged.MergeSources.push_back(std::move(s));
  }
  // 1280x720 scaled to height 600 is 1066.67 wide, cut to 1066; 640x480 gives 800, so the first
  // source does not decide.
  EXPECT_EQ(RowTextsOf(merged).OutputResolution, "Resolution:1066x600");
}

TEST(ListRowText, TrimmedItemShowsTheSectionAndALitClip) {
  TDVDItem it = Item();
  EXPECT_FALSE(ClipLit(it));
  it.Trimmed = true;
  it.TrimStart = 10'000'000;
  it.TrimEnd = 75'500'000;
  // 75.5 s minus 10 s leaves 65.5 s; the half second is dropped, not rounded up.
  EXPECT_EQ(RowTextsOf(it).OutputDuration, "Duration: 00:01:05");
  EXPECT_TRUE(ClipLit(it));
}

TEST(ListRowText, LitButtons) {
  TDVDItem it = Item();
  EXPECT_FALSE(CropLit(it));
  EXPECT_FALSE(EffectLit(it));
  // Applies one change to a fresh item, so that each setting has to light the button without help
  // from another.
  auto lit_crop = [](auto set) {
    TDVDItem i = Item();
    set(i);
    return CropLit(i);
  };
  EXPECT_TRUE(lit_crop([](TDVDItem& i) { i.Cropped = true; }));
  EXPECT_TRUE(lit_crop([](TDVDItem& i) { i.FlipVertical = true; }));
  EXPECT_TRUE(lit_crop([](TDVDItem& i) { i.FlipHorizontal = true; }));
  EXPECT_TRUE(lit_crop([](TDVDItem& i) { i.Rotation = -90; }));
  // Pointers to int members let one loop try the effects singly; each must light the effect button
  // and leave the crop button dark.
  int TDVDItem::*effects[] = {&TDVDItem::ToneLevel,   &TDVDItem::MosaicSize,    &TDVDItem::SaturationLevel,
                              &TDVDItem::BlurPasses,  &TDVDItem::SharpenAmount, &TDVDItem::EmbossOn,
                              &TDVDItem::NoiseAmount, &TDVDItem::OldFilmLevel};
  for (auto field : effects) {
    TDVDItem i = Item();
    i.*field = 1;
    EXPECT_TRUE(EffectLit(i));
    EXPECT_FALSE(CropLit(i));
  }
  it.PencilOn = true;
  EXPECT_TRUE(EffectLit(it));
}

TEST(ListRowText, DownloadRowAndBars) {
  TDVDItem it;
  it.Downloading = true;
  it.OutputName = "video";
  // The download's extension has no dot; the file name line adds it.
  it.SourceExt = "mp4";
  DownloadTexts t = DownloadTextsOf(it);
  EXPECT_EQ(t.FileName, "Download Filename:video.mp4");
  EXPECT_EQ(t.Format, "Format : MP4");
  EXPECT_EQ(DownloadBarWidth(0), 0);
  EXPECT_EQ(DownloadBarWidth(50), 224);  // 224.5 to the even neighbour
  EXPECT_EQ(DownloadBarWidth(100), 449);
  EXPECT_EQ(ProgressStripWidth(100), 563);
  EXPECT_EQ(ProgressStripWidth(50), 282);  // 281.5 to the even neighbour
  // Progress above 100 is held at the full width.
  EXPECT_EQ(ProgressStripWidth(150), 563);
}

// A source or output without a picture has no resolution to show: the line
// stays empty rather than reading "0x0".
TEST(ListRowText, NoPictureLeavesTheResolutionEmpty) {
  struct Case {
    const char* what;
    // 0 and -1 must stay apart: 0 is a known lack of picture and gives an empty line, -1 defers to
    // the source. With source 0 and output -1 the fallback itself finds no picture.
    int source, out;  // source frame size (square), output size (-1: as the source)
    const char* source_line;
    const char* out_line;
  };
  const Case cases[] = {
      {"audio source, size as the source", 0, -1, "", ""},
      {"audio source, audio profile", 0, 0, "", ""},
      {"video source, audio profile", 320, 0, "Resolution: 320x320", ""},
      {"video source, size as the source", 320, -1, "Resolution: 320x320", "Resolution: 320x320"},
  };
  for (const Case& c : cases) {
    TDVDItem it = Item();
    it.FrameWidth = it.FrameHeight = it.SourceWidth = it.SourceHeight = c.source;
    it.OutWidth = it.OutHeight = c.out;
    RowTexts t = RowTextsOf(it);
    EXPECT_EQ(t.SourceResolution, c.source_line) << c.what;
    EXPECT_EQ(t.OutputResolution, c.out_line) << c.what;
  }
}
