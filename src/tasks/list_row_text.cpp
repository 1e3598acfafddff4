/*
 * Turns a task item into what its row displays: label texts, the download row's texts, bar widths
 * in pixels and whether the three edit buttons are lit. RowTextsOf and DownloadTextsOf build their
 * strings from the item's fields and the small formatting helpers. Nothing here writes to the item
 * or keeps state, so the results are as fresh as the item passed in.
 */
#include "tasks/list_row_text.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "tasks/apply_profile.h"
#include "tasks/text_helpers.h"

namespace tasks {
namespace {

std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

std::string SizePair(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

// Drops the first dot and upper-cases the rest, so ".mp4" gives "MP4"; a text with no dot at all,
// the empty one included, gives "Unknow".
std::string OutputFormatOf(const std::string& ext) {
  size_t dot = ext.find('.');
  if (dot == std::string::npos) return "Unknow";
  std::string rest = ext;
  rest.erase(dot, 1);
  return Upper(rest);
}

// A size of 0 x 0 is no picture at all (an audio source or an audio-only
// profile): its resolution line stays empty.
bool NoPicture(int w, int h) { return w == 0 && h == 0; }

std::string OutputResolutionOf(const TDVDItem& item) {
  // A merged item that keeps the sources' size gets their common size.
  if (item.Merged && (item.OutWidth == -1 || item.OutHeight == -1)) {
    // Sources without a usable common size fall through to the rules for an ordinary item below.
    const FrameSize size = MergedOutputSize(item.MergeSources);
    if (size.Width > 0 && size.Height > 0) return "Resolution:" + SizePair(size.Width, size.Height);
  }
  // A width of -1 stands for keeping the source's size, so the source's numbers are shown in its
  // place.
  if (item.OutWidth == -1) {
    if (NoPicture(item.SourceWidth, item.SourceHeight)) return {};
    std::string pair = SizePair(item.SourceWidth, item.SourceHeight);
    return "Resolution: " + (pair == "-1x-1" ? std::string("Unknow") : pair);
  }
  if (NoPicture(item.OutWidth, item.OutHeight)) return {};
  return "Resolution:" + SizePair(item.OutWidth, item.OutHeight);
}

// The chosen entry of a stream list; "Waiting" while the list is still empty.
std::string Entry(const std::vector<std::string>& list, int index) {
  if (list.empty()) return "Waiting";
  // An index outside the list shows the first entry, so -1 on {"A", "B"} reads "A".
  if (index < 0 || index >= int(list.size())) return list.front();
  return list[size_t(index)];
}

}  // namespace

std::string ShownEntry(const std::vector<std::string>& entries, const std::vector<std::string>& titles,
                       int index) {
  std::string shown = Entry(entries, index);
  // The title is added only when the index itself is valid in both lists. An entry shown by
  // Entry's fallback therefore gets no title that belongs to another stream.
  if (index >= 0 && size_t(index) < titles.size() && size_t(index) < entries.size() &&
      !titles[size_t(index)].empty())
    shown += " - " + titles[size_t(index)];
  return shown;
}

RowTexts RowTextsOf(const TDVDItem& item) {
  RowTexts t;
  t.Title = item.OutputName + item.OutputExt;
  t.SourceFormat = "Format: " + item.SourceExt;
  t.SourceDuration = "Duration: " + item.DurationText;
  t.SourceSize = "Size: " + item.SourceSizeText;
  // -1 x -1 reads "Various" here, whereas the output side words the same pair as "Unknow".
  std::string pair = SizePair(item.FrameWidth, item.FrameHeight);
  if (!NoPicture(item.FrameWidth, item.FrameHeight))
    t.SourceResolution = "Resolution: " + (pair == "-1x-1" ? std::string("Various") : pair);
  t.OutputFormat = "Format: " + OutputFormatOf(item.OutputExt);
  // The span comes from the trim bounds without a look at Trimmed, so an untrimmed item's bounds
  // must cover its whole length for this to read right.
  t.OutputDuration = "Duration: " + ClockText(item.TrimEnd - item.TrimStart);
  t.OutputSize = "Size: " + item.OutputSizeText;
  t.OutputResolution = OutputResolutionOf(item);
  t.Audio = ShownEntry(item.AudioTracks, item.AudioTitles, item.AudioIndex);
  t.Subtitle = ShownEntry(item.Subtitles, item.SubtitleTitles, item.SubtitleIndex);
  // An added subtitle file is named in the box once it is loaded.
  if (t.Subtitle == "Add subtitle" && !item.SubtitleFile.empty() && !item.SubtitleEvents.empty())
    t.Subtitle = std::filesystem::path(item.SubtitleFile).filename().string();
  if (item.Progress > 0) t.ProgressText = std::to_string(item.Progress) + "%";
  return t;
}

DownloadTexts DownloadTextsOf(const TDVDItem& item) {
  DownloadTexts t;
  // The dot is added here because a downloading item's SourceExt is taken to come without one,
  // unlike OutputExt, which RowTextsOf appends as it is.
  t.FileName = "Download Filename:" + item.OutputName + "." + item.SourceExt;
  t.Format = "Format : " + Upper(item.SourceExt);
  if (item.DownloadFailed)
    t.Note = "Download failed! " + (item.DownloadError.empty() ? "" : item.DownloadError + " ") +
             "Right-click the row and choose Retry.";
  else
    t.Note = "When the downloading is complete, it will be added to the list task automatically.";
  return t;
}

// Clamping keeps the bar inside its 449 pixels whatever percent arrives; 10 gives 44.9, drawn as
// 45.
int DownloadBarWidth(int percent) { return int(RoundHalfEven(std::clamp(percent, 0, 100) * 4.49)); }

int ProgressStripWidth(int progress) {
  // Dividing by 100.0 keeps the fraction: 25 gives 0.25 * 563 = 140.75, drawn as 141.
  return int(RoundHalfEven(std::clamp(progress, 0, 100) / 100.0 * 563));
}

bool ClipLit(const TDVDItem& item) { return item.Trimmed; }

// Flips and rotation light the crop button as well, even when no crop is set.
bool CropLit(const TDVDItem& item) {
  return item.Cropped || item.FlipVertical || item.FlipHorizontal || item.Rotation != 0;
}

bool EffectLit(const TDVDItem& item) {
  // Levels are compared with 0 rather than tested as positive, so a negative setting lights the
  // button too.
  return item.ToneLevel != 0 || item.MosaicSize != 0 || item.SaturationLevel != 0 || item.BlurPasses != 0 ||
         item.SharpenAmount != 0 || item.EmbossOn != 0 || item.NoiseAmount != 0 || item.OldFilmLevel != 0 ||
         item.PencilOn;
}

}  // namespace tasks
