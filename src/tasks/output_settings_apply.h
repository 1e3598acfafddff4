#pragma once
// The other direction of the output settings dialog: its controls' texts
// written into every task item, and a snapshot of the items' output values that a declined visit puts back.
// UI thread only, like the task list.
#include <string>
#include <vector>

#include "profiles/tformat.h"
#include "profiles/user_profiles.h"
#include "tasks/task_list.h"

namespace tasks {

// The texts of the settings dialog's lists as they stand.
struct OutputSettingsTexts {
  std::string Video_size1, Video_Encoder, video_quality1, Video_FrameRate, AspectRatio;
  std::string Channels, Audio_Encoder, audio_quality1, Audio_SampleRate, Audio_Volume, Norm;
  std::string Subtitle_item;  // "Keep original" or "Disable"; another text keeps the choice
};

// Writes every rule of the dialog's table into one record. A text that is
// not a number keeps the field's old value (Volume becomes -1 instead);
// "Smart Fit" gives -1, or for the size the source's size unless the record
// is a merged item. A record that is not merged also gets a fresh
// OutputSizeText and StatusText "Ready".
void ApplySettingsToItem(TDVDItem& item, const OutputSettingsTexts& texts);

// ApplySettingsToItem for every item; for a merged item first for each of
// its sources, then for the item itself.
void ApplySettings(TaskList& list, const OutputSettingsTexts& texts);

// The item's output values as a profile record, for saving it as a user
// profile.
profiles::TFormat UserProfileValuesOf(const TDVDItem& item);

// Every item's ProfileIndex (and its sources') follows a user profile save.
void FollowShift(TaskList& list, const profiles::UserProfileShift& shift);

// The output values the dialog may change, of every item and merged source.
// The snapshot refers to the records by address: restore it only while
// those records live (one modal visit of the dialog).
class OutputValuesSnapshot {
 public:
  void Take(TaskList& list);
  // Puts the values back into the records that are still in the list.
  void Restore(TaskList& list) const;
  // Profile indexes follow a user profile saved during the visit.
  void FollowShift(const profiles::UserProfileShift& shift);
  bool empty() const { return entries_.empty(); }

 private:
  struct Values {
    int ProfileIndex;
    std::string ProfileName, ShortName, OutputExt;
    int OutWidth, OutHeight;
    int64_t VideoBitrate;
    int Quality;
    double FrameRate;
    int64_t SampleRate, AudioBitrate;
    int Channels, Interpolation, ResizeStyle, Zoom;
    std::string AudioEncoder, VideoEncoder, AspectRatio;
    int Norm, Volume, Formate;
    std::string OutputSizeText, StatusText;
    bool KeepSubtitles;
  };
  struct Entry {
    const TDVDItem* item;
    Values values;
  };
  static Values Of(const TDVDItem& item);
  static void Put(TDVDItem& item, const Values& v);
  std::vector<Entry> entries_;
};

}  // namespace tasks
