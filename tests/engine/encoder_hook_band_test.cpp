// The input hook on a band of rows: only the rows the hook asks for are
// handed over and written back; frames it declines pass untouched.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "engine/encoder_test_support.h"

namespace {

// Whitens every row it is given from its first row down; declines the
// frames from 0.5 s on.
struct BandSink : engine::IEncoderEvents {
  int first_row = 0;
  std::set<int64_t> hooked;
  int VideoInputHookFirstRow(int, int height, int64_t t) override { return t >= 500000 ? height : first_row; }
  void OnVideoInputHook(int, engine::THookFrame& f, int64_t t) override {
    hooked.insert(t);
    for (int y = std::max(first_row, 0); y < f.Height; ++y)
      std::memset(f.Bits + size_t(y) * f.Stride, 255, size_t(f.Width) * 3);
  }
};

// The mean brightness of rows [from, to) of the frame at `seconds`.
double MeanRows(const std::string& file, double seconds, int from, int to) {
  std::string gray = testsupport::RunCommand("ffmpeg -v error -ss " + std::to_string(seconds) + " -i '" +
                                             file + "' -frames:v 1 -f rawvideo -pix_fmt gray - 2>/dev/null");
  if (gray.size() != 322 * 240) return -1;
  double sum = 0;
  for (int y = from; y < to; ++y)
    for (int x = 0; x < 322; ++x) sum += (unsigned char)gray[size_t(y) * 322 + x];
  return sum / ((to - from) * 322.0);
}

TEST(EncoderHookBand, OnlyTheAskedRowsChangeAndDeclinedFramesPass) {
  testsupport::TempDir dir;
  engine::LoadEngineLibraries(dir.path().string());
  for (int first : {201, 0}) {  // an odd first row of the 4:4:4 source, and the whole picture
    SCOPED_TRACE(first);
    BandSink sink;
    sink.first_row = first;
    engine::TFFEncoder encoder(&sink);
    const std::string out = dir.file("band" + std::to_string(first) + ".mkv");
    int task = encoder.AddTask(testsupport::Fixture("halves.mkv"), {});
    ASSERT_GE(task, 0);
    ASSERT_TRUE(encoder.SetOutput(task, {out, " -vcodec mpeg4 -qscale 2 -pix_fmt yuv420p", true, false}))
        << encoder.LastErrorText();
    ASSERT_TRUE(encoder.StartTask(1));
    encoder.Wait();
    ASSERT_FALSE(sink.hooked.empty());
    EXPECT_LT(*sink.hooked.rbegin(), 500000);       // the declined frames were not handed over
    EXPECT_GT(MeanRows(out, 0.2, 0, 100), 230);     // the white top half stays
    EXPECT_GT(MeanRows(out, 0.2, 206, 240), 230);   // the band was whitened
    EXPECT_GT(MeanRows(out, 0.8, 206, 240), -0.5);  // readable...
    EXPECT_LT(MeanRows(out, 0.8, 206, 240), 25);    // ...and black again once declined
    if (first > 0) {
      EXPECT_LT(MeanRows(out, 0.2, 130, 195), 25);  // the black above the band stays
    }
  }
}

}  // namespace
