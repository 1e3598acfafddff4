#pragma once
// Reading and trimming the rate options of a built output option string;
// the merge uses them to give every part of one output the same rates.
// Pure functions, any thread.
#include <string>

namespace conversion {

// Only the first "-b:v ", "-b:a ", "-ar " and "-r " options of `options`,
// each with its value and the blank after it, in that order.
std::string KeepRateOptions(const std::string& options);

struct RateOptions {
  int VideoBitrate = 0;  // kilobits, from "-b:v 1500k"
  int AudioBitrate = 0;  // kilobits
  int Channels = 0;
  int SampleRate = 0;
  double FrameRate = 0;
};

// The values of "-b:v", "-b:a" (without their unit letter), "-ac", "-ar" and
// "-r"; an absent option or a value that is not a number reads as 0.
RateOptions ParseRateOptions(const std::string& options);

}  // namespace conversion
