// What a conversion keeps of its source besides pictures and sound: the
// container's tags, the streams' languages, titles and flags, chapters,
// subtitle streams and a cover picture. Each case converts a fixture
// through the argument builder and the engine with a catalogue profile, and
// ffprobe says what the output holds.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <fstream>
#include <functional>
#include <regex>

#include "conversion/argument_builder.h"
#include "engine/encoder_test_support.h"
#include "profiles/profile_catalogue.h"
#include "tasks/source_probe.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

using testsupport::RunCommand;

// Catalogue profiles by index (see data/format.dat).
constexpr int kMp4 = 0, kMov = 3, kMkv = 4, kAvi = 5, kOggVideo = 12, kMp3 = 21, kM4a = 25, kFlac = 29,
              kOggAudio = 33, kWebm = 63;

void Make(const std::string& args) {
  int status = 0;
  RunCommand("ffmpeg -hide_banner -loglevel error -y " + args, &status);
  ASSERT_EQ(status, 0) << args;
}

// A PGS stream of two empty display sets (a composition without objects,
// then the end segment): bitmap subtitles the ffmpeg tool can mux but not make.
void WritePgs(const std::string& path) {
  std::ofstream f(path, std::ios::binary);
  auto segment = [&f](uint32_t pts, uint8_t type, const std::string& payload) {
    std::string s = "PG";
    for (uint32_t v : {pts, 0u})
      for (int shift = 24; shift >= 0; shift -= 8) s += char((v >> shift) & 0xff);
    s += char(type);
    s += char(payload.size() >> 8), s += char(payload.size() & 0xff);
    f << s << payload;
  };
  const std::string pcs("\x01\x40\x00\xf0\x10\x00\x01\x80\x00\x00\x00", 11);  // 320x240, epoch start
  for (uint32_t pts : {45000u, 135000u}) {                                    // 0.5 s and 1.5 s
    segment(pts, 0x16, pcs);
    segment(pts, 0x80, "");
  }
}

