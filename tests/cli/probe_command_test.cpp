/*
 * Checks the probe command's JSON lines, the exit codes of the command dispatcher and the quoting
 * of JSON strings. Run calls the probe in-process, parses each printed line with Qt's JSON reader
 * and returns the objects in order, so tests can match them by index to the files they passed.
 * Expected output paths depend on what already lies in the fixture's OutputVideo folder, so a test
 * that wants a name taken must create that file before calling Run.
 */
#include "cli/probe_command.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/cli_dispatch.h"
#include "cli/json_writer.h"
#include "settings/program_folder.h"
#include "support/fixtures.h"
#include "support/program_folder.h"

using testsupport::Fixture;

namespace {

// A program folder of its own, with an output folder, for each test.
class ProbeCommand : public ::testing::Test {
 protected:
  std::vector<QJsonObject> Run(const std::vector<std::string>& files, int* status) {
    std::ostringstream out, err;
    *status = cli::RunProbe(files, out, err);
    std::vector<QJsonObject> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) {
      QJsonParseError e;
      QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &e);
      // An EXPECT is needed because the ASSERT macros return without a value and cannot be used in
      // a function that returns a vector. A line that fails to parse still adds an empty object,
      // which keeps the indexes aligned.
      EXPECT_EQ(e.error, QJsonParseError::NoError) << line;
      lines.push_back(doc.object());
    }
    return lines;
  }
  std::string OutputDir() const { return (dir_.path() / "OutputVideo").string(); }

  testsupport::ProgramFolderScope dir_{testsupport::ProgramFolderScope::kOutputVideo};
};

}  // namespace

TEST_F(ProbeCommand, OneLinePerFileWithTheItemsFields) {
  // Occupies the name the first file would get, so the probe has to choose another path.
  std::ofstream(OutputDir() + "/av_mp4_Output_1.mp4") << "taken";
  int status = -1;
  auto lines = Run({Fixture("av.mp4"), Fixture("two_audio.mkv")}, &status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(lines.size(), 2u);
  const QJsonObject& av = lines[0];
  EXPECT_TRUE(av["accepted"].toBool());
  EXPECT_EQ(av["path"].toString().toStdString(), Fixture("av.mp4"));
  EXPECT_EQ(av["width"].toInt(), 320);
  EXPECT_EQ(av["video_codec"].toString(), "h264");
  EXPECT_EQ(av["audio_codec"].toString(), "aac");
  EXPECT_EQ(av["sample_rate"].toInt(), 44100);
  EXPECT_EQ(av["channels"].toInt(), 2);
  EXPECT_EQ(av["frame_rate"].toDouble(), 25);
  EXPECT_EQ(av["aspect"].toString(), "1.33333333333333");
  EXPECT_EQ(av["duration_text"].toString(), "00:00:02");
  // The taken name alters output_path but not output_name, which stays without the suffix.
  EXPECT_EQ(av["output_name"].toString(), "av_mp4_Output_1");
  EXPECT_EQ(av["output_path"].toString().toStdString(), OutputDir() + "/av_mp4_Output_1_(new_1).mp4");
  EXPECT_EQ(av["thumbnail_width"].toInt(), 130);
  const QJsonObject& two = lines[1];
  // The number counts through the list: the second file gets 2 although its base name differs from
  // the first.
  EXPECT_EQ(two["output_name"].toString(), "two_audio_mkv_Output_2");
  EXPECT_EQ(two["output_path"].toString().toStdString(), OutputDir() + "/two_audio_mkv_Output_2.mp4");
  ASSERT_EQ(two["audio_tracks"].toArray().size(), 2);
  EXPECT_EQ(two["audio_tracks"].toArray()[0].toString(), "French aac (LC), 44100 Hz, stereo,2");
  EXPECT_EQ(two["subtitles"].toArray().size(), 2);
}

TEST_F(ProbeCommand, RejectedFilesAndDuplicatesFailTheRun) {
  int status = -1;
  auto lines = Run({Fixture("still.png"), Fixture("audio.mp3"), Fixture("random.avi"), Fixture("audio.mp3"),
                    dir_.file("missing.mp4")},
                   &status);
  EXPECT_EQ(status, 1);
  ASSERT_EQ(lines.size(), 5u);
  // In the order passed: a still image, a good audio file, random data, the same audio file again
  // and a missing file. Each still gets its own line.
  const bool accepted[] = {false, true, false, false, false};
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i]["accepted"].toBool(), accepted[i]) << i;
    if (!accepted[i]) {
      EXPECT_FALSE(lines[i]["reason"].toString().isEmpty()) << i;
    }
  }
  EXPECT_EQ(lines[1]["output_name"].toString(), "audio_mp3_Output_1");
  // A duplicate is refused for being listed already, not for its content, which was accepted two
  // places earlier.
  EXPECT_EQ(lines[3]["reason"].toString(), "already in the list");
}

TEST(CliDispatch, UnknownOrMissingCommands) {
  std::ostringstream out, err;
  // Writable arrays, because RunCli takes its arguments as char pointers like main does, and
  // string literals do not convert to those.
  char prog[] = "quintara-cli", bad[] = "frobnicate", probe[] = "probe";
  char* none[] = {prog};
  EXPECT_EQ(cli::RunCli(1, none, out, err), 2);
  char* unknown[] = {prog, bad};
  EXPECT_EQ(cli::RunCli(2, unknown, out, err), 2);
  // A known command without files is a usage error too, so it gives 2 and prints nothing to the
  // output stream.
  char* empty_probe[] = {prog, probe};
  EXPECT_EQ(cli::RunCli(2, empty_probe, out, err), 2);
  EXPECT_TRUE(out.str().empty());
}

TEST(JsonQuote, EscapesAndRepairs) {
  // Quotes and backslashes gain a backslash, a newline takes its short form, and a control
  // character without one becomes a four-digit escape.
  EXPECT_EQ(cli::JsonQuote("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\u0001\"");
  EXPECT_EQ(cli::JsonQuote("caf\xc3\xa9"), "\"caf\xc3\xa9\"");
  // The byte ff cannot occur in UTF-8, so it is replaced by the escape for U+FFFD, while the valid
  // two-byte letter above passes through unchanged.
  EXPECT_EQ(cli::JsonQuote("bad\xff"), "\"bad\\ufffd\"");
}
