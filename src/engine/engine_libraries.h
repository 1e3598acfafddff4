#pragma once
#include <string>

#include "engine/filter_names.h"

namespace engine {

// FFmpeg and SDL are linked system libraries. "Loading" them checks that the
// engine's data folder exists and that the FFmpeg found at run time has the
// major versions the program was built for, so that a broken installation
// still fails start-up with its own code. Main thread only.
bool EngineLibrariesLoaded();
// Fails when `data_folder` is missing or the FFmpeg libraries do not match.
bool LoadEngineLibraries(const std::string& data_folder);
bool SdlLibraryLoaded();
// Fails when `data_folder` is missing or SDL's audio cannot be initialised
// at all (no driver, not even the dummy one).
bool LoadSdlLibrary(const std::string& data_folder, const std::string& name);
// Keeps one of the engine's own filter names usable in "-vf" graphs:
// "nativeeq" stands for FFmpeg's "eq", "nativehue" for "hue".
bool RegisterFilter(const std::string& name);
// The text of the last failure of the calls above.
std::string EngineLibrariesError();

}  // namespace engine