class KeepSourceDetails : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    av_log_set_level(AV_LOG_ERROR);
    dir_ = new testsupport::TempDir;
    const auto f = [](const char* name) { return dir_->file(name); };
    std::ofstream(f("meta.txt")) << ";FFMETADATA1\ntitle=Holiday 2026\nartist=Family\ncomment=Beach day\n"
                                    "creation_time=2026-07-14T10:00:00.000000Z\n"
                                    "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\ntitle=Arrival\n"
                                    "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\nEND=2000\ntitle=Beach\n"
                                    "[CHAPTER]\nTIMEBASE=1/1000\nSTART=2000\nEND=3000\ntitle=Sunset\n";
    std::ofstream(f("cues.srt")) << "1\n00:00:00,200 --> 00:00:00,900\nHello\n\n"
                                    "2\n00:00:01,200 --> 00:00:02,600\nAcross the cut\n\n"
                                    "3\n00:00:02,700 --> 00:00:02,900\nLate\n";
    // The holiday video: a title, a date, chapters, French sound and
    // English subtitles that are the default and forced. Its sound has no
    // encoder delay, so every stream starts at 0.
    Make("-f lavfi -i testsrc2=s=320x240:r=25:d=3 -f lavfi -i sine=d=3 -i '" + f("cues.srt") + "' -i '" +
         f("meta.txt") +
         "' -map 0:v -map 1:a -map 2:s -map_metadata 3 -map_chapters 3 -c:v libx264 -preset veryfast "
         "-pix_fmt yuv420p -c:a pcm_s16le -c:s srt -metadata:s:a:0 language=fre -metadata:s:a:0 "
         "title=Français "
         "-metadata:s:s:0 language=eng -metadata:s:s:0 title=English -disposition:s:0 default+forced '" +
         f("holiday.mkv") + "'");
    WritePgs(f("bitmap.sup"));
    Make("-f lavfi -i testsrc2=s=320x240:r=25:d=2 -f lavfi -i sine=d=2 -i '" + f("bitmap.sup") +
         "' -map 0:v -map 1:a -map 2:s -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -c:s copy "
         "-metadata:s:s:0 language=ger '" +
         f("bitmap.mkv") + "'");
    Make(
        "-f lavfi -i sine=d=2 -f lavfi -i color=red:s=64x64:d=1 -map 0:a -map 1:v -frames:v 1 -c:v mjpeg "
        "-disposition:v attached_pic -metadata title=Song -metadata artist=Band -metadata album=Record "
        "-c:a libmp3lame '" +
        f("cover.mp3") + "'");
    Make(
        "-f lavfi -i sine=d=2 -c:a libvorbis -metadata title=Song -metadata artist=Band -metadata "
        "album=Record '" +
        f("tagged.ogg") + "'");
  }
  static void TearDownTestSuite() { delete dir_, dir_ = nullptr; }

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(profiles::LoadCatalogue((testsupport::ProgramDir() / "format.dat").string(), cat_, &error))
        << error;
  }

  // Converts `source` with profile `index`; `adjust` changes the item
  // before the build. Returns the output file, or empty on a failure.
  std::string Convert(const std::string& source, int index,
                      const std::function<void(tasks::TDVDItem&)>& adjust = nullptr) {
    const profiles::TFormat& profile = cat_.Profiles.at(size_t(index));
    tasks::ProbeInput in;
    in.Profile = &profile, in.ProfileIndex = index, in.TaskCount = count_++;
    engine::TFFDecoder decoder;
    tasks::ProbeOutcome probed = tasks::Probe(decoder, dir_->file(source), in);
    if (!probed.Item) return ADD_FAILURE() << source << ": " << probed.Rejection, "";
    tasks::TDVDItem& item = *probed.Item;
    if (adjust) adjust(item);
    conversion::BuildContext ctx;
    ctx.OutputFolder = out_.path().string();
    engine::TOutputOptions output;
    if (!conversion::BuildOutputOptions(item, ctx, output)) return ADD_FAILURE() << "nothing built", "";
    const conversion::InputRecord input = conversion::BuildInputOptions(item, ctx);
    enctest::Recorder recorder;
    engine::TFFEncoder encoder(&recorder);
    const int task = encoder.AddTask(input.FileName, input.Options);
    if (task < 0 || !encoder.SetOutput(task, output) || !encoder.StartTask(1))
      return ADD_FAILURE() << encoder.LastErrorText(), "";
    encoder.Wait();
    for (const auto& e : recorder.Ends())
      if (e.task == task && !e.finished)
        return ADD_FAILURE() << profile.Name << ": " << e.error << "\n" << output.Options, "";
    return output.FileName;
  }

  static testsupport::TempDir* dir_;
  profiles::ProfileCatalogue cat_;
  testsupport::TempDir out_;
  int count_ = 0;
};
testsupport::TempDir* KeepSourceDetails::dir_ = nullptr;

// What ffprobe shows of a file, in a few plain values.
struct Shown {
  std::vector<std::string> streams;   // "subtitle mov_text eng default forced", "video mjpeg cover", ...
  std::vector<std::string> chapters;  // "Beach 1.000-2.000"
  std::vector<std::string> starts;    // "Beach 1.000" (Ogg's last chapter ends where the file does)
  std::map<std::string, std::string> tags;  // the container's, and the audio stream's (where Ogg keeps them)

  bool HasStream(const std::string& prefix) const {
    for (const std::string& s : streams)
      if (s.rfind(prefix, 0) == 0) return true;
    return false;
  }
};

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

