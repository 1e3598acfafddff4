/*
 * Works out what each list of the output settings dialog holds and which entry is selected.
 * FillOutputSettings splits the profile's comma-separated lists, renders the item's value in the
 * same wording as the entries, and lets Fill find it by exact text. It returns plain values but
 * also writes to its arguments, since empty encoder fields get a default. The encoder decides both
 * whether quality entries are offered and whether the VBR controls are enabled.
 */
#include "tasks/output_settings_fill.h"

#include <QString>
#include <algorithm>

#include "profiles/quality.h"
#include "tasks/quality_encoder.h"
#include "tasks/text_helpers.h"

namespace tasks {
namespace {

ComboFill Fill(std::vector<std::string> items, const std::string& wanted) {
  ComboFill c;
  c.Items = std::move(items);
  auto it = std::find(c.Items.begin(), c.Items.end(), wanted);
  // A value the list lacks selects the first entry, so the dialog can show something other than
  // what the item holds; an empty list gives -1.
  c.Selected = it != c.Items.end() ? int(it - c.Items.begin()) : (c.Items.empty() ? -1 : 0);
  return c;
}

}  // namespace

std::vector<std::string> VideoRateEntries(const std::string& list, const std::string& ext,
                                          const std::string& video_encoder) {
  std::vector<std::string> entries = SplitList(list);
  const bool offered = QualityEncoderFor(ext, video_encoder) != QualityEncoder::None;
  // With no constant-quality encoder, entries that name a quality are dropped and the plain rates
  // stay.
  std::erase_if(entries, [&](const std::string& e) { return !offered && profiles::QualityOfText(e); });
  // A profile without any rates keeps an empty list; the quality entries are not added to it.
  if (offered && !entries.empty())
    for (int q = profiles::kQualityHigh; q <= profiles::kQualitySmall; ++q)
      if (std::find(entries.begin(), entries.end(), profiles::QualityText(q)) == entries.end())
        entries.push_back(profiles::QualityText(q));
  return entries;
}

std::string VideoRateEntryOf(const TDVDItem& item) {
  // A valid quality wins over the bit rate; otherwise 1500000 reads "1500 kbps".
  if (profiles::ValidQuality(item.Quality)) return profiles::QualityText(item.Quality);
  return std::to_string(item.VideoBitrate / 1000) + " kbps";
}

bool VbrServes(const std::string& ext, const std::string& video_encoder) {
  return QualityEncoderFor(ext, video_encoder) == QualityEncoder::None;
}

std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> out;
  // Splitting an empty text would yield one empty entry, so a blank list returns early. Empty
  // parts between commas are kept: "a,,b" gives three entries.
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
  // The size must be spelled as in the profile's list, for example "1280*720" with a star; any
  // other spelling would miss and select the first entry.
  f.Video_size1 =
      Fill(SplitList(profile.SizeList), std::to_string(item.OutWidth) + "*" + std::to_string(item.OutHeight));
  // The item's encoder may still be empty here. That does no harm, because QualityEncoderFor
  // treats empty and "-1" alike.
  f.video_quality1 = Fill(VideoRateEntries(profile.VideoBitrateList, item.OutputExt, item.VideoEncoder),
                          VideoRateEntryOf(item));
  f.Video_FrameRate = Fill(SplitList(profile.FrameRateList), FloatText(item.FrameRate) + " fps");
  // This changes the caller's profile, not a copy. With both sides set to "-1", the item's encoder
  // matches the list's only entry.
  if (profile.VideoEnclist.empty()) profile.VideoEnclist = "-1";
  if (item.VideoEncoder.empty()) item.VideoEncoder = "-1";
  f.Video_Encoder = Fill(SplitList(profile.VideoEnclist), item.VideoEncoder);
  f.audio_quality1 =
      Fill(SplitList(profile.AudioBitrateList), FloatText(double(item.AudioBitrate) / 1000) + " kbps");
  f.Audio_SampleRate = Fill(SplitList(profile.SampleRateList), std::to_string(item.SampleRate) + " Hz");
  f.Channels = Fill(SplitList(profile.ChannelList), ChannelText(item.Channels));
  // Here the defaults differ, "Default" in the list and "-1" in the item, so the selection rests
  // on Fill's fallback to the first entry.
  if (profile.AudioEnclist.empty()) profile.AudioEnclist = "Default";
  if (item.AudioEncoder.empty()) item.AudioEncoder = "-1";
  f.Audio_Encoder = Fill(SplitList(profile.AudioEnclist), item.AudioEncoder);
  f.Norm.Items = {"Auto", "PAL", "NTSC"};
  // Norm is taken from the profile, not the item; a value outside 0 to 2 shows "Auto".
  f.Norm.Selected = profile.Norm >= 0 && profile.Norm < 3 ? profile.Norm : 0;
  f.Subtitle_item.Items = {"Keep original", "Disable"};
  f.Subtitle_item.Selected = item.KeepSubtitles ? 0 : 1;
  f.Enabled = {"Video_size1",   "video_quality1", "Video_FrameRate",  "Video_Encoder",
               "AspectRatio",   "audio_quality1", "Audio_SampleRate", "Channels",
               "Audio_Encoder", "Audio_Volume",   "Subtitle_item",    "Join_check",
               "Norm"};
  f.Disabled = {"audiochannels_item", "Deinterlace_check", "Label20"};
  // Both VBR controls go to the same side, enabled exactly when VideoRateEntries offers no quality
  // entries.
  for (const char* vbr : {"VBR_CHECK", "Vbr_value"})
    (VbrServes(item.OutputExt, item.VideoEncoder) ? f.Enabled : f.Disabled).push_back(vbr);
  f.Emptied = {"audiochannels_item"};
  return f;
}

}  // namespace tasks
