#pragma once
// Encoders whose library rebuilds process-wide state when an instance opens
// or closes: libxvid re-initialises its shared tables and function pointers
// on every open, so an open overlapping another instance's encoding damages
// that stream; libSvtAv1Enc sets up its global tables and processor map in
// every open and frees the map in every close, which crashes an instance
// opening at the same time. Such opens and closes take the lock
// exclusively, their encode calls share it; other encoders never touch it.
#include <mutex>
#include <shared_mutex>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace engine {

bool SharesGlobalTables(const AVCodec* codec);
std::shared_mutex& GlobalTablesLock();

// The lock as an open or close of `codec` takes it (exclusively) and as its
// encode calls take it (shared); not held for other encoders.
std::unique_lock<std::shared_mutex> ExclusiveTablesFor(const AVCodec* codec);
std::shared_lock<std::shared_mutex> SharedTablesFor(const AVCodec* codec);

}  // namespace engine
