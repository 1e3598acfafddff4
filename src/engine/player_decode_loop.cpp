/*
 * Each popped packet is checked against the current seek, sent, and its frames drained before the
 * next Pop, with all steps called on the calling thread.
 */
#include "engine/player_decode_loop.h"

namespace engine {

void RunPlayerDecodeLoop(PlayerQueue<PlayerPacket>& packets, const PlayerShared& shared,
                         AVCodecContext* codec, AVFrame* frame, const PlayerDecodeSteps& steps,
                         std::atomic<int64_t>& refused) {
  int codec_serial = -1;
  while (auto item = packets.Pop()) {
    // One locked read keeps the target paired with its own serial.
    auto [serial, target] = shared.SeekNow();
    if (item->Serial != serial) continue;  // a seek made it stale
    if (codec_serial != serial) {
      avcodec_flush_buffers(codec);
      codec_serial = serial;
      if (steps.NewSerial) steps.NewSerial();
    }
    const AVPacket* packet = item->Eof ? nullptr : item->Packet.get();
    if (steps.BeforeSend) steps.BeforeSend(packet, target);
    const int rc = avcodec_send_packet(codec, packet);
    if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_EOF) ++refused;
    while (avcodec_receive_frame(codec, frame) == 0) {
      const bool go_on = steps.Frame(frame, serial, target);
      av_frame_unref(frame);
      if (!go_on) return;
    }
    if (!item->Eof) continue;
    if (!steps.End(serial)) return;
    // The null packet put the codec into draining, where it takes no more input until flushed.
    avcodec_flush_buffers(codec);
  }
}

}  // namespace engine
