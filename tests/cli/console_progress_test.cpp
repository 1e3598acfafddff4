// The batch's news as a terminal, a log and a job runner read it.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

#include "cli/console_batch.h"
#include "cli/convert_command.h"
#include "support/fixtures.h"
#include "support/program_folder.h"

namespace {

using testsupport::Fixture;

TEST(ConsoleProgress, TheTerminalLineHoldsBarPercentSpeedAndTimeLeft) {
  struct Case {
    int64_t position_us, total_us;
    double speed;
    std::string line;
  };
  const Case cases[] = {
      {0, 10'000'000, 0, "[1/2] a.avi [------------------------]   0%     --x  -:--:-- left"},
      {5'000'000, 10'000'000, 2.5, "[1/2] a.avi [############------------]  50%    2.5x  0:00:02 left"},
      {1'000'000, 7'201'000'000, 1.0, "[1/2] a.avi [------------------------]   0%    1.0x  2:00:00 left"},
      // A position past the end, as a last packet may give, stays full.
      {12'000'000, 10'000'000, 4.0, "[1/2] a.avi [########################] 100%    4.0x  0:00:00 left"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cli::ConsoleProgress::BarLine("[1/2] a.avi", c.position_us, c.total_us, c.speed), c.line);
}

// More tasks than the terminal has rows: a row is redrawn only while it is
// on the screen; one that scrolled off goes on in a new row at the bottom.
TEST(ConsoleProgress, RowsThatScrolledOffAreNotRedrawn) {
  constexpr int kScreenRows = 4;
  std::ostringstream err;
  cli::ConsoleProgress progress(err, cli::ProgressStyle::Terminal, nullptr, [] { return kScreenRows; });
  progress.Name({"a.avi", "b.avi", "c.avi", "d.avi", "e.avi", "f.avi"});
  for (int task = 0; task < 6; ++task) progress.OnTaskProgress(task, 0, 10'000'000);
  for (int task = 5; task >= 0; --task) progress.OnTaskProgress(task, 9'000'000, 10'000'000);
  const std::string shown = err.str();
  std::smatch up;
  for (auto it = shown.cbegin(); std::regex_search(it, shown.cend(), up, std::regex(R"(\x1b\[([0-9]+)A)"));
       it = up.suffix().first)
    EXPECT_LT(std::stoi(up[1]), kScreenRows) << "a cursor move above the screen";
  // The three rows still on the screen were redrawn in place, the other
  // three drawn again below them.
  for (const char* file : {"a.avi", "b.avi", "c.avi", "d.avi", "e.avi", "f.avi"})
    EXPECT_NE(shown.find(std::string(file) + " [#####"), std::string::npos) << file;
  EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 9) << shown;
}

// A batch of three, one refused: every line on the output is one JSON
// object, the runs report rising percents and their outputs, and the last
// line counts the batch.
TEST(ConsoleProgress, JsonLinesFollowABatchWithAFailure) {
  testsupport::ProgramFolderScope dir{testsupport::ProgramFolderScope::kCatalogue};
  const std::string out_dir = dir.file("out");
  std::ostringstream out, err;
  const std::vector<std::string> files = {Fixture("av.mp4"), Fixture("random.avi"), Fixture("av.avi")};
  ASSERT_EQ(
      cli::RunConvert({"--json", "--profile", "MP4 H.264", "--out", out_dir, files[0], files[1], files[2]},
                      out, err),
      1)
      << err.str();
  std::vector<QJsonObject> events;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
    ASSERT_TRUE(doc.isObject()) << line << ": " << error.errorString().toStdString();
    events.push_back(doc.object());
  }
  ASSERT_FALSE(events.empty());
  std::map<int, int> last_percent;
  std::map<int, std::string> done;  // task -> output
  int failed = 0;
  for (size_t i = 0; i + 1 < events.size(); ++i) {
    const QJsonObject& e = events[i];
    const std::string event = e["event"].toString().toStdString();
    const int task = e["task"].toInt();
    if (event == "progress") {
      const int percent = e["percent"].toInt(-1);
      EXPECT_GT(percent, last_percent.count(task) ? last_percent[task] : -1);
      EXPECT_LE(percent, 100);
      EXPECT_TRUE(e["eta_s"].isNull() || e["eta_s"].toInt(-1) >= 0);
      last_percent[task] = percent;
    } else if (event == "done") {
      done[task] = e["output"].toString().toStdString();
      EXPECT_EQ(e["file"].toString().toStdString(), files[task == 1 ? 0 : 2]);
    } else {
      ASSERT_EQ(event, "failed");
      ++failed;
      EXPECT_EQ(e["file"].toString().toStdString(), files[1]);
      EXPECT_FALSE(e.contains("task"));
      EXPECT_FALSE(e["reason"].toString().isEmpty());
    }
  }
  EXPECT_EQ(failed, 1);
  ASSERT_EQ(done.size(), 2u);
  for (const auto& [task, output] : done) {
    EXPECT_TRUE(last_percent.count(task)) << "no progress for task " << task;
    EXPECT_TRUE(std::filesystem::is_regular_file(output)) << output;
  }
  const QJsonObject batch = events.back();
  EXPECT_EQ(batch["event"].toString(), "batch");
  EXPECT_EQ(batch["tasks"].toInt(), 2);
  EXPECT_EQ(batch["done"].toInt(), 2);
  EXPECT_EQ(batch["failed"].toInt(), 1);
  EXPECT_EQ(batch["exit"].toInt(), 1);
  // The messages for people stay on the error stream.
  EXPECT_NE(err.str().find("random.avi: "), std::string::npos) << err.str();
  EXPECT_EQ(err.str().find('{'), std::string::npos) << err.str();
}

}  // namespace
