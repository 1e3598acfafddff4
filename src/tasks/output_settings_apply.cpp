/*
 * Writes the texts of the settings dialog into task items, and can save and put back the values it
 * overwrites. ApplySettings passes each record to ApplySettingsToItem, whose helpers parse one
 * control's text apiece and mostly fall back to the field's present value. OutputValuesSnapshot
 * works beside this: Take must run before the settings are applied, and Restore then matches
 * records by address. FollowShift exists for both the list and the snapshot, so that profile
 * indexes in either stay right after a user profile is saved.
 */
#include "tasks/output_settings_apply.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

#include "profiles/quality.h"
#include "tasks/quality_encoder.h"
#include "tasks/text_helpers.h"

namespace tasks {
namespace {

constexpr const char* kSmartFit = "Smart Fit";

std::string Trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// The whole text (blanks around it dropped) as a number, or nothing.
template <typename T>
std::optional<T> Number(const std::string& text) {
  std::string s = Trimmed(text);
  if (s.empty()) return std::nullopt;
  // std::from_chars does not accept a leading plus sign, so it is stepped over here.
  const char* first = s.data() + (s[0] == '+' ? 1 : 0);
  T v{};
  auto [end, ec] = std::from_chars(first, s.data() + s.size(), v);
  // The number must use up the whole text: "128 kbps" gives nothing, which is why callers cut the
  // unit off first.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  // std::from_chars reads "inf" and "nan" as valid floating-point values; they must not reach a
  // rate field.
  if constexpr (std::is_floating_point_v<T>)
    if (!std::isfinite(v)) return std::nullopt;
  return v;
}

// Without a blank, find returns npos and substr then yields the whole text.
std::string UpToBlank(const std::string& text) { return text.substr(0, text.find(' ')); }

// Cuts "29.97 fps" to "29.97". A run such as "1.2.3" is collected whole and then turned down by
// Number.
std::string LeadingDigitsAndPoints(const std::string& text) {
  size_t n = 0;
  while (n < text.size() && (std::isdigit(static_cast<unsigned char>(text[n])) || text[n] == '.')) ++n;
  return text.substr(0, n);
}

bool IsSmartFit(const std::string& text) { return text.find(kSmartFit) != std::string::npos; }

int64_t LengthOf(const TDVDItem& item) {
  return item.Trimmed ? item.TrimEnd - item.TrimStart : item.Duration;
}

void ApplySize(TDVDItem& item, const std::string& text) {
  if (IsSmartFit(text)) {
    // A merged item keeps its own size under "Smart Fit"; its sources, passed in as records of
    // their own, take their source sizes.
    if (!item.Merged) {
      item.OutWidth = item.SourceWidth;
      item.OutHeight = item.SourceHeight;
    }
    return;
  }
  size_t star = text.find('*');
  if (star == std::string::npos) return;
  // Each half falls back by itself: "1280*720" sets both, while "1280*x" sets the width and leaves
  // the height.
  item.OutWidth = Number<int>(text.substr(0, star)).value_or(item.OutWidth);
  item.OutHeight = Number<int>(text.substr(star + 1)).value_or(item.OutHeight);
}

void ApplyRates(TDVDItem& item, const OutputSettingsTexts& t) {
  // Quality is derived from the same text as the bit rate, so picking a plain rate also replaces
  // an earlier quality choice.
  item.Quality = profiles::QualityOfText(t.video_quality1);
  if (IsSmartFit(t.video_quality1))
    item.VideoBitrate = -1;
  else
    item.VideoBitrate =
        Number<int64_t>(UpToBlank(t.video_quality1)).value_or(item.VideoBitrate / 1000) * 1000;

  if (IsSmartFit(t.audio_quality1)) {
    item.AudioBitrate = -1;
  } else {
    // Worked in double so that fractions of a kilobit survive: "127.5 kbps" becomes 127500, and a
    // kept 128500 passes through 128.5 unchanged.
    double k = Number<double>(UpToBlank(t.audio_quality1)).value_or(double(item.AudioBitrate) / 1000);
    item.AudioBitrate = RoundHalfEven(k * 1000);
  }

  if (IsSmartFit(t.Video_FrameRate))
    item.FrameRate = -1.0;
  else
    item.FrameRate = Number<double>(LeadingDigitsAndPoints(t.Video_FrameRate)).value_or(item.FrameRate);

  // The rate must be whole: "44100 Hz" gives 44100, but "44.1 kHz" leaves "44.1", which is no
  // integer, so the old rate stays.
  if (IsSmartFit(t.Audio_SampleRate))
    item.SampleRate = -1;
  else
    item.SampleRate = Number<int64_t>(LeadingDigitsAndPoints(t.Audio_SampleRate)).value_or(item.SampleRate);
}

void ApplyChannels(TDVDItem& item, const std::string& text) {
  if (IsSmartFit(text)) {
    item.Channels = -1;
    return;
  }
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return;
  int c = text[0] - '0';
  // Only the first digit counts, and 5 to 9 all become 6: "2 Channels Stereo" gives 2, "5.1" gives
  // 6.
  item.Channels = c > 4 ? 6 : c;
}

}  // namespace

// Size, rates and encoder have to be written before the size estimate at the end, which reads them
// back from the item.
void ApplySettingsToItem(TDVDItem& item, const OutputSettingsTexts& t) {
  ApplySize(item, t.Video_size1);
  ApplyRates(item, t);
  item.VideoEncoder = t.Video_Encoder;
  item.AudioEncoder = t.Audio_Encoder;
  item.AspectRatio = t.AspectRatio;
  item.Norm = Number<int>(t.Norm).value_or(item.Norm);
  ApplyChannels(item, t.Channels);
  // An unreadable volume does not keep the old value as the other numbers do; it becomes -1.
  item.Volume = Number<int>(t.Audio_Volume).value_or(-1);
  if (t.Subtitle_item == "Keep original" || t.Subtitle_item == "Disable")
    item.KeepSubtitles = t.Subtitle_item == "Keep original";
  if (!item.Merged) {
    item.OutputSizeText = ItemSizeEstimate(item, LengthOf(item), item.VideoBitrate, item.AudioBitrate);
    item.StatusText = "Ready";
  }
}

void ApplySettings(TaskList& list, const OutputSettingsTexts& texts) {
  for (auto& item : list.items()) {
    for (auto& source : item->MergeSources) ApplySettingsToItem(*source, texts);
    ApplySettingsToItem(*item, texts);
  }
}

// Copies the values as they stand, -1 for "Smart Fit" included. Fields of the profile record not
// set here, such as its choice lists, keep their defaults for the caller to fill.
profiles::TFormat UserProfileValuesOf(const TDVDItem& item) {
  profiles::TFormat v;
  v.Width = item.OutWidth;
  v.Height = item.OutHeight;
  v.Video_Bitrate = item.VideoBitrate;
  v.Frame_Rate = item.FrameRate;
  v.Sample_Rate = item.SampleRate;
  v.Audio_Bitrate = item.AudioBitrate;
  v.Channels = item.Channels;
  v.Interpolation = item.Interpolation;
  v.ResizeStyle = item.ResizeStyle;
  v.Zoom = item.Zoom;
  v.AudioEncoder = item.AudioEncoder;
  v.VideoEncoder = item.VideoEncoder;
  v.Norm = item.Norm;
  v.Formate = item.Formate;
  v.Quality = item.Quality;
  return v;
}

void FollowShift(TaskList& list, const profiles::UserProfileShift& shift) {
  for (auto& item : list.items()) {
    for (auto& s : item->MergeSources) s->ProfileIndex = shift.MapOrBase(s->ProfileIndex);
    item->ProfileIndex = shift.MapOrBase(item->ProfileIndex);
  }
}

OutputValuesSnapshot::Values OutputValuesSnapshot::Of(const TDVDItem& i) {
  // The values are matched to the members of Values by position. Many neighbours share a type, so
  // a swapped pair would still compile; keep this order equal to the declaration.
  return {i.ProfileIndex,  i.ProfileName, i.ShortName, i.OutputExt,      i.OutWidth,     i.OutHeight,
          i.VideoBitrate,  i.Quality,     i.FrameRate, i.SampleRate,     i.AudioBitrate, i.Channels,
          i.Interpolation, i.ResizeStyle, i.Zoom,      i.AudioEncoder,   i.VideoEncoder, i.AspectRatio,
          i.Norm,          i.Volume,      i.Formate,   i.OutputSizeText, i.StatusText,   i.KeepSubtitles};
}

// Must cover the same fields as Of: one added to Values but left out here would be saved and never
// put back.
void OutputValuesSnapshot::Put(TDVDItem& i, const Values& v) {
  i.ProfileIndex = v.ProfileIndex;
  i.ProfileName = v.ProfileName;
  i.ShortName = v.ShortName;
  i.OutputExt = v.OutputExt;
  i.OutWidth = v.OutWidth;
  i.OutHeight = v.OutHeight;
  i.VideoBitrate = v.VideoBitrate;
  i.Quality = v.Quality;
  i.FrameRate = v.FrameRate;
  i.SampleRate = v.SampleRate;
  i.AudioBitrate = v.AudioBitrate;
  i.Channels = v.Channels;
  i.Interpolation = v.Interpolation;
  i.ResizeStyle = v.ResizeStyle;
  i.Zoom = v.Zoom;
  i.AudioEncoder = v.AudioEncoder;
  i.VideoEncoder = v.VideoEncoder;
  i.AspectRatio = v.AspectRatio;
  i.Norm = v.Norm;
  i.Volume = v.Volume;
  i.Formate = v.Formate;
  i.OutputSizeText = v.OutputSizeText;
  i.StatusText = v.StatusText;
  i.KeepSubtitles = v.KeepSubtitles;
}

void OutputValuesSnapshot::Take(TaskList& list) {
  // Clearing first makes a second Take replace the earlier snapshot instead of adding to it.
  entries_.clear();
  for (auto& item : list.items()) {
    for (auto& s : item->MergeSources) entries_.push_back({s.get(), Of(*s)});
    entries_.push_back({item.get(), Of(*item)});
  }
}

void OutputValuesSnapshot::FollowShift(const profiles::UserProfileShift& shift) {
  // Only the stored copies change, so a later Restore writes indexes that fit the profile list
  // after the save.
  for (Entry& e : entries_) e.values.ProfileIndex = shift.MapOrBase(e.values.ProfileIndex);
}

void OutputValuesSnapshot::Restore(TaskList& list) const {
  // Walks the records now in the list and looks each up by address. Saved pointers are compared
  // but never dereferenced, so an entry for a removed record is passed over, and a record with no
  // entry is left alone.
  auto put = [this](TDVDItem& i) {
    for (const Entry& e : entries_)
      if (e.item == &i) Put(i, e.values);
  };
  for (auto& item : list.items()) {
    for (auto& s : item->MergeSources) put(*s);
    put(*item);
  }
}

}  // namespace tasks
