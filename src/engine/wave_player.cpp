#include "engine/wave_player.h"

#include <SDL.h>

namespace engine {
namespace {
SDL_AudioDeviceID device = 0;
bool audio_ready = false;
}  // namespace

void StopWave() {
  if (device) SDL_CloseAudioDevice(device);
  device = 0;
}

bool PlayWaveAsync(const std::string& path) {
  StopWave();
  if (!audio_ready) {
    // SDL would otherwise turn SIGTERM and SIGINT into quit events that
    // nobody reads, and the program could no longer be ended by a signal.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    audio_ready = true;
  }
  SDL_AudioSpec spec;
  Uint8* data = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV(path.c_str(), &spec, &data, &length)) return false;
  spec.callback = nullptr;
  device = SDL_OpenAudioDevice(nullptr, 0, &spec, nullptr, 0);
  bool ok = device != 0 && SDL_QueueAudio(device, data, length) == 0;
  SDL_FreeWAV(data);
  if (!ok) {
    StopWave();
    return false;
  }
  SDL_PauseAudioDevice(device, 0);
  return true;
}

}  // namespace engine
