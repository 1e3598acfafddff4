#include "tasks/output_settings_fill.h"

#include <QString>
#include <algorithm>

#include "tasks/text_helpers.h"

namespace tasks {
namespace {

ComboFill Fill(std::vector<std::string> items, const std::string& wanted) {
  ComboFill c;
  c.Items = std::move(items);
  auto it = std::find(c.Items.begin(), c.Items.end(), wanted);
  c.Selected = it != c.Items.end() ? int(it - c.Items.begin()) : (c.Items.empty() ? -1 : 0);
  return c;
}

}  // namespace

std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> out;
  if (QString::fromStdString(list).trimmed().isEmpty()) return out;
  for (const QString& part : QString::fromStdString(list).split(','))
    out.push_back(part.trimmed().toStdString());
  return out;
}

std::string ChannelText(int channels) {
  switch (channels) {
    case 1:
      return "1 Channel Mono";
    case 2:
      return "2 Channels Stereo";
    case 6:
      return "6 Channels";
    default:
      return std::to_string(channels);
  }
}

OutputSettingsFill FillOutputSettings(profiles::TFormat& profile, TDVDItem& item) {
  OutputSettingsFill f;
  f.Video_size1 =
      Fill(SplitList(profile.SizeList), std::to_string(item.OutWidth) + "*" + std::to_string(item.OutHeight));
  f.video_quality1 =
      Fill(SplitList(profile.VideoBitrateList), std::to_string(item.VideoBitrate / 1000) + " kbps");
  f.Video_FrameRate = Fill(SplitList(profile.FrameRateList), FloatText(item.FrameRate) + " fps");
  if (profile.VideoEnclist.empty()) profile.VideoEnclist = "-1";
  if (item.VideoEncoder.empty()) item.VideoEncoder = "-1";
  f.Video_Encoder = Fill(SplitList(profile.VideoEnclist), item.VideoEncoder);
  f.audio_quality1 =
      Fill(SplitList(profile.AudioBitrateList), FloatText(double(item.AudioBitrate) / 1000) + " kbps");
  f.Audio_SampleRate = Fill(SplitList(profile.SampleRateList), std::to_string(item.SampleRate) + " Hz");
  f.Channels = Fill(SplitList(profile.ChannelList), ChannelText(item.Channels));
  if (profile.AudioEnclist.empty()) profile.AudioEnclist = "Default";
  if (item.AudioEncoder.empty()) item.AudioEncoder = "-1";
  f.Audio_Encoder = Fill(SplitList(profile.AudioEnclist), item.AudioEncoder);
  f.Norm.Items = {"Auto", "PAL", "NTSC"};
  f.Norm.Selected = profile.Norm >= 0 && profile.Norm < 3 ? profile.Norm : 0;
  f.Subtitle_item.Items = {"Keep original", "Disable"};
  f.Subtitle_item.Selected = item.KeepSubtitles ? 0 : 1;
  f.Enabled = {"Video_size1",    "video_quality1",   "Video_FrameRate", "Video_Encoder", "AspectRatio",
               "audio_quality1", "Audio_SampleRate", "Channels",        "Audio_Encoder", "Audio_Volume",
               "Subtitle_item",  "Join_check",       "VBR_CHECK",       "Vbr_value",     "Norm"};
  f.Disabled = {"audiochannels_item", "Deinterlace_check", "Label20"};
  f.Emptied = {"audiochannels_item"};
  return f;
}

}  // namespace tasks
