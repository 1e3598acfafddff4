#pragma once
// The programs behind quintara-cli. quintara-cli itself links no library of
// the project: it starts quintara-cli-read for the commands that only read
// files, which loads no more libraries than they call (a one-file probe
// would otherwise spend more time loading the encoder's filter, device and
// sound libraries than probing), and quintara-cli-engine for the others.
#include <cstring>

namespace cli {

inline constexpr const char* kReadingCommandNames[] = {"probe", "profiles", "subtitles"};
inline constexpr const char* kReadProgram = "quintara-cli-read";
inline constexpr const char* kEngineProgram = "quintara-cli-engine";

inline bool IsReadingCommand(const char* name) {
  for (const char* n : kReadingCommandNames)
    if (std::strcmp(n, name) == 0) return true;
  return false;
}

}  // namespace cli