Shown Show(const std::string& file) {
  Shown r;
  const QJsonObject root =
      QJsonDocument::fromJson(
          QByteArray::fromStdString(RunCommand(
              "ffprobe -v error -show_format -show_streams -show_chapters -of json '" + file + "'")))
          .object();
  auto add_tags = [&r](const QJsonObject& tags) {
    for (auto it = tags.begin(); it != tags.end(); ++it)
      r.tags.emplace(Lower(it.key().toStdString()), it.value().toString().toStdString());
  };
  add_tags(root["format"].toObject()["tags"].toObject());
  for (const QJsonValue& v : root["streams"].toArray()) {
    const QJsonObject s = v.toObject(), tags = s["tags"].toObject(), d = s["disposition"].toObject();
    std::string text =
        s["codec_type"].toString().toStdString() + " " + s["codec_name"].toString().toStdString();
    if (tags.contains("language")) text += " " + tags["language"].toString().toStdString();
    if (d["default"].toInt()) text += " default";
    if (d["forced"].toInt()) text += " forced";
    if (d["attached_pic"].toInt()) text += " cover";
    r.streams.push_back(text);
    if (s["codec_type"] == "audio") add_tags(tags);
  }
  for (const QJsonValue& v : root["chapters"].toArray()) {
    const QJsonObject c = v.toObject();
    char times[64];
    std::snprintf(times, sizeof times, " %.3f-%.3f", c["start_time"].toString().toDouble(),
                  c["end_time"].toString().toDouble());
    const std::string title = c["tags"].toObject()["title"].toString().toStdString();
    r.chapters.push_back(title + times);
    r.starts.push_back(title + std::string(times).substr(0, std::string(times).find('-')));
  }
  return r;
}

std::string Joined(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& x : v) s += (s.empty() ? "" : " | ") + x;
  return s;
}

const std::vector<std::string> kAllChapters = {"Arrival 0.000-1.000", "Beach 1.000-2.000",
                                               "Sunset 2.000-3.000"};
const std::vector<std::string> kAllStarts = {"Arrival 0.000", "Beach 1.000", "Sunset 2.000"};

TEST_F(KeepSourceDetails, EachProfileKeepsWhatItsContainerHolds) {
  struct Row {
    const char* source;
    int profile;
    std::vector<std::string> streams;  // prefixes of streams the output must show
    std::vector<std::string> absent;   // prefixes it must not show
    bool chapters;                     // all three chapters
    std::map<std::string, std::string> tags;
  };
  const std::map<std::string, std::string> holiday = {{"title", "Holiday 2026"}, {"artist", "Family"}};
  const std::map<std::string, std::string> dated = {{"title", "Holiday 2026"},
                                                    {"creation_time", "2026-07-14T10:00:00.000000Z"}};
  const std::map<std::string, std::string> song = {
      {"title", "Song"}, {"artist", "Band"}, {"album", "Record"}};
  const Row rows[] = {
      // The only sound becomes the default one, which it was not in the source.
      {"holiday.mkv", kMkv, {"audio ac3 fre default", "subtitle subrip eng default forced"}, {}, true, dated},
      {"holiday.mkv", kMp4, {"audio aac fre", "subtitle mov_text eng default forced"}, {}, true, dated},
      {"holiday.mkv", kMov, {"subtitle mov_text eng"}, {}, true, dated},
      {"holiday.mkv", kWebm, {"subtitle webvtt eng default forced"}, {}, true, holiday},
      {"holiday.mkv", kOggVideo, {"audio vorbis"}, {"subtitle"}, true, holiday},
      {"holiday.mkv", kAvi, {"audio mp3"}, {"subtitle"}, false, holiday},
      {"holiday.mkv", kMp3, {"audio mp3"}, {"subtitle", "video"}, true, holiday},  // ID3v2 chapters
      // Pictures stay pictures: Matroska takes them as they are, MP4 not at all.
      {"bitmap.mkv", kMkv, {"subtitle hdmv_pgs_subtitle ger"}, {}, false, {}},
      {"bitmap.mkv", kMp4, {"audio aac"}, {"subtitle"}, false, {}},
      {"cover.mp3", kMp3, {"audio mp3", "video mjpeg cover"}, {}, false, song},
      {"cover.mp3", kM4a, {"audio aac", "video mjpeg cover"}, {}, false, song},
      {"cover.mp3", kFlac, {"audio flac", "video mjpeg cover"}, {}, false, song},
      {"cover.mp3", kOggAudio, {"audio vorbis", "video mjpeg cover"}, {}, false, song},
      // Ogg's tags live in its streams; an MP3 has them in the file.
      {"tagged.ogg", kMp3, {"audio mp3"}, {}, false, song},
  };
  for (const Row& row : rows) {
    const std::string name = std::string(row.source) + " as " + cat_.Profiles.at(size_t(row.profile)).Name;
    const std::string out = Convert(row.source, row.profile);
    if (out.empty()) continue;
    const Shown shown = Show(out);
    for (const std::string& s : row.streams)
      EXPECT_TRUE(shown.HasStream(s)) << name << ": no \"" << s << "\" in " << Joined(shown.streams);
    for (const std::string& s : row.absent)
      EXPECT_FALSE(shown.HasStream(s)) << name << ": \"" << s << "\" in " << Joined(shown.streams);
    EXPECT_EQ(shown.starts, row.chapters ? kAllStarts : std::vector<std::string>()) << name;
    for (const auto& [key, value] : row.tags) {
      auto it = shown.tags.find(key);
      EXPECT_TRUE(it != shown.tags.end() && it->second == value)
          << name << ": tag " << key << " is " << (it == shown.tags.end() ? "missing" : it->second);
    }
  }
}

