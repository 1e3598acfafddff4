/*
 * Checks that the data folder exists and that FFmpeg and SDL have the major versions of their
 * headers, and aliases two filter names onto FFmpeg's own. The calls share flags and an error text
 * under one mutex. A success leaves an older error text in place, so the text is meaningful only
 * after a false return.
 */
#include "engine/engine_libraries.h"

#include <SDL.h>

#include <filesystem>
#include <map>
#include <mutex>

#include "engine/av_ptr.h"
#include "engine/filter_names.h"

extern "C" {
#include <libavutil/log.h>
}

namespace engine {
namespace {
std::mutex state_mutex;  // guards everything below
// Never cleared once set: a later failed load returns false yet leaves this true.
bool engine_loaded = false;
bool sdl_loaded = false;
std::string last_error;

bool FolderExists(const std::string& folder) {
  std::error_code ec;
  return std::filesystem::is_directory(folder, ec);
}

bool SameMajor(unsigned runtime, unsigned built) {
  // Minor differences pass: 60.3 matches 60.16, while 61.0 does not.
  return AV_VERSION_MAJOR(runtime) == AV_VERSION_MAJOR(built);
}
}  // namespace

bool EngineLibrariesLoaded() {
  std::lock_guard<std::mutex> lock(state_mutex);
  return engine_loaded;
}

bool LoadEngineLibraries(const std::string& data_folder) {
  std::lock_guard<std::mutex> lock(state_mutex);
  if (!FolderExists(data_folder)) {
    last_error = "engine data folder missing: " + data_folder;
    return false;
  }
  if (!SameMajor(avformat_version(), LIBAVFORMAT_VERSION_INT) ||
      !SameMajor(avcodec_version(), LIBAVCODEC_VERSION_INT) ||
      !SameMajor(avutil_version(), LIBAVUTIL_VERSION_INT) ||
      !SameMajor(avfilter_version(), LIBAVFILTER_VERSION_INT) ||
      !SameMajor(swscale_version(), LIBSWSCALE_VERSION_INT) ||
      !SameMajor(swresample_version(), LIBSWRESAMPLE_VERSION_INT)) {
    last_error = "FFmpeg libraries of another major version";
    return false;
  }
  // Only the first success silences FFmpeg's log, so a level set afterwards survives a repeated
  // call.
  if (!engine_loaded) {
    av_log_set_level(AV_LOG_QUIET);
  }
  engine_loaded = true;
  return true;
}

bool SdlLibraryLoaded() {
  std::lock_guard<std::mutex> lock(state_mutex);
  return sdl_loaded;
}

bool LoadSdlLibrary(const std::string& data_folder, const std::string& /*name*/) {
  std::lock_guard<std::mutex> lock(state_mutex);
  if (!FolderExists(data_folder)) {
    last_error = "engine data folder missing: " + data_folder;
    return false;
  }
  if (!sdl_loaded) {
    SDL_version v;
    // SDL_GetVersion works before SDL_Init, so the check starts no subsystem.
    SDL_GetVersion(&v);
    if (v.major != SDL_MAJOR_VERSION) {
      last_error = "SDL of another major version";
      return false;
    }
  }
  sdl_loaded = true;
  return true;
}

bool RegisterFilter(const std::string& name) {
  static const std::map<std::string, std::string> known = {{"nativeeq", "eq"}, {"nativehue", "hue"}};
  auto it = known.find(name);
  std::lock_guard<std::mutex> lock(state_mutex);
  // The target must exist too, since an FFmpeg build can leave filters out and the alias would
  // then lead nowhere.
  if (it == known.end() || !avfilter_get_by_name(it->second.c_str())) {
    last_error = "unknown filter: " + name;
    return false;
  }
  AddFilterAlias(it->first, it->second);
  return true;
}

std::string EngineLibrariesError() {
  std::lock_guard<std::mutex> lock(state_mutex);
  return last_error;
}

}  // namespace engine
