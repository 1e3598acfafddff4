#include "engine/stream_info_cache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/ff_decoder.h"
#include "engine/ff_encoder.h"
#include "support/fixtures.h"

using testsupport::Fixture;

namespace {

struct Opened {
  engine::InputContextPtr ctx;
  bool recalled = false;
};

// Opens `path` as the task's input does: what an earlier analysis learnt,
// else an analysis of its own, which is then remembered.
Opened Open(const std::string& path) {
  Opened o;
  AVFormatContext* raw = nullptr;
  if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return o;
  o.ctx.reset(raw);
  o.recalled = engine::RecallStreamInfo(raw, path);
  if (!o.recalled && engine::FindStreamInfoOnce(raw, path) < 0) return Opened{};
  return o;
}

// Everything a task reads from its input: the streams' facts and every
// packet's place and times.
std::string Reading(AVFormatContext* ctx) {
  std::ostringstream s;
  s << ctx->iformat->name << " start " << ctx->start_time << " duration " << ctx->duration << " rate "
    << ctx->bit_rate << "\n";
  for (unsigned i = 0; i < ctx->nb_streams; ++i) {
    const AVStream* st = ctx->streams[i];
    const AVCodecParameters* p = st->codecpar;
    const AVRational fr = av_guess_frame_rate(ctx, const_cast<AVStream*>(st), nullptr);
    s << i << ": " << p->codec_type << " " << p->codec_id << " " << p->format << " " << p->width << "x"
      << p->height << " " << p->sample_rate << " " << p->ch_layout.nb_channels << " " << p->bit_rate
      << " delay " << p->video_delay << " fr " << fr.num << "/" << fr.den << " start " << st->start_time
      << " duration " << st->duration << " extradata " << p->extradata_size << "\n";
  }
  engine::PacketPtr pkt = engine::MakePacket();
  while (av_read_frame(ctx, pkt.get()) >= 0) {
    s << pkt->stream_index << " " << pkt->pts << " " << pkt->dts << " " << pkt->duration << " " << pkt->size
      << " " << pkt->flags << "\n";
    av_packet_unref(pkt.get());
  }
  return s.str();
}

// The second open of an analysed file skips the analysis and reads exactly
// what the first did.
TEST(StreamInfoCache, ASecondOpenReadsWhatTheAnalysedOneRead) {
  for (const char* name : {"av.mp4", "av.avi", "rotated.mp4", "audio.mp3", "audio.wav", "video_only.mp4"}) {
    SCOPED_TRACE(name);
    engine::ForgetStreamInfo();
    Opened first = Open(Fixture(name));
    ASSERT_TRUE(first.ctx);
    EXPECT_FALSE(first.recalled);
    Opened second = Open(Fixture(name));
    ASSERT_TRUE(second.ctx);
    EXPECT_TRUE(second.recalled);
    EXPECT_EQ(Reading(second.ctx.get()), Reading(first.ctx.get()));
  }
}

// Containers whose reading depends on the analysis itself are analysed
// every time.
TEST(StreamInfoCache, OtherContainersAreAnalysedEachTime) {
  engine::ForgetStreamInfo();
  for (const char* name : {"wide.mkv", "av.ts", "av.flv", "unknown.h264"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(Open(Fixture(name)).ctx);
    Opened again = Open(Fixture(name));
    ASSERT_TRUE(again.ctx);
    EXPECT_FALSE(again.recalled);
  }
}

// A file written, touched or replaced since its analysis is analysed again.
TEST(StreamInfoCache, AChangedFileIsAnalysedAgain) {
  testsupport::TempDir dir;
  const std::string file = dir.file("clip.mp4");
  const std::string other = dir.file("other.mp4");
  struct Change {
    const char* what;
    void (*apply)(const std::string& file, const std::string& other);
  };
  const Change changes[] = {
      {"appended", [](const std::string& f, const std::string&) { std::ofstream(f, std::ios::app) << "x"; }},
      {"touched",
       [](const std::string& f, const std::string&) {
         std::filesystem::last_write_time(f, std::filesystem::last_write_time(f) + std::chrono::seconds(5));
       }},
      {"replaced",
       [](const std::string& f, const std::string& o) {
         std::filesystem::copy_file(Fixture("av.mp4"), o, std::filesystem::copy_options::overwrite_existing);
         std::filesystem::rename(o, f);
       }},
  };
  // A header that disagrees with what was learnt under the same name and
  // file times: the file read now is another.
  engine::ForgetStreamInfo();
  std::filesystem::copy_file(Fixture("av.mp4"), file, std::filesystem::copy_options::overwrite_existing);
  ASSERT_TRUE(Open(file).ctx);
  Opened lower = Open(Fixture("rotated_plain.mp4"));  // the same streams, 320x180
  ASSERT_TRUE(lower.ctx);
  EXPECT_FALSE(engine::RecallStreamInfo(lower.ctx.get(), file));
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    engine::ForgetStreamInfo();
    std::filesystem::copy_file(Fixture("av.mp4"), file, std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(Open(file).ctx);
    ASSERT_TRUE(Open(file).recalled);
    c.apply(file, other);
    Opened again = Open(file);
    ASSERT_TRUE(again.ctx);
    EXPECT_FALSE(again.recalled);
  }
}

// The probe's open analyses the file; the task added for it afterwards,
// and a dialog's decoder reopening it, take that analysis.
TEST(StreamInfoCache, TheTaskOfAProbedFileTakesTheProbesAnalysis) {
  engine::ForgetStreamInfo();
  const std::string file = Fixture("av.avi");
  engine::TFFDecoder probe;
  ASSERT_TRUE(probe.OpenMedia(file));
  probe.CloseMedia();
  const int64_t before = engine::StreamInfoRecalls();
  engine::IEncoderEvents events;
  engine::TFFEncoder encoder(&events);
  ASSERT_GE(encoder.AddTask(file, {""}), 0) << encoder.LastErrorText();
  EXPECT_EQ(engine::StreamInfoRecalls(), before + 1);
  engine::TFFDecoder dialog;
  ASSERT_TRUE(dialog.OpenMedia(file));
  EXPECT_EQ(engine::StreamInfoRecalls(), before + 2);
}

}  // namespace
