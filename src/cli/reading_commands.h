#pragma once
// The commands that only read files: quintara-cli runs them itself, without
// the encoder's filter, device and sound libraries that the converting
// commands load (their start-up would cost a one-file probe more than the
// probe does).
#include <ostream>
#include <string>
#include <vector>

#include "cli/probe_command.h"
#include "cli/profiles_command.h"
#include "cli/subtitles_command.h"

namespace cli {

struct Command {
  const char* name;
  const char* usage;
  int (*run)(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
};

inline constexpr Command kReadingCommands[] = {
    {"probe", "probe FILE...   one JSON line per file with its task item", &RunProbe},
    {"profiles", "profiles        the catalogue: index, category, name, extension", &RunProfiles},
    {"subtitles", "subtitles FILE  one JSON line per subtitle event the reader takes from FILE", &RunSubtitles},
};

// The program beside quintara-cli that runs every command, the converting
// ones included.
inline constexpr const char* kEngineProgram = "quintara-cli-engine";

}  // namespace cli
