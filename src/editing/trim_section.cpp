/*
 * Scales times to marker pixels and back, both over kTrackWidth, and works out how a drag or a
 * player position changes the section. StateFor and MarkersFor start from an item, ApplyPosition
 * and KeepSectionInOrder change the TrimState, and StoreSection writes the result back. The stream
 * and volume helpers stand apart from that state.
 */
#include "editing/trim_section.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "tasks/text_helpers.h"

namespace editing {
namespace {

int64_t Scaled(double v) { return tasks::RoundHalfEven(v); }
// Turns an unknown (zero) or negative duration into 1, so the divisions below stay defined.
int64_t Safe(int64_t d) { return d > 0 ? d : 1; }

// Accepts the text after `at` only when all of it is a number: "Language 2" gives 2 at its blank,
// while "English aac (LC), 44100 Hz, stereo,1" fails there on "aac" and is read after the last
// comma.
bool NumberFrom(const std::string& entry, size_t at, int* n) {
  if (at == std::string::npos) return false;
  const char* b = entry.data() + at + 1;
  const char* e = entry.data() + entry.size();
  auto [p, ec] = std::from_chars(b, e, *n);
  return ec == std::errc() && p == e && b != e;
}

// The stream number of a list entry: after the first blank ("Language 2"),
// else after the last comma, where the probe's entries carry it
// ("English aac (LC), 44100 Hz, stereo,1").
bool EntryStream(const std::string& entry, int* n) {
  return NumberFrom(entry, entry.find(' '), n) || NumberFrom(entry, entry.rfind(','), n);
}

}  // namespace

int StartLeft(int64_t t, int64_t d) { return kStartMin + int(Scaled(double(t) * kTrackWidth / Safe(d))); }
// At t == d this gives 17 + 866 = 883, which is kEndMax.
int EndLeft(int64_t t, int64_t d) { return kTrackLeft + int(Scaled(double(t) * kTrackWidth / Safe(d))); }
int64_t StartTimeAt(int start_left, int64_t d) {
  return Scaled(double(start_left - kStartMin) * d / kTrackWidth);
}
int64_t EndTimeAt(int end_left, int64_t d) { return Scaled(double(end_left - kTrackLeft) * d / kTrackWidth); }

// The bar fills the gap between the markers: 17 wide 866 with both at
// their ends.
Bar RangeBar(int start_left, int end_left) { return {start_left + 10, end_left - start_left - 10}; }

int PlayheadWidth(int64_t p, int64_t f) { return int(Scaled(double(p) / Safe(f) * kTrackWidth)); }

MarkerLefts DragMarker(MarkerLefts m, TrimMarker which, int dx) {
  if (which == kStartMarker) {
    const int moved = m.Start + dx;
    // The gap is tested before the move, so a large step can pass the other marker; the check
    // after the branches then pulls it back: Start 100, End 200 and dx 150 give 250, then 189.
    if (moved > kStartMin - 1 && m.Start < m.End - 10) m.Start = moved;
  } else {
    const int moved = m.End + dx;
    if (moved < kEndMax && m.Start + 10 < m.End) m.End = moved;
  }
  if (m.Start >= m.End - 10) m.Start = m.End - 11;
  if (m.Start + 10 >= m.End) m.End = m.Start + 11;
  return m;
}

PositionOutcome ApplyPosition(TrimState& s, int64_t p, int64_t file_duration) {
  PositionOutcome o;
  o.Playhead = PlayheadWidth(p, file_duration);
  // Decided before a snap can replace ClipEnd with p.
  o.Pause = s.PlaySection && p > s.ClipEnd;
  if (s.SnapMarker) {
    (s.ClipMarker == kEndMarker ? s.ClipEnd : s.ClipStart) = p;
    KeepSectionInOrder(s, s.Duration);
    // One position only: later ones move the playhead and leave the markers alone.
    s.SnapMarker = false;
    o.Snapped = true;
  }
  return o;
}

TrimState StateFor(const tasks::TDVDItem& item) {
  TrimState s;
  s.ClipStart = item.TrimStart;
  s.ClipEnd = item.TrimEnd;
  s.ClipLength = s.ClipEnd - s.ClipStart;
  s.Duration = item.Duration;
  return s;
}

MarkerLefts MarkersFor(const tasks::TDVDItem& item) {
  if (!item.Trimmed) return {};
  return {StartLeft(item.TrimStart, item.Duration), EndLeft(item.TrimEnd, item.Duration)};
}

bool IsTrimmed(int64_t clip_start, int64_t clip_end, int64_t duration) {
  return clip_start != 0 || clip_end != duration;
}

void StoreSection(tasks::TDVDItem& item, const TrimState& s) {
  item.TrimStart = s.ClipStart;
  item.TrimEnd = s.ClipEnd;
  item.Trimmed = IsTrimmed(s.ClipStart, s.ClipEnd, item.Duration);
  item.OutputSizeText =
      tasks::OutputSizeEstimate(item.TrimEnd - item.TrimStart, item.VideoBitrate, item.AudioBitrate,
                                item.SourceVideoBitrate, item.SourceAudioBitrate);
  item.StatusText = "Ready";
}

int AudioStreamOf(const std::vector<std::string>& tracks, int index) {
  if (index < 0 || index >= int(tracks.size())) return -1;
  if (tracks[size_t(index)] == "None") return -1;
  int n = 0;
  return EntryStream(tracks[size_t(index)], &n) ? n : 1;
}

int SubtitleStreamOf(const std::vector<std::string>& subtitles, int index) {
  if (index < 0 || index >= int(subtitles.size())) return -1;
  int n = 0;
  return subtitles[size_t(index)] != "None" && EntryStream(subtitles[size_t(index)], &n) ? n : -1;
}

// The factor is 128 / 58, so a width of 29 gives 64.
int VolumeFor(int bar_width) { return int(Scaled(std::clamp(bar_width, 0, 58) * 2.206896551724137931)); }

void KeepSectionInOrder(TrimState& s, int64_t duration) {
  // An unknown duration (0) bounds nothing above.
  const int64_t top = duration > 0 ? duration : INT64_MAX;
  s.ClipStart = std::clamp<int64_t>(s.ClipStart, 0, top);
  s.ClipEnd = std::clamp<int64_t>(s.ClipEnd, 0, top);
  if (s.ClipEnd < s.ClipStart) {
    // The marker moved last keeps its time: ClipStart 5000 and ClipEnd 3000 become 3000 and 3000
    // after an end move, 5000 and 5000 otherwise.
    if (s.ClipMarker == kEndMarker)
      s.ClipStart = s.ClipEnd;
    else
      s.ClipEnd = s.ClipStart;
  }
  s.ClipLength = s.ClipEnd - s.ClipStart;
}

bool StepArrived(int direction, int64_t p0, int64_t p) { return direction > 0 ? p > p0 : p < p0; }

}  // namespace editing
