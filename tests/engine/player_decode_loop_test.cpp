/*
 * Runs the player's decode loop on a real PCM decoder with a queue filled beforehand, then checks
 * which packets became frames, how many were refused and that the end step came last.
 */
#include "engine/player_decode_loop.h"

#include <gtest/gtest.h>

#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

namespace {

// Stereo 16-bit PCM takes packets of whole 4-byte samples; a packet of 3
// bytes is one the decoder refuses.
TEST(PlayerDecodeLoop, RefusedPacketsAreCountedAndSkippedAndTheEndFollowsTheFrames) {
  const AVCodec* pcm = avcodec_find_decoder(AV_CODEC_ID_PCM_S16LE);
  ASSERT_NE(pcm, nullptr);
  engine::CodecContextPtr codec(avcodec_alloc_context3(pcm));
  av_channel_layout_default(&codec->ch_layout, 2);
  codec->sample_rate = 44100;
  ASSERT_EQ(avcodec_open2(codec.get(), pcm, nullptr), 0);
  engine::FramePtr frame = engine::MakeFrame();

  engine::PlayerShared shared;
  const int serial = shared.Serial();
  engine::PlayerQueue<engine::PlayerPacket> packets(16);
  auto push = [&](int bytes, int of_serial) {
    // A failed assertion returns from this lambda only; the test itself would go on without the
    // packet.
    engine::PacketPtr p = engine::MakePacket();
    ASSERT_EQ(av_new_packet(p.get(), bytes), 0);
    packets.Push({std::move(p), of_serial, false});
  };
  push(4 * 100, serial);
  push(3, serial);           // damaged
  push(4 * 50, serial + 7);  // of a serial that is not the current one: dropped unsent
  push(4 * 20, serial);
  // An entry without a packet and with the flag set marks the end of the stream and leads to the
  // End step.
  packets.Push({nullptr, serial, true});

  std::vector<int> samples;
  std::vector<std::string> order;
  int ends = 0;
  engine::PlayerDecodeSteps steps;
  steps.Frame = [&](AVFrame* f, int s, int64_t) {
    EXPECT_EQ(s, serial);
    samples.push_back(f->nb_samples);
    order.push_back("frame");
    return true;
  };
  steps.End = [&](int s) {
    EXPECT_EQ(s, serial);
    ++ends;
    order.push_back("end");
    return false;  // the stream ends here
  };
  std::atomic<int64_t> refused{0};
  engine::RunPlayerDecodeLoop(packets, shared, codec.get(), frame.get(), steps, refused);
  // Only the 3-byte packet counts; the one with the other serial was not sent to the decoder, so
  // it could not be refused.
  EXPECT_EQ(refused, 1);
  // 400 and 80 bytes at 4 bytes a sample give 100 and 20; the missing 50 shows that the other
  // serial was dropped.
  EXPECT_EQ(samples, (std::vector<int>{100, 20}));
  EXPECT_EQ(ends, 1);
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.back(), "end");
}

}  // namespace
