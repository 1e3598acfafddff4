#pragma once
// The texts one task row shows and which of its edit settings are present.
// Pure functions of the item.
#include <string>

#include "tasks/tdvditem.h"

namespace tasks {

struct RowTexts {
  std::string Title;  // OutputName + OutputExt
  std::string SourceFormat, SourceDuration, SourceSize, SourceResolution;
  std::string OutputFormat, OutputDuration, OutputSize, OutputResolution;
  std::string Audio, Subtitle;  // chosen entries, "Waiting" without a list
  std::string ProgressText;     // "42%" while Progress > 0, else empty
};
RowTexts RowTextsOf(const TDVDItem& item);

// The texts of a downloading item's row.
struct DownloadTexts {
  std::string FileName;  // "Download Filename:" + name + "." + ext
  std::string Format;    // "Format : " + upper-case SourceExt
  std::string Note;      // the line about adding the file when done, or why it failed
};
DownloadTexts DownloadTextsOf(const TDVDItem& item);

// Width of the download bar for DownloadPercent (0..100 gives 0..449).
int DownloadBarWidth(int percent);
// Width of the conversion strip for Progress (0..100 gives 0..563).
int ProgressStripWidth(int progress);

// The edit buttons drawn lit: a trim, a crop or turn, any picture effect.
// An audio or subtitle entry as the row and its list show it: the entry,
// and its stream's title beside it when it has one.
std::string ShownEntry(const std::vector<std::string>& entries, const std::vector<std::string>& titles,
                       int index);
bool ClipLit(const TDVDItem& item);
bool CropLit(const TDVDItem& item);
bool EffectLit(const TDVDItem& item);

}  // namespace tasks
