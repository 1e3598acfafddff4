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

}  // namespace engine
