#include "editing/trim_section.h"

#include <gtest/gtest.h>

#include "editing/frame_timing.h"
#include "tasks/text_helpers.h"

namespace {

using namespace editing;

constexpr int64_t kD = 10000000;  // a 10 s item

TEST(TrimGeometry, MarkersBarsAndTimesFollowTheTrack) {
  // The start marker stands at 7 plus the scaled time and the end marker at 17 plus it: half of
  // the item is 433 pixels, hence 440 and 450. In the last case integer division makes 34641 us,
  // or 2.9999 pixels, which must round to 3 and not drop to 2.
  struct Case {
    int64_t t;
    int start_left, end_left;
  } cases[] = {
      {0, 7, 17},
      {kD, 873, 883},
      {kD / 2, 440, 450},
      {5773, 7, 17},           // 0.4997 pixel rounds down
      {kD / 866 * 3, 10, 20},  // three pixels
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    EXPECT_EQ(StartLeft(c.t, kD), c.start_left);
    EXPECT_EQ(EndLeft(c.t, kD), c.end_left);
  }
  EXPECT_EQ(StartTimeAt(7, kD), 0);
  EXPECT_EQ(EndTimeAt(883, kD), kD);
  EXPECT_EQ(StartTimeAt(440, kD), 5000000);  // 433 * 10 s / 866
  EXPECT_EQ(EndTimeAt(18, kD), 11547);       // 11547.34 rounded
  // Both markers at their ends: the range bar covers the track.
  EXPECT_EQ(RangeBar(7, 883).Left, 17);
  // The bar runs from 10 pixels right of the start marker's position to the end marker's position:
  // 883 - 17 = 866.
  EXPECT_EQ(RangeBar(7, 883).Width, 866);
  EXPECT_EQ(PlayheadWidth(0, kD), 0);
  EXPECT_EQ(PlayheadWidth(kD, kD), 866);
  EXPECT_EQ(PlayheadWidth(kD / 4, kD), 216);  // 216.5 rounds to even
  // A position of an empty file draws nothing rather than dividing by zero.
  EXPECT_EQ(PlayheadWidth(5, 0), 4330);
}

TEST(TrimGeometry, DragsStayInsideTheirLimits) {
  struct Case {
    const char* what;
    MarkerLefts before;
    TrimMarker which;
    int dx;
    MarkerLefts after;
  } cases[] = {
      {"start moves right", {7, 883}, kStartMarker, 100, {107, 883}},
      {"start cannot pass the track's start", {10, 883}, kStartMarker, -5, {10, 883}},
      {"start may reach 7", {10, 883}, kStartMarker, -3, {7, 883}},
      {"end moves left", {7, 883}, kEndMarker, -100, {7, 783}},
      {"end never reaches 883 by dragging", {7, 870}, kEndMarker, 13, {7, 870}},
      {"end up to 882", {7, 870}, kEndMarker, 12, {7, 882}},
      {"start pushed against the end keeps 11 apart", {400, 420}, kStartMarker, 15, {409, 420}},
      // Pushing the end against the start moves the start back.
      {"end pushed against the start keeps 11 apart", {400, 420}, kEndMarker, -15, {394, 405}},
      {"start next to the end does not move, and keeps 11 apart", {410, 420}, kStartMarker, -50, {409, 420}},
      {"end next to the start does not move either", {400, 410}, kEndMarker, 50, {399, 410}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A move past a limit is refused whole, not shortened: from 10, a drag of -5 would give 5, so
    // the marker stays at 10 and does not stop at 7. The gap of 11 is then restored by shifting
    // the start marker, whichever one was dragged: an end moved to 405 puts the start at 394.
    MarkerLefts m = DragMarker(c.before, c.which, c.dx);
    EXPECT_EQ(m.Start, c.after.Start);
    EXPECT_EQ(m.End, c.after.End);
  }
}

TEST(TrimState, OpeningAndOkFollowTheTrimmedRule) {
  tasks::TDVDItem item;
  item.Duration = kD;
  item.TrimStart = 0;
  item.TrimEnd = kD;
  item.VideoBitrate = 1000000;
  item.AudioBitrate = 128000;
  // Never trimmed: both markers at their ends, the length is the duration.
  TrimState s = StateFor(item);
  EXPECT_EQ(s.ClipLength, kD);
  EXPECT_EQ(MarkersFor(item).Start, 7);
  EXPECT_EQ(MarkersFor(item).End, 883);

  struct Case {
    int64_t start, end;
    bool trimmed;
  } cases[] = {{0, kD, false}, {0, kD - 1, true}, {1, kD, true}, {2000000, 3000000, true}};
  // Only a section from 0 to the full duration counts as untrimmed; one microsecond off at either
  // end is a trim. The item keeps the last case, 2 s to 3 s, and the checks after the loop rely on
  // it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    s.ClipStart = c.start;
    s.ClipEnd = c.end;
    // The test sets no ClipLength for these sections, so the size estimate has to follow from the
    // two times.
    StoreSection(item, s);
    EXPECT_EQ(item.TrimStart, c.start);
    EXPECT_EQ(item.TrimEnd, c.end);
    EXPECT_EQ(item.Trimmed, c.trimmed);
    EXPECT_EQ(item.StatusText, "Ready");
  }
  // The estimate covers the section only: 1 s at 1128 kb/s.
  EXPECT_EQ(item.OutputSizeText, tasks::OutputSizeEstimate(1000000, 1000000, 128000, 0, 0));
  // A trimmed item opens with its markers where its times are.
  EXPECT_EQ(MarkersFor(item).Start, StartLeft(2000000, kD));
  EXPECT_EQ(MarkersFor(item).End, EndLeft(3000000, kD));
}

TEST(TrimState, PositionsPauseTheSectionAndSnapTheMovedMarker) {
  TrimState s;
  s.ClipStart = 1000000;
  s.ClipEnd = 3000000;
  PositionOutcome o = ApplyPosition(s, 2000000, kD);
  // 2 s of 10 s is 173.2 pixels.
  EXPECT_EQ(o.Playhead, 173);
  EXPECT_FALSE(o.Pause);
  EXPECT_FALSE(o.Snapped);
  s.PlaySection = true;
  EXPECT_FALSE(ApplyPosition(s, 3000000, kD).Pause);  // at the end, not past it
  EXPECT_TRUE(ApplyPosition(s, 3000001, kD).Pause);
  // As the flag stays set, a later position past the end asks for a pause again.
  EXPECT_TRUE(s.PlaySection);  // stays set
  // A snap moves the last-moved marker's time, once.
  s.ClipMarker = kEndMarker;
  s.SnapMarker = true;
  EXPECT_TRUE(ApplyPosition(s, 2520000, kD).Snapped);
  EXPECT_EQ(s.ClipEnd, 2520000);
  // The length follows the snapped end: 2520000 - 1000000.
  EXPECT_EQ(s.ClipLength, 1520000);
  EXPECT_FALSE(s.SnapMarker);
  // The first snap cleared SnapMarker, so this position leaves the end alone.
  EXPECT_FALSE(ApplyPosition(s, 2600000, kD).Snapped);
  EXPECT_EQ(s.ClipEnd, 2520000);
  s.ClipMarker = kStartMarker;
  s.SnapMarker = true;
  ApplyPosition(s, 40000, kD);
  EXPECT_EQ(s.ClipStart, 40000);
}

// Whatever moved a marker, the section stays inside the item and in order;
// the marker that passed the other takes it along.
TEST(TrimState, MovedMarkersKeepTheSectionInOrder) {
  struct Case {
    int marker;
    int64_t start, end;  // after the move
    int64_t want_start, want_end;
  } cases[] = {
      {kStartMarker, 1000000, 3000000, 1000000, 3000000},  // in order: untouched
      {kStartMarker, 3500000, 3000000, 3500000, 3500000},  // start past the end
      {kEndMarker, 1000000, 400000, 400000, 400000},       // end before the start
      {kStartMarker, -40000, 3000000, 0, 3000000},         // before the file
      {kEndMarker, 1000000, kD + 40000, 1000000, kD},      // past the file's end
  };
  for (const Case& c : cases) {
    TrimState s;
    s.ClipMarker = c.marker;
    s.ClipStart = c.start;
    s.ClipEnd = c.end;
    KeepSectionInOrder(s, kD);
    EXPECT_EQ(s.ClipStart, c.want_start) << c.start << " " << c.end;
    EXPECT_EQ(s.ClipEnd, c.want_end) << c.start << " " << c.end;
    EXPECT_EQ(s.ClipLength, c.want_end - c.want_start);
  }
  // A snap that lands the end before the start keeps the order too.
  TrimState s;
  s.Duration = kD;
  s.ClipStart = 2000000;
  s.ClipEnd = 3000000;
  s.ClipMarker = kEndMarker;
  s.SnapMarker = true;
  ApplyPosition(s, 1960000, kD);
  EXPECT_EQ(s.ClipStart, 1960000);
  EXPECT_EQ(s.ClipEnd, 1960000);
}

TEST(FrameTiming, PicturesLastTheirSourcesFrameTime) {
  EXPECT_EQ(editing::FrameDuration(25.0), 40000);
  EXPECT_EQ(editing::FrameDuration(30000, 1001), 33367);
  EXPECT_EQ(editing::FrameDuration(0, 0), 40000);  // unknown: a 25th of a second
  EXPECT_EQ(editing::FrameDuration(0.0), 40000);
  // Shown at 1.00 s, 40 ms pictures: nothing before 1.04 s, then one, and
  // two (a catch-up) once a whole picture late.
  EXPECT_EQ(editing::PicturesDue(1000000, 40000, 1039999), 0);
  EXPECT_EQ(editing::PicturesDue(1000000, 40000, 1040000), 1);
  EXPECT_EQ(editing::PicturesDue(1000000, 40000, 1079999), 1);
  EXPECT_EQ(editing::PicturesDue(1000000, 40000, 1080000), 2);
  EXPECT_EQ(editing::PicturesDue(1000000, 40000, 9000000), 2);
}

TEST(TrimState, StreamNumbersOfTheChosenEntries) {
  // The stream number is the last part of an entry, after a comma or a space. The first entry has
  // other commas and the number 44100 before it, which must not be taken.
  const std::vector<std::string> audio = {"English aac (LC), 44100 Hz, stereo,1", "Language 2", "Weird",
                                          "None"};
  EXPECT_EQ(AudioStreamOf(audio, 0), 1);
  EXPECT_EQ(AudioStreamOf(audio, 1), 2);
  EXPECT_EQ(AudioStreamOf(audio, 2), 1);  // unreadable: 1
  EXPECT_EQ(AudioStreamOf(audio, 3), -1);
  // An index past the list gives -1, as "None" does.
  EXPECT_EQ(AudioStreamOf(audio, 9), -1);
  const std::vector<std::string> subs = {"None", "English,3", "Subtitle 4", "Add subtitle"};
  EXPECT_EQ(SubtitleStreamOf(subs, 0), -1);
  EXPECT_EQ(SubtitleStreamOf(subs, 1), 3);
  EXPECT_EQ(SubtitleStreamOf(subs, 2), 4);
  // Unlike an audio entry, a subtitle entry without a number gives -1 and not 1.
  EXPECT_EQ(SubtitleStreamOf(subs, 3), -1);
}

TEST(TrimState, VolumeAndSteps) {
  EXPECT_EQ(VolumeFor(0), 0);
  EXPECT_EQ(VolumeFor(58), 128);
  // The slider's 58 steps spread over 128 volume levels: 29 * 128 / 58 = 64.
  EXPECT_EQ(VolumeFor(29), 64);
  EXPECT_EQ(VolumeFor(1), 2);     // 2.207
  EXPECT_EQ(VolumeFor(99), 128);  // clamped
  // A step has arrived once the position has moved past the old one in the step's direction; an
  // equal position does not count.
  EXPECT_TRUE(StepArrived(1, 100, 101));
  EXPECT_FALSE(StepArrived(1, 100, 100));
  EXPECT_TRUE(StepArrived(-1, 100, 99));
  EXPECT_FALSE(StepArrived(-1, 100, 100));
}

}  // namespace
