#pragma once
// Encoders whose library rebuilds process-wide tables when an instance opens
// (libxvid re-initialises its shared tables and function pointers on every
// open): an open must not overlap any other instance's encoding, or that
// instance writes a damaged stream. Such opens take the lock exclusively,
// their encode calls share it; other encoders never touch it.
#include <shared_mutex>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace engine {

bool SharesGlobalTables(const AVCodec* codec);
std::shared_mutex& GlobalTablesLock();

}  // namespace engine