struct Cue {
  double start, end;
  std::string text;
};

// The cues of the first subtitle stream, read back by the ffmpeg tool.
std::vector<Cue> Cues(const std::string& file) {
  const std::string srt = RunCommand("ffmpeg -v error -i '" + file + "' -map 0:s:0 -f srt -");
  static const std::regex kCue(
      R"((\d\d):(\d\d):(\d\d),(\d\d\d) --> (\d\d):(\d\d):(\d\d),(\d\d\d)\r?\n([^\r\n]*))");
  std::vector<Cue> cues;
  for (std::sregex_iterator it(srt.begin(), srt.end(), kCue), end; it != end; ++it) {
    const auto& m = *it;
    auto at = [&m](int i) {
      return std::stoi(m[i]) * 3600.0 + std::stoi(m[i + 1]) * 60.0 + std::stoi(m[i + 2]) +
             std::stoi(m[i + 3]) / 1000.0;
    };
    cues.push_back({at(1), at(5), m[9].str()});
  }
  return cues;
}

// A section from 1.5 s to 3 s: chapters and cues move with it, those before
// it go, and the ones that span its start begin at 0. (A muxer may start
// all streams a frame or two later; the cues move with the pictures.)
TEST_F(KeepSourceDetails, ATrimShiftsChaptersAndCuesWithTheSection) {
  const std::vector<std::string> chapters = {"Beach 0.000-0.500", "Sunset 0.500-1.500"};
  const std::vector<Cue> cues = {{0, 1.1, "Across the cut"}, {1.2, 1.4, "Late"}};
  for (int profile : {kMkv, kMp4}) {
    const std::string out = Convert("holiday.mkv", profile, [](tasks::TDVDItem& it) {
      it.TrimStart = 1500000, it.TrimEnd = 3000000, it.Trimmed = true;
    });
    if (out.empty()) continue;
    const std::string name = cat_.Profiles.at(size_t(profile)).Name;
    EXPECT_EQ(Show(out).chapters, chapters) << name;
    const std::vector<Cue> got = Cues(out);
    ASSERT_EQ(got.size(), cues.size()) << name;
    for (size_t i = 0; i < cues.size(); ++i) {
      EXPECT_EQ(got[i].text, cues[i].text) << name;
      EXPECT_NEAR(got[i].start, cues[i].start, 0.05) << name << ": " << got[i].text;
      EXPECT_NEAR(got[i].end, cues[i].end, 0.05) << name << ": " << got[i].text;
    }
  }
}

// "Subtitle: Disable" gives no subtitle stream, in Matroska too, and keeps
// the other details.
TEST_F(KeepSourceDetails, DisabledSubtitlesLeaveNoSubtitleStream) {
  for (int profile : {kMkv, kMp4}) {
    const std::string out =
        Convert("holiday.mkv", profile, [](tasks::TDVDItem& it) { it.KeepSubtitles = false; });
    if (out.empty()) continue;
    const Shown shown = Show(out);
    EXPECT_FALSE(shown.HasStream("subtitle")) << Joined(shown.streams);
    EXPECT_EQ(shown.chapters, kAllChapters);
    EXPECT_EQ(shown.tags.count("title") ? shown.tags.at("title") : "", "Holiday 2026");
  }
}

}  // namespace
