#pragma once
// Turns one local file into a task item: the probe through the decoder, the
// thumbnail, the copy of the current profile and the first estimates.
#include <QImage>
#include <memory>
#include <string>

#include "engine/ff_decoder.h"
#include "profiles/tformat.h"
#include "tasks/tdvditem.h"

namespace tasks {

struct ProbeInput {
  const profiles::TFormat* Profile = nullptr;  // the current profile (required)
  int ProfileIndex = 0;                        // its index in the catalogue
  int TaskCount = 0;                           // items already in the list
  QImage AudioPicture;                         // null: the drawn fallback
  std::string ForcedFormat;                    // demuxer to open with; empty: found from the file
  // Off where no view shows the row's picture (the command line): the item
  // keeps a null Thumbnail and no picture is decoded or scaled for it.
  bool WithThumbnail = true;
};

struct ProbeOutcome {
  std::unique_ptr<TDVDItem> Item;  // null when the file was rejected
  std::string Rejection;           // why, for a rejected file
};

// Probes `file` with `decoder` (closed again afterwards, whatever happens).
// Rejected: a file that does not open, whose first picture does not decode
// while it has video, or that is a single still picture. A rejected file
// never yields a partly filled item. With or without the thumbnail the
// item's other values and the files refused are the same. UI thread (or the
// thread that owns the decoder); never throws.
ProbeOutcome Probe(engine::TFFDecoder& decoder, const std::string& file, const ProbeInput& input);

// The thumbnail (130 x 99) of the picture at or after `position_us` of the
// file open in `d`; null when there is none.
QImage ThumbnailAt(engine::TFFDecoder& d, int64_t position_us);

// The source bit rate rule: the video stream's rate when it is plausible,
// else the overall "bitrate: " of the information text; bits per second,
// at most 10,000,000.
int64_t SourceVideoBitrateOf(int64_t stream_bitrate, const std::string& info);
// The same rate without the ceiling: what the file really holds per second.
int64_t UncappedSourceVideoBitrateOf(int64_t stream_bitrate, const std::string& info);

// The size text of the information text, shortened for the row: "110.67 KB"
// becomes "110 KB".
std::string SourceSizeTextOf(const std::string& info);

// The duration after the size check: a duration the file does not know
// (1 or less) becomes the estimate from size and bit rates when that
// exceeds six times it; a known duration stays. The rates must be the
// file's own, not ceilinged ones, or the estimate comes out too long.
int64_t CheckedDuration(int64_t duration, int64_t file_size, int64_t video_bitrate, int64_t audio_bitrate);

// "clip_avi_Output_3" for "/x/clip.avi" as the third item.
std::string OutputNameFor(const std::string& file, int task_count);

}  // namespace tasks
