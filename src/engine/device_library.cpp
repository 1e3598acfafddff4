/*
 * Opens libavdevice by hand on the first query and keeps the outcome in one static record that
 * both public functions read; a failed attempt is not repeated.
 */
#include "engine/device_library.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

extern "C" {
#include <libavdevice/version.h>
#include <libavutil/version.h>
}

namespace engine {
namespace {
struct DeviceLibrary {
  unsigned version = 0;
  bool registered = false;
};

const DeviceLibrary& Loaded() {
  static std::once_flag once;
  static DeviceLibrary lib;
  std::call_once(once, [] {
    // With major 60, for example, this asks for libavdevice.so.60 and no other major.
    const std::string name = "libavdevice.so." + std::to_string(LIBAVDEVICE_VERSION_MAJOR);
    // Never unloaded: its formats stay registered with libavformat.
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!handle) return;
    auto version = reinterpret_cast<unsigned (*)()>(dlsym(handle, "avdevice_version"));
    auto register_all = reinterpret_cast<void (*)()>(dlsym(handle, "avdevice_register_all"));
    // Checked before anything is stored or registered, so a mismatch leaves version 0 and
    // registered false.
    if (!version || !register_all || AV_VERSION_MAJOR(version()) != LIBAVDEVICE_VERSION_MAJOR) return;
    lib.version = version();
    register_all();
    lib.registered = true;
  });
  return lib;
}
}  // namespace

bool RegisterDevices() { return Loaded().registered; }

unsigned DeviceLibraryVersion() { return Loaded().version; }

}  // namespace engine
