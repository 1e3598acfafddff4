#pragma once
// Encoders whose library rebuilds process-wide state when an instance opens
// or closes: libxvid re-initialises its shared tables and function pointers
// on every open, so an open overlapping another instance's encoding damages
// that stream; libSvtAv1Enc sets up its global tables and processor map in
// every open and frees the map in every close, which crashes an instance
// opening at the same time. Such opens and closes take the lock
// exclusively, their encode calls share it; other encoders never touch it.
#include <shared_mutex>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace engine {

bool SharesGlobalTables(const AVCodec* codec);
std::shared_mutex& GlobalTablesLock();

}  // namespace engine
