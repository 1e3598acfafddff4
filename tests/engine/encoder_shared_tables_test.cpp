// Encoders whose library keeps process-wide tables, run side by side.
#include <gtest/gtest.h>

#include "encoder_test_support.h"

namespace {

// libxvid rebuilds its shared tables whenever an encoder opens: without the
// engine's lock, a task opening while another encodes damages the other's
// stream (seen in most runs of four tasks at once).
TEST(SharedTables, XvidTasksSideBySideWriteUndamagedStreams) {
  engine::LoadEngineLibraries("");
  testsupport::TempDir dir;
  enctest::Recorder events;
  engine::TFFEncoder encoder(&events);
  const char* sources[] = {"merge_a.mp4", "merge_b.mp4", "merge_c.mkv", "av.mp4", "wide.mkv", "av.avi"};
  std::vector<std::string> outputs;
  for (const char* s : sources) {
    const int task = encoder.AddTask(testsupport::Fixture(s), engine::TInputOptions());
    ASSERT_GE(task, 0) << encoder.LastErrorText();
    engine::TOutputOptions out;
    out.FileName = dir.file(std::string(s) + ".avi");
    out.Options = " -b:v 400k -c:v libxvid -s 256x192 -r 29.97 -an";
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

}  // namespace
