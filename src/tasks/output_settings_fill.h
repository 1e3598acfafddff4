#pragma once
// What the output settings dialog shows for the current item: the entries of
// each list and the one selected, as plain values for the dialog to apply
// while its loading flag keeps the change handlers quiet.
#include <string>
#include <vector>

#include "profiles/tformat.h"
#include "tasks/tdvditem.h"

namespace tasks {

struct ComboFill {
  std::vector<std::string> Items;
  int Selected = -1;  // -1 only when Items is empty
};

struct OutputSettingsFill {
  ComboFill Video_size1, video_quality1, Video_FrameRate, Video_Encoder;
  ComboFill audio_quality1, Audio_SampleRate, Channels, Audio_Encoder;
  ComboFill Norm;                     // "Auto", "PAL", "NTSC"
  ComboFill Subtitle_item;            // "Keep original", "Disable", as the item has it
  std::vector<std::string> Enabled;   // control names to enable
  std::vector<std::string> Disabled;  // control names to disable
  std::vector<std::string> Emptied;   // controls whose entries are removed
};

// The entries of a comma-separated profile list, blanks trimmed.
std::vector<std::string> SplitList(const std::string& list);

// "1 Channel Mono", "2 Channels Stereo", "6 Channels", or the number.
std::string ChannelText(int channels);

// The entries of the video bit rate list for a profile's list and the video
// encoder chosen: the quality entries are offered exactly when the output
// runs on a constant-quality encoder (added after the rates when the
// profile's list lacks them, removed when the encoder has no quality).
std::vector<std::string> VideoRateEntries(const std::string& list, const std::string& ext,
                                          const std::string& video_encoder);

// The entry of that list that shows the item's choice.
std::string VideoRateEntryOf(const TDVDItem& item);

// Whether the VBR box (-qscale) serves the encoder: not for the encoders
// that run at a constant quality.
bool VbrServes(const std::string& ext, const std::string& video_encoder);

// Fills from `profile` (the current one) and `item`. An empty encoder list
// of the profile is set to "-1" (video) or "Default" (audio) in the profile
// first; an empty encoder of the item becomes "-1".
OutputSettingsFill FillOutputSettings(profiles::TFormat& profile, TDVDItem& item);

}  // namespace tasks
