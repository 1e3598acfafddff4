#pragma once
#include <optional>
#include <string>

#include "profiles/tformat.h"

namespace profiles {

// The three lines of the profile summary beside the menu.
struct ProfileSummary {
  std::string Format;      // "Format: MP4"
  std::string VideoCodec;  // "Video Codec: LIBX264", "-1" shown as "Smart Fit"
  std::string AudioCodec;
};

// With a task list, the codecs are the first item's encoders as they stand;
// without one, the profile's own encoders in upper case.
struct ItemEncoders {
  std::string VideoEncoder;
  std::string AudioEncoder;
};
ProfileSummary SummaryOf(const TFormat& profile, const std::optional<ItemEncoders>& first_item);

}  // namespace profiles
