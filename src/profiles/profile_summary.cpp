/*
 * Builds the summary texts, taking both codecs from the first task item when there is one and from
 * the profile otherwise.
 */
#include "profiles/profile_summary.h"

#include <algorithm>
#include <cctype>

namespace profiles {
namespace {

std::string Upper(std::string s) {
  // The unsigned char parameter matters: toupper is undefined for negative values, which bytes
  // above 127 can be as plain char.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

// "-1" and an empty name both mean the container's default encoder.
std::string CodecText(const std::string& encoder) {
  return encoder == "-1" || encoder.empty() ? "Smart Fit" : encoder;
}

}  // namespace

ProfileSummary SummaryOf(const TFormat& profile, const std::optional<ItemEncoders>& first_item) {
  ProfileSummary s;
  // substr(1) drops the dot; the empty case is split off because substr(1) throws on an empty
  // string.
  s.Format = "Format: " + Upper(profile.Ext.empty() ? std::string() : profile.Ext.substr(1));
  std::string video = first_item ? first_item->VideoEncoder : Upper(profile.VideoEncoder);
  std::string audio = first_item ? first_item->AudioEncoder : Upper(profile.AudioEncoder);
  s.VideoCodec = "Video Codec: " + CodecText(video);
  s.AudioCodec = "Audio Codec: " + CodecText(audio);
  return s;
}

}  // namespace profiles
