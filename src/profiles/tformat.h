#pragma once
#include <cstdint>
#include <string>

namespace profiles {

// One output profile: a catalogue entry of format.dat or a user profile of
// User.ini. Plain value record; copying it copies its strings.
struct TFormat {
  int Id = 0;
  std::string Ext;        // output extension with its dot, ".mp4"
  std::string ShortName;  // shown on the format button
  std::string Picture;    // menu icon name and Format/<Picture>.png
  int categoryid = 0;     // after loading: the profile menu page index
  std::string Name;
  std::string Note;
  std::string SizeList;
  std::string FrameRateList;
  std::string VideoBitrateList;
  std::string AudioBitrateList;
  std::string SampleRateList;
  std::string ChannelList;
  std::string AudioEnclist;
  std::string VideoEnclist;
  int Width = 0;  // -1 as the source; 0 x 0 is an audio-only profile
  int Height = 0;
  int64_t Video_Bitrate = 0;  // bits per second, -1 as the source
  double Frame_Rate = 0;      // frames per second, <= 0 as the source
  int64_t Sample_Rate = 0;    // Hz, -1 as the source
  int64_t Audio_Bitrate = 0;  // bits per second, -1 as the source
  int Channels = 0;           // -1 as the source
  int Interpolation = 0;
  int ResizeStyle = 0;
  int Zoom = 0;
  std::string AudioEncoder;  // "-1", "Smart Fit" or empty: container default
  std::string VideoEncoder;
  int Norm = 0;  // 0 "Auto", 1 "PAL", 2 "NTSC"
  int Formate = 0;
  // Constant quality instead of Video_Bitrate (profiles/quality.h); from the
  // Video_Bitrate line of format.dat, or the optional Quality key of User.ini.
  int Quality = 0;
  // Records added to format.dat after its first release say so in a sixth
  // header value; they sort after every earlier record, so that the indexes
  // stored in Se001.ini and User.ini keep naming the same profiles.
  int Added = 0;
  // The engine lacks an encoder the profile names: the menu does not offer it.
  bool Hidden = false;
};

// The fourteen profile menu pages, by category index.
inline constexpr int kCategoryCount = 14;
inline constexpr const char* kCategoryNames[kCategoryCount] = {
    "Custom", "Recent",  "Video", "Audio",      "HD",    "DVD/VCD", "Web",
    "Apple",  "Samsung", "HTC",   "Blackberry", "Nokia", "Sony",    "Others"};

}  // namespace profiles
