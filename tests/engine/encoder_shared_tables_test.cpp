// Encoders whose library keeps process-wide tables, run side by side.
#include <gtest/gtest.h>

#include "encoder_test_support.h"

namespace {

// Six tasks of one such encoder at once, opening and closing while the
// others encode: every stream is written whole and undamaged. libxvid
// without the engine's lock damaged another task's stream in most runs of
// four; libSvtAv1Enc crashed in an open beside another instance's.
TEST(SharedTables, TasksSideBySideWriteUndamagedStreams) {
  engine::LoadEngineLibraries("");
  struct Case {
    const char* options;
    const char* ext;
  } cases[] = {
      {" -b:v 400k -c:v libxvid -s 256x192 -r 29.97 -an", ".avi"},
      {" -c:v libsvtav1 -preset 12 -crf 50 -s 256x192 -an", ".mkv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    testsupport::TempDir dir;
    enctest::Recorder events;
    engine::TFFEncoder encoder(&events);
    const char* sources[] = {"merge_a.mp4", "merge_b.mp4", "merge_c.mkv", "av.mp4", "wide.mkv", "av.avi"};
    std::vector<std::string> outputs;
    for (const char* s : sources) {
      const int task = encoder.AddTask(testsupport::Fixture(s), engine::TInputOptions());
      ASSERT_GE(task, 0) << encoder.LastErrorText();
      engine::TOutputOptions out;
      out.FileName = dir.file(std::string(s) + c.ext);
      out.Options = c.options;
      ASSERT_TRUE(encoder.SetOutput(task, out)) << encoder.LastErrorText();
      outputs.push_back(out.FileName);
    }
    ASSERT_TRUE(encoder.StartTask(6));
    encoder.Wait();
    for (const std::string& f : outputs) {
      ASSERT_TRUE(std::filesystem::exists(f)) << f;
      EXPECT_EQ(testsupport::RunCommand("ffmpeg -v error -i '" + f + "' -f null - 2>&1"), "") << f;
    }
  }
}

}  // namespace
