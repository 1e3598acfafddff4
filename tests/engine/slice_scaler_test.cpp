/*
 * Checks that engine::SliceScaler gives the same pixels whatever the number of threads. Each case
 * fills a source frame with repeatable noise, converts it on one thread for the reference, then on
 * 2, 3 and 8 threads into fresh frames. The frames are flattened to their picture bytes before
 * they are compared, so the padding at row ends plays no part.
 */
#include "engine/slice_scaler.h"

#include <gtest/gtest.h>

#include <random>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace {

engine::FramePtr Frame(int w, int h, AVPixelFormat format) {
  engine::FramePtr f = engine::MakeFrame();
  // The size and format must be set before av_frame_get_buffer, which works out the planes from
  // them. Alignment 0 leaves the choice to libavutil, so a row may be longer in memory than its
  // picture.
  f->width = w, f->height = h, f->format = format;
  EXPECT_GE(av_frame_get_buffer(f.get(), 0), 0);
  return f;
}

// Every byte of every plane's picture area, row by row.
std::vector<uint8_t> Pixels(const AVFrame* f) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(AVPixelFormat(f->format));
  std::vector<uint8_t> out;
  for (int p = 0; p < 4 && f->data[p]; ++p) {
    // Only planes 1 and 2 can have fewer rows than the picture. Rounding up keeps the last odd
    // row: 241 rows halved give 121, not 120.
    const int rows = (p == 1 || p == 2) ? AV_CEIL_RSHIFT(f->height, d->log2_chroma_h) : f->height;
    const int bytes = av_image_get_linesize(AVPixelFormat(f->format), f->width, p);
    for (int y = 0; y < rows; ++y)
      out.insert(out.end(), f->data[p] + y * f->linesize[p], f->data[p] + y * f->linesize[p] + bytes);
  }
  return out;
}

// Conversions the frame hooks make, on several threads, give the pixels of
// the same conversion on one (libswscale's BGR24 to 4:2:0 converter would
// not, cut into slices).
TEST(SliceScaler, ThreadsGiveTheOneThreadPixels) {
  struct Case {
    int w, h;
    AVPixelFormat from, to;
  };
  for (Case c :
       {Case{320, 240, AV_PIX_FMT_YUV420P, AV_PIX_FMT_BGR24},
        Case{320, 240, AV_PIX_FMT_BGR24, AV_PIX_FMT_YUV420P},
        Case{321, 241, AV_PIX_FMT_BGR24, AV_PIX_FMT_YUV420P},
        Case{320, 240, AV_PIX_FMT_BGR24, AV_PIX_FMT_YUV422P},
        Case{320, 240, AV_PIX_FMT_NV12, AV_PIX_FMT_BGR24}, Case{320, 240, AV_PIX_FMT_BGR24, AV_PIX_FMT_NV12},
        Case{1280, 720, AV_PIX_FMT_YUV420P10LE, AV_PIX_FMT_BGR24}}) {
    engine::FramePtr src = Frame(c.w, c.h, c.from);
    // The seed comes from the case alone, so a failure repeats with the same source bytes.
    std::mt19937 rng(unsigned(c.w + c.from));
    for (int p = 0; p < 4 && src->buf[p]; ++p)
      for (size_t i = 0; i < src->buf[p]->size; ++i) src->buf[p]->data[i] = uint8_t(rng());
    const char* name = av_get_pix_fmt_name(c.from);
    engine::SliceScaler one;
    engine::FramePtr expected = Frame(c.w, c.h, c.to);
    ASSERT_TRUE(one.Scale(src.get(), expected.get(), 1)) << name;
    for (int threads : {2, 3, 8}) {
      engine::SliceScaler many;
      engine::FramePtr got = Frame(c.w, c.h, c.to);
      ASSERT_TRUE(many.Scale(src.get(), got.get(), threads)) << name;
      EXPECT_EQ(Pixels(got.get()), Pixels(expected.get()))
          << name << " to " << av_get_pix_fmt_name(c.to) << ", " << threads;
      ASSERT_TRUE(many.Scale(src.get(), got.get(), threads));  // the kept context again
      EXPECT_EQ(Pixels(got.get()), Pixels(expected.get()));
    }
  }
}

}  // namespace
