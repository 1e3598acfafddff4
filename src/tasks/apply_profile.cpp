/*
 * Copies an output profile into task items and works out the sizes that follow from it.
 * ChooseProfile applies the profile first and then records the choice in the store and the
 * catalogue. Merged items hand the profile to their sources before adding up the sources' size
 * texts, so sizes are parsed from text and written back as text.
 */
#include "tasks/apply_profile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/number_text.h"
#include "profiles/recent_list.h"
#include "tasks/quality_encoder.h"
#include "tasks/text_helpers.h"

namespace tasks {

// Leaves OutWidth, OutHeight, StatusText and OutputSizeText to the caller, and stores `index`
// unchecked.
void CopyProfileValues(TDVDItem& item, const profiles::TFormat& f, int index) {
  item.ProfileIndex = index;
  item.ProfileName = f.Name;
  item.ShortName = f.ShortName;
  item.OutputExt = f.Ext;
  item.VideoBitrate = f.Video_Bitrate;
  item.Quality = f.Quality;
  item.FrameRate = f.Frame_Rate;
  item.SampleRate = f.Sample_Rate;
  item.AudioBitrate = f.Audio_Bitrate;
  item.Channels = f.Channels;
  item.Interpolation = f.Interpolation;
  item.ResizeStyle = f.ResizeStyle;
  item.Zoom = f.Zoom;
  item.AudioEncoder = f.AudioEncoder;
  item.VideoEncoder = f.VideoEncoder;
  item.Norm = f.Norm;
  item.Formate = f.Formate;
}
namespace {

// The length the output will have: the trimmed section when there is one.
int64_t OutputLength(const TDVDItem& item) {
  // A trim whose end is not after its start counts as no trim. A section from 2000 to 5000 gives
  // 3000.
  if (item.Trimmed && item.TrimEnd > item.TrimStart) return item.TrimEnd - item.TrimStart;
  return item.Duration;
}

void ApplyToMerged(TDVDItem& item, const profiles::TFormat& f, int index) {
  CopyProfileValues(item, f, index);
  item.StatusText = "Ready";
  double sources = 0, outputs = 0;
  for (auto& source : item.MergeSources) {
    // Rewrites the source's OutputSizeText, so it has to run before that text is added up below.
    ApplyProfileToItem(*source, f, index);
    sources += SizeTextMegabytes(source->SourceSizeText);
    outputs += SizeTextMegabytes(source->OutputSizeText);
  }
  if (f.Width == -1) {
    FrameSize size = MergedOutputSize(item.MergeSources);
    item.OutWidth = size.Width;
    item.OutHeight = size.Height;
  } else {
    item.OutWidth = f.Width;
    item.OutHeight = f.Height;
  }
  // When no source has an output estimate, the sum of the source sizes stands in for it.
  item.OutputSizeText = MegabytesText(outputs == 0 ? sources : outputs);
}

}  // namespace

void ApplyProfileToItem(TDVDItem& item, const profiles::TFormat& f, int index) {
  CopyProfileValues(item, f, index);
  item.StatusText = "Ready";
  // A width of -1, which keeps the source size, is stored as it is; only ApplyToMerged works out
  // real numbers for it.
  item.OutWidth = f.Width;
  item.OutHeight = f.Height;
  item.OutputSizeText = ItemSizeEstimate(item, OutputLength(item), f.Video_Bitrate, f.Audio_Bitrate);
}

void ApplyProfile(TaskList& list, const profiles::ProfileCatalogue& catalogue, int index) {
  // Guards the indexing below, which has no range check of its own.
  if (!catalogue.Valid(index)) return;
  const profiles::TFormat& f = catalogue.Profiles[size_t(index)];
  for (auto& item : list.items()) {
    if (item->Merged)
      ApplyToMerged(*item, f, index);
    else
      ApplyProfileToItem(*item, f, index);
  }
}

bool ChooseProfile(TaskList& list, profiles::ProfileCatalogue& catalogue,
                   const settings::SettingsStore& store, int index, const std::string& page) {
  if (!catalogue.Valid(index)) return false;
  ApplyProfile(list, catalogue, index);
  store.SetLastClick(page, index);
  // Choosing the current profile again still applies it to the items and writes LastClick, but
  // leaves Default and the recent list alone.
  if (index == catalogue.CurrentProfile) return false;
  catalogue.CurrentProfile = index;
  store.SetDefaultProfile(index);
  profiles::PushRecent(store, index);
  return true;
}

// Splits at the first space: "1.2 GB" gives 1.2 * 1024 = 1228.8, and "800 KB" gives 800 / 1024 =
// 0.78125.
double SizeTextMegabytes(const std::string& text) {
  std::string number = text.substr(0, text.find(' '));
  std::string unit = text.find(' ') == std::string::npos ? std::string() : text.substr(text.find(' ') + 1);
  double v = 0;
  if (!engine::ParseDouble(number, v)) return 0;
  std::transform(unit.begin(), unit.end(), unit.begin(), [](unsigned char c) { return std::toupper(c); });
  unit.erase(0, unit.find_first_not_of(' '));
  if (unit.rfind("MB", 0) == 0) return v;
  if (unit.rfind("GB", 0) == 0) return v * 1024;
  // Whatever is not MB or GB counts as kilobytes, a missing unit included: "512" gives 0.5.
  return v / 1024;
}

std::string MegabytesText(double megabytes) {
  // Rounds to tenths of a gigabyte: 1200 / 1024 * 10 is about 11.7, which becomes 12 and so "1.2
  // GB".
  if (megabytes >= 1024)
    return engine::FixedText(double(RoundHalfEven(megabytes / 1024 * 10)) / 10, 1) + " GB";
  return std::to_string(RoundHalfEven(megabytes)) + " MB";
}

// Sources of 1920 x 1080 and 1280 x 720 give a mean height of 900 and a width of 1920 * 900 / 1080
// = 1600.
FrameSize MergedOutputSize(const std::vector<std::unique_ptr<TDVDItem>>& sources) {
  int w = 0, hmax = 0, hmin = 0;
  bool first = true;
  for (const auto& s : sources) {
    w = std::max(w, s->SourceWidth);
    // The first source sets both heights; starting hmin from 0 would keep it at 0.
    hmax = first ? s->SourceHeight : std::max(hmax, s->SourceHeight);
    hmin = first ? s->SourceHeight : std::min(hmin, s->SourceHeight);
    first = false;
  }
  if (first || hmax <= 0 || hmin <= 0 || w <= 0) return {};
  int64_t c = RoundHalfEven((hmin + hmax) / 2.0);
  int64_t width = RoundHalfEven(double(w) * double(c) / hmax);
  // Clearing the lowest bit makes an odd size even by rounding down, so 899 becomes 898.
  return {int(width & ~int64_t(1)), int(c & ~int64_t(1))};
}

}  // namespace tasks
