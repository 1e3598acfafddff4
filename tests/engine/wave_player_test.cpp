#include "engine/wave_player.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "support/fixtures.h"

namespace {

// Playing the completion sound must leave the program's signals alone, so
// that SIGTERM still ends it.
TEST(WavePlayer, PlaysWithoutTakingOverTheSignals) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  EXPECT_TRUE(engine::PlayWaveAsync((testsupport::ProgramDir() / "Complete.wav").string()));
  EXPECT_FALSE(engine::PlayWaveAsync(testsupport::Fixture("random.avi")));
  struct sigaction term {
  }, intr{};
  sigaction(SIGTERM, nullptr, &term);
  sigaction(SIGINT, nullptr, &intr);
  EXPECT_EQ(term.sa_handler, SIG_DFL);
  EXPECT_EQ(intr.sa_handler, SIG_DFL);
  engine::StopWave();
}

}  // namespace
