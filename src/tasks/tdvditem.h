#pragma once
// One task item: a source file, an online video being downloaded or a merge
// of several sources, with its probe results, the output values copied from
// the profile, its edit settings and its run progress.
#include <QImage>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tasks/tmysub.h"

namespace tasks {

// What an item knows of the thread downloading it: it may only ask it to
// stop. The thread owns itself and outlives nothing; the item holds a weak
// reference, so a finished thread simply expires.
class DownloadControl {
 public:
  virtual ~DownloadControl() = default;
  // Asks the transfer to end; returns at once, without waiting.
  virtual void Terminate() = 0;
};

struct TCropBox {
  int Left = 0;
  int Right = 0;
  int Top = 0;
  int Bottom = 0;
};

// Plain record; TaskList owns it and everything it holds. Fields that no
// creator sets start at the values given here (zero, false, empty); texts
// marked wide elsewhere are UTF-8 here like every other text.
struct TDVDItem {
  int FrameWidth = 0;  // -1 x -1: several sizes ("Various")
  int FrameHeight = 0;
  int AspectClass = 999;  // 0: display aspect <= 1.6, 1: wider, 999: none
  std::string DurationText;
  std::string OutputName;  // without extension
  bool Checked = false;
  bool Done = false;
  int AudioIndex = 0;
  int SubtitleIndex = 0;
  // The settings dialog's "Subtitle:" choice: "Keep original" carries the
  // source's subtitle streams into containers that hold them, "Disable" not.
  bool KeepSubtitles = true;
  std::vector<std::string> AudioTracks;
  std::vector<std::string> Subtitles;  // "None", streams..., "Add subtitle"
  // Only for showing: the streams' titles beside AudioTracks and Subtitles
  // (place for place, "" without one; may be shorter than the lists), and
  // the subtitle file loaded for "Add subtitle".
  std::vector<std::string> AudioTitles;
  std::vector<std::string> SubtitleTitles;
  std::string SubtitleFile;
  int VideoStreamCount = 0;
  int AudioStreamCount = 0;
  QImage Thumbnail;  // 130 x 99
  bool Highlighted = false;
  std::string SourcePath;
  // The demuxer the probe was told to use for SourcePath; empty when the
  // format was found from the file. The conversion opens it the same way.
  std::string ForcedFormat;
  std::string SourceSizeText;
  std::string ProfileName;
  std::string OutputSizeText;
  std::string StatusText;
  std::string OutputNameW;
  int64_t Duration = 1;  // microseconds, at least 1
  int ProfileIndex = 0;
  int SourceWidth = 0;
  int SourceHeight = 0;
  int SourceBitDepth = 0;  // bits per sample of the source picture (8, 10, ...); 0 unknown
  int SourceRotation = 0;  // display matrix angle (ffprobe's "rotation"); the sizes above are upright
  std::string ShortName;
  std::string OutputExt;  // with its dot
  int OutWidth = 0;       // -1 keeps the source size
  int OutHeight = 0;
  std::string AspectRatio;  // empty or "Auto": SourceAspect
  int Progress = 0;
  int64_t ProgressPosition = 0;
  int64_t ProgressTotal = 0;
  int64_t Elapsed = 0;
  std::string RemainingText;
  std::string SourceExt;           // upper case, no dot
  int64_t SourceVideoBitrate = 0;  // bits per second, at most 10,000,000
  double SourceFrameRate = 0;
  int64_t SourceSampleRate = 0;
  int64_t SourceAudioBitrate = 0;
  int SourceChannels = 0;
  std::string SourceAspect;
  std::string SourceAudioCodec;
  std::string SourceVideoCodec;
  int64_t VideoBitrate = 0;  // -1 keeps the source's
  int Quality = 0;           // constant quality instead of VideoBitrate (profiles/quality.h); 0 none
  double FrameRate = 0;
  int64_t SampleRate = 0;
  int64_t AudioBitrate = 0;  // -1 keeps the source's
  int Channels = 0;
  int Interpolation = 0;
  int ResizeStyle = 0;
  int Zoom = 0;
  std::string AudioEncoder;
  std::string VideoEncoder;
  int Norm = 0;
  int Volume = -1;
  int Formate = 0;
  int EffectLeft = 0, EffectTop = 0, EffectRight = 0, EffectBottom = 0;
  int EffectViewLeft = 0, EffectViewTop = 0, EffectViewRight = 0, EffectViewBottom = 0;
  int ToneLevel = 0;
  int MosaicSize = 0;
  int SaturationLevel = 0;
  int BlurPasses = 0;
  int SharpenAmount = 0;
  int EmbossOn = 0;
  int NoiseAmount = 0;
  int OldFilmLevel = 0;
  bool FlipVertical = false;
  bool FlipHorizontal = false;
  bool PencilOn = false;
  int Rotation = 0;
  bool Merged = false;
  int MergeGroup = 0;
  std::vector<std::unique_ptr<TDVDItem>> MergeSources;  // owned
  bool Trimmed = false;
  int64_t TrimStart = 0;
  int64_t TrimEnd = 0;
  bool Cropped = false;
  int CropLeft = 0, CropRight = 0, CropTop = 0, CropBottom = 0;
  int CropViewLeft = 0, CropViewRight = 0, CropViewTop = 0, CropViewBottom = 0;
  TCropBox CropBox;
  bool Downloading = false;
  int DownloadPercent = 0;
  std::string DownloadStatus;
  bool DownloadFailed = false;                    // the transfer ended without the whole file
  std::string DownloadError;                      // why, for the row
  std::weak_ptr<DownloadControl> DownloadThread;  // not owned
  std::string DownloadLink;
  std::string SourcePage;
  std::vector<TMySub> SubtitleEvents;  // owned, sorted by StartTime
  int SubtitleCursor = 0;
  int64_t SubtitleLastTime = INT64_MIN;  // time of the last drawing; an earlier one rescans
};

}  // namespace tasks
