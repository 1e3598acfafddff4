/*
 * Decides by encoder name whether a codec call takes one process-wide lock, and returns the guard
 * its caller must hold for the whole call.
 */
#include "engine/codec_init_lock.h"

#include <cstring>

namespace engine {

bool SharesGlobalTables(const AVCodec* codec) {
  return codec && (std::strcmp(codec->name, "libxvid") == 0 || std::strcmp(codec->name, "libsvtav1") == 0);
}

std::shared_mutex& GlobalTablesLock() {
  static std::shared_mutex lock;
  return lock;
}

std::unique_lock<std::shared_mutex> ExclusiveTablesFor(const AVCodec* codec) {
  // A null or other codec gets a guard that owns no mutex, so its calls never block here.
  return SharesGlobalTables(codec) ? std::unique_lock<std::shared_mutex>(GlobalTablesLock())
                                   : std::unique_lock<std::shared_mutex>();
}

std::shared_lock<std::shared_mutex> SharedTablesFor(const AVCodec* codec) {
  return SharesGlobalTables(codec) ? std::shared_lock<std::shared_mutex>(GlobalTablesLock())
                                   : std::shared_lock<std::shared_mutex>();
}

}  // namespace engine
