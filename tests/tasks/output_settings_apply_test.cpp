/*
 * Checks how the texts chosen in the output settings dialog become numbers in the task items, and
 * how a snapshot undoes that. ApplySettings parses one set of texts and writes it to the items of
 * the list and to the sources inside a merged item. The tests prefill items with odd values
 * through Probed and start the texts from Baseline, so a field that kept its old value can be told
 * from one that was written. The snapshot must be taken before the changes and restored after
 * them.
 */
#include "tasks/output_settings_apply.h"

#include <gtest/gtest.h>

#include <functional>

#include "tasks/apply_profile.h"

using namespace tasks;

namespace {

// An item as the probe leaves it, with distinct values in every field the
// dialog writes, so a rule that keeps the old value is visible.
std::unique_ptr<TDVDItem> Probed(int source_w = 1280, int source_h = 720) {
  auto i = std::make_unique<TDVDItem>();
  i->SourceWidth = source_w;
  i->SourceHeight = source_h;
  i->OutWidth = 320;
  i->OutHeight = 240;
  i->VideoBitrate = 1234567;
  i->AudioBitrate = 96000;
  i->FrameRate = 23.976;
  i->SampleRate = 22050;
  i->Channels = 1;
  i->Norm = 2;
  i->Volume = 100;
  i->Duration = 60'000'000;
  i->TrimEnd = i->Duration;
  i->SourceVideoBitrate = 2'000'000;
  i->SourceAudioBitrate = 128'000;
  // Differs from the "Ready" that ApplySettings writes, so the reset can be seen.
  i->StatusText = "Done";
  return i;
}

// Texts as the dialog's lists offer them. A case replaces one or a few and leaves the rest as they
// are.
OutputSettingsTexts Baseline() {
  OutputSettingsTexts t;
  t.Video_size1 = "640*480";
  t.Video_Encoder = "libx264";
  t.video_quality1 = "800 kbps";
  t.Video_FrameRate = "25 fps";
  t.AspectRatio = "Auto";
  t.Channels = "2 Channels Stereo";
  t.Audio_Encoder = "aac";
  t.audio_quality1 = "128 kbps";
  t.Audio_SampleRate = "44100 Hz";
  t.Audio_Volume = "Keep original";
  t.Norm = "Auto";
  return t;
}

TEST(ApplySettings, ParsesEveryListTextByItsRule) {
  // A case changes the texts through set and looks at the resulting item through check. Three
  // rules recur: a readable number is converted to the unit of the field, an unreadable one leaves
  // the item's value alone, and Smart Fit stores -1, except for the size, which takes the source's
  // own.
  struct Case {
    const char* what;
    std::function<void(OutputSettingsTexts&)> set;
    std::function<void(const TDVDItem&)> check;
  } cases[] = {
      {"size with a star", [](auto& t) { t.Video_size1 = "720*576"; },
       [](auto& i) {
         EXPECT_EQ(i.OutWidth, 720);
         EXPECT_EQ(i.OutHeight, 576);
       }},
      {"size part not a number keeps it", [](auto& t) { t.Video_size1 = "abc*400"; },
       [](auto& i) {
         // The two halves are parsed separately: "abc" leaves the width at 320 while the height
         // still takes 400.
         EXPECT_EQ(i.OutWidth, 320);
         EXPECT_EQ(i.OutHeight, 400);
       }},
      {"size without a star keeps both", [](auto& t) { t.Video_size1 = "Original"; },
       [](auto& i) {
         // Without a star there is nothing to split, so neither half is written.
         EXPECT_EQ(i.OutWidth, 320);
         EXPECT_EQ(i.OutHeight, 240);
       }},
      {"Smart Fit size is the source size", [](auto& t) { t.Video_size1 = "Smart Fit"; },
       [](auto& i) {
         // These are the source dimensions from Probed, so the size is resolved at once instead of
         // being stored as -1.
         EXPECT_EQ(i.OutWidth, 1280);
         EXPECT_EQ(i.OutHeight, 720);
       }},
      {"video kbps", [](auto& t) { t.video_quality1 = "1500 kbps"; },
       [](auto& i) { EXPECT_EQ(i.VideoBitrate, 1'500'000); }},
      {"video kbps not a number keeps whole kilobits", [](auto& t) { t.video_quality1 = "fast kbps"; },
       [](auto& i) { EXPECT_EQ(i.VideoBitrate, 1'234'000); }},
      {"video Smart Fit", [](auto& t) { t.video_quality1 = "Smart Fit"; },
       [](auto& i) { EXPECT_EQ(i.VideoBitrate, -1); }},
      {"audio decimal kbps rounded", [](auto& t) { t.audio_quality1 = "22.05 kbps"; },
       [](auto& i) { EXPECT_EQ(i.AudioBitrate, 22050); }},
      {"audio kbps not a number keeps it", [](auto& t) { t.audio_quality1 = "kbps"; },
       [](auto& i) { EXPECT_EQ(i.AudioBitrate, 96000); }},
      {"audio Smart Fit", [](auto& t) { t.audio_quality1 = "Smart Fit"; },
       [](auto& i) { EXPECT_EQ(i.AudioBitrate, -1); }},
      {"fractional fps", [](auto& t) { t.Video_FrameRate = "29.97 fps"; },
       [](auto& i) { EXPECT_DOUBLE_EQ(i.FrameRate, 29.97); }},
      {"fps not a number keeps it", [](auto& t) { t.Video_FrameRate = "fps"; },
       [](auto& i) { EXPECT_DOUBLE_EQ(i.FrameRate, 23.976); }},
      {"fps Smart Fit", [](auto& t) { t.Video_FrameRate = "Smart Fit"; },
       [](auto& i) { EXPECT_DOUBLE_EQ(i.FrameRate, -1.0); }},
      {"sample rate in Hz", [](auto& t) { t.Audio_SampleRate = "48000 Hz"; },
       [](auto& i) { EXPECT_EQ(i.SampleRate, 48000); }},
      {"sample rate with a point is no integer", [](auto& t) { t.Audio_SampleRate = "44.1 kHz"; },
       [](auto& i) { EXPECT_EQ(i.SampleRate, 22050); }},
      {"sample rate Smart Fit", [](auto& t) { t.Audio_SampleRate = "Smart Fit"; },
       [](auto& i) { EXPECT_EQ(i.SampleRate, -1); }},
      {"mono", [](auto& t) { t.Channels = "1 Channel Mono"; }, [](auto& i) { EXPECT_EQ(i.Channels, 1); }},
      {"six channels", [](auto& t) { t.Channels = "6 Channels"; }, [](auto& i) { EXPECT_EQ(i.Channels, 6); }},
      {"eight channels become six", [](auto& t) { t.Channels = "8 Channels"; },
       [](auto& i) { EXPECT_EQ(i.Channels, 6); }},
      {"channels not a number keep it", [](auto& t) { t.Channels = "Stereo"; },
       [](auto& i) { EXPECT_EQ(i.Channels, 1); }},
      {"channels Smart Fit", [](auto& t) { t.Channels = "Smart Fit"; },
       [](auto& i) { EXPECT_EQ(i.Channels, -1); }},
      {"Keep original volume", [](auto& t) { t.Audio_Volume = "Keep original"; },
       [](auto& i) { EXPECT_EQ(i.Volume, -1); }},
      {"volume number", [](auto& t) { t.Audio_Volume = "150"; }, [](auto& i) { EXPECT_EQ(i.Volume, 150); }},
      {"norm names keep the norm", [](auto& t) { t.Norm = "PAL"; }, [](auto& i) { EXPECT_EQ(i.Norm, 2); }},
      {"encoders and aspect as texts",
       [](auto& t) {
         t.Video_Encoder = "-1";
         t.Audio_Encoder = "Default";
         t.AspectRatio = "16:9";
       },
       [](auto& i) {
         // These three are copied word for word; "-1" and "Default" are not turned into anything
         // else.
         EXPECT_EQ(i.VideoEncoder, "-1");
         EXPECT_EQ(i.AudioEncoder, "Default");
         EXPECT_EQ(i.AspectRatio, "16:9");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new list for each case, since ApplySettings would otherwise leave the last case's values
    // as the ones to keep.
    TaskList list;
    list.Append(Probed());
    OutputSettingsTexts t = Baseline();
    c.set(t);
    ApplySettings(list, t);
    c.check(list[0]);
    EXPECT_EQ(list[0].StatusText, "Ready");
  }
}

TEST(ApplySettings, ReachesEveryItemAndEveryMergedSource) {
  TaskList list;
  list.Append(Probed());
  list.Append(Probed(640, 360));
  // Built without Probed, so the merged item has no source size of its own; its sources do.
  auto merged = std::make_unique<TDVDItem>();
  merged->Merged = true;
  merged->OutWidth = 1000;
  merged->OutHeight = 500;
  merged->OutputSizeText = "77 MB";
  merged->MergeSources.push_back(Probed(800, 600));
  merged->MergeSources.push_back(Probed(400, 300));
  list.Append(std::move(merged));

  OutputSettingsTexts t = Baseline();
  ApplySettings(list, t);
  for (int n = 0; n < 2; ++n) {
    EXPECT_EQ(list[n].OutWidth, 640);
    EXPECT_EQ(list[n].OutHeight, 480);
    // 60 s * 928,000 bit/s / 8 = 6,960,000 bytes, which rounds to 7 MB.
    EXPECT_EQ(list[n].OutputSizeText, "7 MB");  // 60 s at 800 + 128 kbps
  }
  // The sources are not entries of the list itself, so they are reached only through the merged
  // item.
  for (auto& s : list[2].MergeSources) {
    EXPECT_EQ(s->OutWidth, 640);
    EXPECT_EQ(s->VideoBitrate, 800'000);
    EXPECT_EQ(s->StatusText, "Ready");
  }
  EXPECT_EQ(list[2].OutWidth, 640);
  EXPECT_EQ(list[2].OutputSizeText, "77 MB");  // a merged item keeps its summed size

  // The second pass starts from the values left by the first: 640x480 throughout.
  t.Video_size1 = "Smart Fit";
  ApplySettings(list, t);
  EXPECT_EQ(list[1].OutWidth, 640);
  EXPECT_EQ(list[1].OutHeight, 360);
  // Each source takes its own size, 800 wide here, not one shared by the whole merge.
  EXPECT_EQ(list[2].MergeSources[0]->OutWidth, 800);
  EXPECT_EQ(list[2].OutWidth, 640);  // not for the merged item itself
}

TEST(OutputValuesSnapshot, PutsBackWhatAVisitChanged) {
  TaskList list;
  list.Append(Probed());
  auto merged = std::make_unique<TDVDItem>();
  merged->Merged = true;
  merged->MergeSources.push_back(Probed());
  list.Append(std::move(merged));
  // Not the text applied below, so both the change and its undoing can be seen.
  list[0].AspectRatio = "4:3";
  OutputValuesSnapshot snap;
  // Must come before ApplySettings and the profile, as it records the values that Restore writes
  // back.
  snap.Take(list);

  OutputSettingsTexts t = Baseline();
  t.AspectRatio = "16:9";
  ApplySettings(list, t);
  // Only the width is set by hand; together with index 9 it makes the effect of the profile differ
  // from the values before.
  profiles::TFormat p;
  p.Width = 1920;
  for (auto& item : list.items()) ApplyProfileToItem(*item, p, 9);
  // The loop above visits the entries of the list only, so the nested source gets the profile
  // separately.
  ApplyProfileToItem(*list[1].MergeSources[0], p, 9);
  snap.Restore(list);
  EXPECT_EQ(list[0].OutWidth, 320);
  EXPECT_EQ(list[0].AspectRatio, "4:3");
  EXPECT_EQ(list[0].Volume, 100);
  // Probed leaves the index at its default of 0; the profile had set it to 9.
  EXPECT_EQ(list[0].ProfileIndex, 0);
  EXPECT_EQ(list[0].StatusText, "Done");
  // Restore must descend into merged items as well, or this source would keep the rate written in
  // between.
  EXPECT_EQ(list[1].MergeSources[0]->VideoBitrate, 1234567);
  EXPECT_DOUBLE_EQ(list[1].MergeSources[0]->FrameRate, 23.976);
}

}  // namespace
