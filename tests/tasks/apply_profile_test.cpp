/*
 * Applies profiles to a task list and checks the values, output sizes and size estimates that
 * result. The fixture holds three profiles and two items, one plain and one merged from two
 * sources, and a profile has to reach the merged sources as well. ApplyProfile changes the list
 * alone, while ChooseProfile also updates the current profile and the settings store.
 */
#include "tasks/apply_profile.h"

#include <gtest/gtest.h>

#include "profiles/recent_list.h"
#include "support/fixtures.h"
#include "tasks/text_helpers.h"

using namespace tasks;

namespace {

// Name and ShortName differ, so a mix-up between the two shows in ExpectProfileValues.
profiles::TFormat Profile(const std::string& name, int w, int h, int64_t vb, int64_t ab) {
  profiles::TFormat f;
  f.Name = name;
  f.ShortName = name + " short";
  f.Ext = ".mkv";
  f.Width = w;
  f.Height = h;
  f.Video_Bitrate = vb;
  f.Audio_Bitrate = ab;
  f.Frame_Rate = 25;
  f.Sample_Rate = 48000;
  f.Channels = 2;
  f.Interpolation = 3;
  f.ResizeStyle = 1;
  f.Zoom = 2;
  f.AudioEncoder = "aac";
  f.VideoEncoder = "libx264";
  f.Norm = 1;
  f.Formate = 7;
  return f;
}

std::unique_ptr<TDVDItem> Source(int w, int h, int64_t seconds, const std::string& size) {
  auto it = std::make_unique<TDVDItem>();
  it->SourceWidth = it->FrameWidth = w;
  it->SourceHeight = it->FrameHeight = h;
  // Times are in microseconds, so 100 seconds become 100'000'000.
  it->Duration = it->TrimEnd = seconds * 1'000'000;
  it->SourceVideoBitrate = 2'000'000;
  it->SourceAudioBitrate = 128'000;
  it->SourceSizeText = size;
  // Starts as "Done", so "Ready" later proves that a profile was applied and "Done" that the item
  // was left alone.
  it->StatusText = "Done";
  return it;
}

struct ApplyFixture : testing::Test {
  profiles::ProfileCatalogue catalogue;
  TaskList list;
  void SetUp() override {
    catalogue.Profiles = {Profile("zero", 320, 240, 500'000, 64'000), Profile("keep", -1, -1, -1, 128'000),
                          Profile("sized", 640, 480, 1'000'000, 128'000)};
    catalogue.CatalogueHigh = 2;
    catalogue.CurrentProfile = 0;
    list.Append(Source(1280, 720, 100, "30 MB"));
    auto merged = std::make_unique<TDVDItem>();
    merged->Merged = true;
    merged->MergeSources.push_back(Source(1280, 720, 60, "1 GB"));
    merged->MergeSources.push_back(Source(640, 360, 60, "512 MB"));
    // The merged item has no picture size of its own, so a profile that keeps the source size must
    // work one out from the sources.
    merged->SourceWidth = merged->SourceHeight = -1;
    list.Append(std::move(merged));
  }
};

// Leaves out the output size and the estimate, because these depend on the item as well as on the
// profile.
void ExpectProfileValues(const TDVDItem& it, const profiles::TFormat& f, int index) {
  EXPECT_EQ(it.ProfileIndex, index);
  EXPECT_EQ(it.ProfileName, f.Name);
  EXPECT_EQ(it.ShortName, f.ShortName);
  EXPECT_EQ(it.OutputExt, f.Ext);
  EXPECT_EQ(it.VideoBitrate, f.Video_Bitrate);
  EXPECT_EQ(it.FrameRate, f.Frame_Rate);
  EXPECT_EQ(it.SampleRate, f.Sample_Rate);
  EXPECT_EQ(it.AudioBitrate, f.Audio_Bitrate);
  EXPECT_EQ(it.Channels, f.Channels);
  EXPECT_EQ(it.Interpolation, f.Interpolation);
  EXPECT_EQ(it.ResizeStyle, f.ResizeStyle);
  EXPECT_EQ(it.Zoom, f.Zoom);
  EXPECT_EQ(it.AudioEncoder, f.AudioEncoder);
  EXPECT_EQ(it.VideoEncoder, f.VideoEncoder);
  EXPECT_EQ(it.Norm, f.Norm);
  EXPECT_EQ(it.Formate, f.Formate);
  EXPECT_EQ(it.StatusText, "Ready");
}

}  // namespace

TEST_F(ApplyFixture, EveryItemAndMergedSourceTakesTheProfile) {
  ApplyProfile(list, catalogue, 2);
  const auto& f = catalogue.Profiles[2];
  ExpectProfileValues(list[0], f, 2);
  ExpectProfileValues(list[1], f, 2);
  for (const auto& s : list[1].MergeSources) {
    ExpectProfileValues(*s, f, 2);
    EXPECT_EQ(s->OutWidth, 640);
  }
  EXPECT_EQ(list[0].OutWidth, 640);
  EXPECT_EQ(list[0].OutHeight, 480);
  EXPECT_EQ(list[1].OutWidth, 640);
  EXPECT_EQ(list[1].OutHeight, 480);
  // 100 s at 1128 kb/s.
  EXPECT_EQ(list[0].OutputSizeText, OutputSizeEstimate(100'000'000, 1'000'000, 128'000, 0, 0));
  // 100 s * 1,128,000 bits / 8 is 14.1 million bytes, shown as 14 MB.
  EXPECT_EQ(list[0].OutputSizeText, "14 MB");
  // The merged estimate is the sum of its sources' estimates (8 MB each).
  EXPECT_EQ(list[1].MergeSources[0]->OutputSizeText, "8 MB");
  // Each source comes to 8.46 million bytes. Their exact sum of 16.92 would round to 17, so the
  // expected 16 comes from adding the two rounded estimates.
  EXPECT_EQ(list[1].OutputSizeText, "16 MB");
}

TEST_F(ApplyFixture, KeepingTheSourceSizeUsesTheSourcesBitRateAndMergedSize) {
  ApplyProfile(list, catalogue, 1);
  // A plain item keeps the -1 itself, which stands for the size of the source.
  EXPECT_EQ(list[0].OutWidth, -1);
  // -1 takes the source's 2000 kb/s: 100 s at 2128 kb/s.
  EXPECT_EQ(list[0].OutputSizeText, "27 MB");
  // Widest 1280, heights 720 and 360: C = 540, width 1280 * 540 / 720 = 960.
  EXPECT_EQ(list[1].OutWidth, 960);
  EXPECT_EQ(list[1].OutHeight, 540);
  // The computed size goes to the merged item only, and its sources keep -1.
  EXPECT_EQ(list[1].MergeSources[1]->OutWidth, -1);
}

TEST_F(ApplyFixture, TrimmedItemIsEstimatedOverItsSection) {
  list[0].Trimmed = true;
  list[0].TrimStart = 50'000'000;
  list[0].TrimEnd = 100'000'000;
  ApplyProfile(list, catalogue, 2);
  // The section lasts 50 s and gives 7.05 million bytes; the full 100 s would read 14 MB.
  EXPECT_EQ(list[0].OutputSizeText, "7 MB");
}

TEST_F(ApplyFixture, InvalidIndexChangesNothing) {
  // The catalogue ends at index 2, so 3 is the first index past it.
  ApplyProfile(list, catalogue, 3);
  ApplyProfile(list, catalogue, -1);
  EXPECT_EQ(list[0].StatusText, "Done");
}

TEST(MergedSizes, SizeTextsAndOddHeights) {
  EXPECT_DOUBLE_EQ(SizeTextMegabytes("12 MB"), 12);
  // GB and KB are steps of 1024: 1.5 * 1024 = 1536, and 512 / 1024 = 0.5.
  EXPECT_DOUBLE_EQ(SizeTextMegabytes("1.5 GB"), 1536);
  EXPECT_DOUBLE_EQ(SizeTextMegabytes("512 KB"), 0.5);
  EXPECT_DOUBLE_EQ(SizeTextMegabytes("2048 B"), 2);
  // Text without a number counts as 0, and so does empty text.
  EXPECT_DOUBLE_EQ(SizeTextMegabytes("lots"), 0);
  EXPECT_DOUBLE_EQ(SizeTextMegabytes(""), 0);
  EXPECT_EQ(MegabytesText(1023.4), "1023 MB");
  EXPECT_EQ(MegabytesText(1536), "1.5 GB");

  std::vector<std::unique_ptr<TDVDItem>> sources;
  sources.push_back(Source(721, 481, 1, "1 MB"));
  sources.push_back(Source(320, 240, 1, "1 MB"));
  FrameSize s = MergedOutputSize(sources);
  // C = round(360.5) = 360 (even neighbour); 721 * 360 / 481 = 539.6 -> 540.
  EXPECT_EQ(s.Width, 540);
  EXPECT_EQ(s.Height, 360);
  // Sources without a picture give no size rather than a division by zero.
  sources.push_back(Source(0, 0, 1, "1 MB"));
  // One source without a picture is enough for -1, even beside two that have one. An empty list
  // gives the same result.
  EXPECT_EQ(MergedOutputSize(sources).Width, -1);
  EXPECT_EQ(MergedOutputSize({}).Height, -1);
}

TEST_F(ApplyFixture, ChoosingANewProfileRecordsIt) {
  testsupport::TempDir dir;
  settings::SettingsStore store(dir.path().string());
  // Returns true because 2 differs from the current profile 0; choosing the current one again
  // returns false.
  EXPECT_TRUE(ChooseProfile(list, catalogue, store, 2, "HD"));
  EXPECT_EQ(catalogue.CurrentProfile, 2);
  EXPECT_EQ(store.DefaultProfile(), 2);
  EXPECT_EQ(profiles::RecentProfiles(store), std::vector<int>{2});
  EXPECT_EQ(store.ini().ReadText("LastClick", "Root", ""), "HD");
  EXPECT_EQ(store.ini().ReadInteger("LastClick", "Subitem", -1), 2);
  EXPECT_EQ(list[0].ProfileIndex, 2);
}

TEST_F(ApplyFixture, ChoosingTheCurrentProfileAgainOnlyAppliesAndWritesLastClick) {
  testsupport::TempDir dir;
  settings::SettingsStore store(dir.path().string());
  // The default 7 and the recent entry 1 both differ from the chosen 0, so an unwanted write to
  // either would show.
  store.SetDefaultProfile(7);
  profiles::PushRecent(store, 1);
  EXPECT_FALSE(ChooseProfile(list, catalogue, store, 0, "Video"));
  EXPECT_EQ(catalogue.CurrentProfile, 0);
  EXPECT_EQ(store.DefaultProfile(), 7);
  EXPECT_EQ(profiles::RecentProfiles(store), std::vector<int>{1});
  EXPECT_EQ(store.ini().ReadText("LastClick", "Root", ""), "Video");
  EXPECT_EQ(store.ini().ReadInteger("LastClick", "Subitem", -1), 0);
  // The values are applied again although the choice is the same, down to the sources of the
  // merged item.
  ExpectProfileValues(list[0], catalogue.Profiles[0], 0);
  ExpectProfileValues(*list[1].MergeSources[1], catalogue.Profiles[0], 0);
}
