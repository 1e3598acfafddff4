// The catalogue's earlier profiles build the option strings they built
// before the newer codecs came: every record up to the last earlier Id, for
// a few kinds of source, against the strings recorded then
// (data/catalogue_options.txt). The sources here have eight bits: the one
// change on purpose, -pix_fmt yuv420p for a source of more bits through
// H.264, is QualityProfiles.TenBitSourcesKeepTheirDepthExceptInH264's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "conversion/argument_builder.h"
#include "profiles/profile_catalogue.h"
#include "support/fixtures.h"
#include "tasks/apply_profile.h"

namespace {

constexpr int kLastEarlierId = 167;

tasks::TDVDItem Source(const std::string& kind) {
  tasks::TDVDItem it;
  it.StatusText = "Ready";
  it.OutputNameW = "clip";
  it.SourceAspect = "1.77777777777778";
  it.AspectClass = 999;
  it.Duration = it.TrimEnd = 90000000;
  it.Subtitles = {"None", "Add subtitle"};
  it.AudioTracks = {"Default"};
  it.Volume = -1;
  // The subtitle choice "Disable", which was the only one before: keeping the
  // source's subtitles is the keep-source tests' matter.
  it.KeepSubtitles = false;
  it.SourceAudioCodec = "aac", it.SourceAudioBitrate = 128000, it.SourceSampleRate = 48000;
  it.SourceChannels = 2;
  if (kind == "mp3") {
    it.SourcePath = "/media/song.mp3", it.SourceExt = "MP3", it.SourceAudioCodec = "mp3";
    it.SourceAudioBitrate = 192000, it.SourceSampleRate = 44100;
    return it;
  }
  it.VideoStreamCount = 1;
  it.SourceWidth = 1280, it.SourceHeight = 720, it.SourceFrameRate = 25;
  it.SourceVideoCodec = "h264", it.SourceVideoBitrate = 2000000;
  it.SourcePath = "/media/clip.avi", it.SourceExt = "AVI";
  if (kind == "mkv") {
    it.SourcePath = "/media/clip.mkv", it.SourceExt = "MKV", it.SourceChannels = 6;
    it.SourceAudioCodec = "ac3", it.SourceAudioBitrate = 448000;
  }
  if (kind == "mpeg2") {
    it.SourcePath = "/media/clip.vob", it.SourceExt = "VOB", it.SourceVideoCodec = "mpeg2video";
    it.SourceWidth = 720, it.SourceHeight = 576, it.SourceAspect = "1.77777777777778";
    it.SourceAudioCodec = "mp2", it.SourceSampleRate = 44100;
  }
  return it;
}

std::string Lines() {
  profiles::ProfileCatalogue cat;
  EXPECT_TRUE(profiles::LoadCatalogue((testsupport::ProgramDir() / "format.dat").string(), cat));
  std::ostringstream out;
  for (size_t i = 0; i < cat.Profiles.size(); ++i) {
    const profiles::TFormat& f = cat.Profiles[i];
    if (f.Id > kLastEarlierId) continue;
    for (const char* kind : {"avi", "mkv", "mpeg2", "mp3"}) {
      tasks::TDVDItem it = Source(kind);
      tasks::ApplyProfileToItem(it, f, int(i));
      conversion::BuildContext ctx;
      ctx.OutputFolder = "/out";
      ctx.Norm = f.Norm == 1 ? "PAL" : f.Norm == 2 ? "NTSC" : "Auto";
      engine::TOutputOptions o;
      conversion::BuildOutputOptions(it, ctx, o);
      out << f.Id << "\t" << kind << "\t" << o.FileName << "\t" << o.Options << "\n";
    }
  }
  return out.str();
}

TEST(CatalogueOptions, EarlierProfilesBuildWhatTheyBuiltBefore) {
  const std::string now = Lines();
  if (const char* write = std::getenv("QUINTARA_WRITE_CATALOGUE_OPTIONS")) std::ofstream(write) << now;
  std::ifstream f(std::filesystem::path(__FILE__).parent_path() / "data" / "catalogue_options.txt");
  ASSERT_TRUE(f) << "no recorded strings";
  std::stringstream recorded;
  recorded << f.rdbuf();
  std::istringstream a(recorded.str()), b(now);
  std::string was, is;
  int line = 0, differ = 0;
  while (std::getline(a, was)) {
    ++line;
    if (!std::getline(b, is)) is.clear();
    if (was != is && ++differ <= 10) ADD_FAILURE() << "line " << line << "\nwas: " << was << "\nnow: " << is;
  }
  EXPECT_EQ(differ, 0);
  EXPECT_FALSE(std::getline(b, is)) << "more strings than recorded";
}

}  // namespace
