// The newer codecs' profiles convert real files: the probe, the argument
// builder and the engine in turn, ffprobe as the judge of what came out.
#include <gtest/gtest.h>

#include "conversion/argument_builder.h"
#include "engine/encoder_test_support.h"
#include "profiles/profile_catalogue.h"
#include "support/fixtures.h"
#include "tasks/source_probe.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

// One conversion and what ffprobe must report of its output. With an empty vcodec the output must
// hold no video stream, and pix_fmt and tag are not looked at; an audio stream is required in
// every row.
struct Want {
  const char* profile;  // ShortName
  const char* source;   // fixture
  const char* vcodec;   // "" no video
  const char* pix_fmt;
  const char* tag;  // "" any
  const char* acodec;
  int sample_rate;
};

const Want kWants[] = {
    {"MP4 H.265", "av.mp4", "hevc", "yuv420p", "hvc1", "aac", 44100},
    {"MKV H.265", "av.mp4", "hevc", "yuv420p", "", "aac", 44100},
    {"MP4 AV1", "av.mp4", "av1", "yuv420p", "", "aac", 44100},
    {"MKV AV1", "av.mp4", "av1", "yuv420p", "", "opus", 48000},
    {"WebM VP9", "av.mp4", "vp9", "yuv420p", "", "opus", 48000},
    {"WebM AV1", "av.mp4", "av1", "yuv420p", "", "opus", 48000},
    {"HD H.265 1080p", "av.mp4", "hevc", "yuv420p", "hvc1", "aac", 48000},
    {"Opus", "audio.mp3", "", "", "", "opus", 48000},
    {"OGG Opus", "audio.mp3", "", "", "", "opus", 48000},
    // Ten bits stay ten in H.265 and AV1; H.264 goes to eight.
    {"MKV H.265", "ten_bit.mkv", "hevc", "yuv420p10le", "", "aac", 48000},
    {"WebM AV1", "ten_bit.mkv", "av1", "yuv420p10le", "", "opus", 48000},
    {"MP4 H.264", "ten_bit.mkv", "h264", "yuv420p", "", "aac", 48000},
};

// Every row is probed, built and queued before the encoder starts once; outputs are judged only
// after Wait. A failed ASSERT ends the whole test, so later rows go unchecked, while a failed
// EXPECT lets the remaining checks run.
TEST(NewerCodecs, EachProfileConvertsARealFile) {
  av_log_set_level(AV_LOG_ERROR);
  profiles::ProfileCatalogue cat;
  ASSERT_TRUE(profiles::LoadCatalogue((testsupport::ProgramDir() / "format.dat").string(), cat));
  testsupport::TempDir dir;
  enctest::Recorder recorder;
  engine::TFFEncoder encoder(&recorder);
  // Names already given out, passed to each build through ctx. Rows share one output folder, and
  // some share a source too, such as Opus and OGG Opus with audio.mp3, so each name must be
  // inserted before the next row is built.
  std::set<std::string> taken;
  std::vector<std::pair<const Want*, std::string>> tasks;  // in task order
  for (const Want& w : kWants) {
    int index = -1;
    // Stays -1 when no profile has this ShortName, which the ASSERT below reports; if several
    // match, the last one wins.
    for (size_t i = 0; i < cat.Profiles.size(); ++i)
      if (cat.Profiles[i].ShortName == w.profile) index = int(i);
    ASSERT_GE(index, 0) << w.profile;
    tasks::ProbeInput in;
    // The row's own entry is pushed at the end of the loop, so TaskCount is the number of tasks
    // before it: 0 for the first row.
    in.Profile = &cat.Profiles[size_t(index)], in.ProfileIndex = index, in.TaskCount = int(tasks.size());
    engine::TFFDecoder decoder;
    tasks::ProbeOutcome probed = tasks::Probe(decoder, testsupport::Fixture(w.source), in);
    ASSERT_TRUE(probed.Item) << w.source << ": " << probed.Rejection;
    conversion::BuildContext ctx;
    ctx.OutputFolder = dir.path().string();
    ctx.TakenOutputs = &taken;
    engine::TOutputOptions out;
    ASSERT_TRUE(conversion::BuildOutputOptions(*probed.Item, ctx, out)) << w.profile;
    taken.insert(out.FileName);
    conversion::InputRecord input = conversion::BuildInputOptions(*probed.Item, ctx);
    const int t = encoder.AddTask(input.FileName, input.Options);
    ASSERT_GE(t, 0) << encoder.LastErrorText();
    ASSERT_TRUE(encoder.SetOutput(t, out)) << w.profile << ": " << encoder.LastErrorText() << "\n"
                                           << out.Options;
    // The results loop uses the position in this vector as the encoder's task number, so push
    // exactly once per AddTask, in the same order.
    tasks.push_back({&w, out.FileName + "\n  " + out.Options});
  }
  ASSERT_TRUE(encoder.StartTask(3)) << encoder.LastErrorText();
  encoder.Wait();
  std::map<int, enctest::Terminated> ends;
  // Events with a negative task number belong to no row and are skipped.
  for (const auto& e : recorder.Ends())
    if (e.task >= 0) ends[e.task] = e;
  for (size_t k = 0; k < tasks.size(); ++k) {
    const Want& w = *tasks[k].first;
    const std::string& what = tasks[k].second;
    // The text is the file name, a newline, then the options, so the part before the first newline
    // is the path to probe.
    const std::string file = what.substr(0, what.find('\n'));
    // count comes first because operator[] would insert a default entry for a task without an end
    // event.
    ASSERT_TRUE(ends.count(int(k)) && ends[int(k)].finished) << what << ": " << ends[int(k)].error;
    enctest::ProbeResult p = enctest::Probe(file);
    ASSERT_TRUE(p.ok) << what;
    const enctest::ProbeStream* v = p.First("video");
    const enctest::ProbeStream* a = p.First("audio");
    if (*w.vcodec) {
      ASSERT_TRUE(v) << what;
      EXPECT_EQ(v->codec, w.vcodec) << what;
      EXPECT_EQ(v->pix_fmt, w.pix_fmt) << what;
      if (*w.tag) {
        EXPECT_EQ(v->tag, w.tag) << what;
      }
    } else {
      EXPECT_FALSE(v) << what;
    }
    ASSERT_TRUE(a) << what;
    EXPECT_EQ(a->codec, w.acodec) << what;
    EXPECT_EQ(a->sample_rate, w.sample_rate) << what;
  }
}

}  // namespace
