#pragma once
// The trim dialog's arithmetic: where its markers and bars lie for a time,
// which time a marker's place stands for, how a drag moves the markers, what
// a player position does to the section, and what OK stores in the item.
// Pure values in, values out; the dialog only shows the results.
#include <cstdint>
#include <string>
#include <vector>

#include "tasks/tdvditem.h"

namespace editing {

// Client geometry of the 900 x 600 dialog's time track.
inline constexpr int kTrackWidth = 866;
inline constexpr int kStartMin = 7;    // start marker's left at time 0
inline constexpr int kEndMax = 883;    // end marker's left at the duration
inline constexpr int kTrackLeft = 17;  // range and playhead bars start here
inline constexpr int kKnobMin = 180, kKnobMax = 238;

enum TrimMarker { kStartMarker = 1, kEndMarker = 2 };

// The section being edited (the dialog's program-wide state; the main
// window's position handler reads and writes it through the dialog).
struct TrimState {
  int64_t ClipStart = 0;
  int64_t ClipEnd = 0;
  int64_t ClipLength = 0;
  int ClipMarker = kStartMarker;  // the marker moved last; stepping acts on it
  bool PlaySection = false;       // pause once the position passes ClipEnd
  bool SnapMarker = false;        // the next position overwrites the last-moved marker
  bool MarkerHeld = false;        // a marker is being dragged
  int64_t Duration = 0;           // the item's; the markers stay inside it
};

// Marker lefts for a time t of a duration d (rounded, halves to even).
int StartLeft(int64_t t, int64_t d);
int EndLeft(int64_t t, int64_t d);
// Times for marker lefts (rounded).
int64_t StartTimeAt(int start_left, int64_t d);
int64_t EndTimeAt(int end_left, int64_t d);

struct Bar {
  int Left = 0;
  int Width = 0;
};
// The selected-range bar between the two markers.
Bar RangeBar(int start_left, int end_left);
// Width of the playhead bar at position p of a file of duration f.
int PlayheadWidth(int64_t p, int64_t f);

struct MarkerLefts {
  int Start = kStartMin;
  int End = kEndMax;
};
// One mouse move of a held marker by dx pixels: the marker moves only
// inside its limits, and the two never come closer than 11 pixels.
MarkerLefts DragMarker(MarkerLefts m, TrimMarker which, int dx);

// What a position event does while the dialog shows.
struct PositionOutcome {
  int Playhead = 0;
  bool Pause = false;    // "Play section" passed the end
  bool Snapped = false;  // the last-moved marker took the position
};
PositionOutcome ApplyPosition(TrimState& s, int64_t p, int64_t file_duration);

// Opening: the state for an item, and where its markers go.
TrimState StateFor(const tasks::TDVDItem& item);
MarkerLefts MarkersFor(const tasks::TDVDItem& item);

// OK: stores the section, the trimmed flag, the size estimate and the status.
void StoreSection(tasks::TDVDItem& item, const TrimState& s);
// The flag OK stores: any start, or an end short of the duration.
bool IsTrimmed(int64_t clip_start, int64_t clip_end, int64_t duration);

// Stream numbers of the chosen audio and subtitle entries ("Language 2",
// "English aac, stereo,1"); -1 for "None" and for a subtitle entry without
// a number ("Add subtitle"); an audio entry without one reads 1.
int AudioStreamOf(const std::vector<std::string>& tracks, int index);
int SubtitleStreamOf(const std::vector<std::string>& subtitles, int index);

// The volume for a volume bar width (0..58): 0..128.
int VolumeFor(int bar_width);

// After a marker moved (a drag's snap, a frame step): both times inside
// 0 .. duration (0: unknown, no upper bound), and a marker carried past the other takes the other along,
// so the section never ends before it starts.
void KeepSectionInOrder(TrimState& s, int64_t duration);

// Next (+1) or Previous (-1) frame step: from the player's position p0
// after the first seek, whether position p has gone past it.
bool StepArrived(int direction, int64_t p0, int64_t p);

}  // namespace editing
