// The newer codecs' profiles and the constant-quality choice through the
// argument builder: the profile's values applied to a task item as the menu
// applies them, then the whole output option string.
#include <gtest/gtest.h>

#include "conversion/argument_builder.h"
#include "conversion/container_encoder.h"
#include "engine/option_parser.h"
#include "profiles/profile_catalogue.h"
#include "profiles/quality.h"
#include "support/fixtures.h"
#include "tasks/apply_profile.h"
#include "tasks/quality_encoder.h"

using conversion::BuildContext;
using tasks::TDVDItem;

namespace {

// The catalogue is read from the program folder's format.dat on the first call and kept for the
// rest of the run, so the tests share one copy. A failed load is recorded as a test failure but
// does not stop the caller, which goes on with whatever was read.
const profiles::ProfileCatalogue& Shipped() {
  static const profiles::ProfileCatalogue c = [] {
    profiles::ProfileCatalogue cat;
    EXPECT_TRUE(profiles::LoadCatalogue((testsupport::ProgramDir() / "format.dat").string(), cat));
    return cat;
  }();
  return c;
}

// Names are compared exactly and the first match wins. An unknown name adds a failure to the
// running test and still returns 0, so the caller goes on with the first profile and the message
// explains why later checks fail.
int ProfileIndex(const std::string& short_name) {
  const auto& p = Shipped().Profiles;
  for (size_t i = 0; i < p.size(); ++i)
    if (p[i].ShortName == short_name) return int(i);
  ADD_FAILURE() << "no profile " << short_name;
  return 0;
}

// The worked example's source: an AVI, 1280 x 720 H.264/AAC at 25 fps, 90 s.
TDVDItem Source() {
  TDVDItem it;
  it.StatusText = "Ready";
  it.SourcePath = "/media/clip.avi";
  it.SourceExt = "AVI";
  it.OutputNameW = "clip";
  it.SourceWidth = 1280, it.SourceHeight = 720, it.SourceFrameRate = 25, it.SourceBitDepth = 8;
  it.SourceVideoCodec = "h264", it.SourceAudioCodec = "aac";
  it.SourceVideoBitrate = 2000000;
  it.SourceAudioBitrate = 128000, it.SourceSampleRate = 44100, it.SourceChannels = 2;
  it.SourceAspect = "1.77777777777778";
  it.AspectClass = 999;
  // Times are in microseconds: 90000000 is the "-t 90" of the expected strings.
  it.Duration = it.TrimEnd = 90000000;
  it.Subtitles = {"None", "Add subtitle"};
  it.AudioTracks = {"Default"};
  it.VideoStreamCount = 1;
  it.Volume = -1;
  it.KeepSubtitles = false;  // "-sn": the subtitles are not this test's matter
  return it;
}

struct Built {
  std::string options, file;
};

// The profile is applied to a fresh item, the quality is laid over it, and the item is turned into
// output options. The checks inside are EXPECTs, so after a failed build the caller still gets a
// result to compare.
Built Build(const std::string& profile, int quality, int bit_depth = 8) {
  TDVDItem it = Source();
  it.SourceBitDepth = bit_depth;
  if (bit_depth > 8) it.SourceVideoCodec = "prores";  // 10 bits and never copied
  const int index = ProfileIndex(profile);
  tasks::ApplyProfileToItem(it, Shipped().Profiles[size_t(index)], index);
  // This comes after the profile is applied, since applying it writes the item's Quality; set
  // earlier, the wanted value would be lost. A negative value leaves the profile's own.
  if (quality >= 0) it.Quality = quality;
  BuildContext ctx;
  ctx.OutputFolder = "/out";
  engine::TOutputOptions out;
  EXPECT_TRUE(conversion::BuildOutputOptions(it, ctx, out)) << profile;
  engine::TParsedOptions parsed;
  std::string error;
  // An exact match of strings cannot tell whether the engine accepts the options, so they are
  // parsed as output options too.
  EXPECT_TRUE(engine::ParseOptions(out.Options, engine::TOptionPlace::Output, parsed, error))
      << profile << ": " << error;
  return {out.Options, out.FileName};
}

constexpr int kProfileQuality = -1;  // the profile's own choice
constexpr int kH = profiles::kQualityHigh, kS = profiles::kQualityStandard, kSm = profiles::kQualitySmall;

struct Case {
  const char* profile;
  int quality;
  const char* options;
  const char* file = nullptr;  // the output's name, where a row checks it
};

// High, standard and small give -crf 22, 26 and 30 for libx265 and 20, 23 and 26 for libx264;
// libsvtav1 goes from 28 (high) to 42 (small), with 35 as the profile's own. Where the source's
// AAC can stay it is copied and "-vol" is absent; where audio is encoded, the unset volume goes
// out as "-vol 256". libvpx-vp9 needs "-b:v 0" beside -crf, because with a rate set -crf would
// just limit the quality within that rate.
const Case kCases[] = {
    {"MP4 H.265", kProfileQuality,
     " -b:a 128k -ac 2 -ar 44100 -r 25 -c:a copy -c:v libx265 -crf 26 -tag:v hvc1"
     " -aspect 1.77777777777778 -t 90 -sn -vf \"scale=1280:720\"",
     "/out/clip.mp4"},
    {"MP4 H.265", kH,
     " -b:a 128k -ac 2 -ar 44100 -r 25 -c:a copy -c:v libx265 -crf 22 -tag:v hvc1"
     " -aspect 1.77777777777778 -t 90 -sn -vf \"scale=1280:720\""},
    {"MP4 H.265", kSm,
     " -b:a 128k -ac 2 -ar 44100 -r 25 -c:a copy -c:v libx265 -crf 30 -tag:v hvc1"
     " -aspect 1.77777777777778 -t 90 -sn -vf \"scale=1280:720\""},
    {"MKV H.265", kProfileQuality,
     " -b:a 128k -ac 2 -ar 44100 -r 25 -c:a copy -c:v libx265 -crf 26 -aspect 1.77777777777778"
     " -t 90 -sn -vf \"scale=1280:720\"",
     "/out/clip.mkv"},
    {"MKV H.265", kSm,
     " -b:a 128k -ac 2 -ar 44100 -r 25 -c:a copy -c:v libx265 -crf 30 -aspect 1.77777777777778"
     " -t 90 -sn -vf \"scale=1280:720\""},
    {"MP4 AV1", kProfileQuality,
     " -b:a 128k -ac 2 -ar 44100 -r 25 -c:a copy -c:v libsvtav1 -crf 35 -preset 8"
     " -aspect 1.77777777777778 -t 90 -sn -vf \"scale=1280:720\""},
    {"MP4 AV1", kH,
     " -b:a 128k -ac 2 -ar 44100 -r 25 -c:a copy -c:v libsvtav1 -crf 28 -preset 8"
     " -aspect 1.77777777777778 -t 90 -sn -vf \"scale=1280:720\""},
    {"MKV AV1", kSm,
     " -b:a 128k -vol 256 -ac 2 -ar 48000 -r 25 -c:a libopus -c:v libsvtav1 -crf 42 -preset 8"
     " -aspect 1.77777777777778 -t 90 -sn -vf \"scale=1280:720\""},
    {"WebM VP9", kProfileQuality,
     " -b:a 128k -vol 256 -f webm -ac 2 -ar 48000 -r 25 -c:a libopus -c:v libvpx-vp9 -crf 33"
     " -b:v 0 -row-mt 1 -aspect 1.77777777777778 -t 90 -sn -vf \"scale=1280:720\"",
     "/out/clip.webm"},
    {"WebM VP9", kH,
     " -b:a 128k -vol 256 -f webm -ac 2 -ar 48000 -r 25 -c:a libopus -c:v libvpx-vp9 -crf 28"
     " -b:v 0 -row-mt 1 -aspect 1.77777777777778 -t 90 -sn -vf \"scale=1280:720\""},
    {"WebM AV1", kProfileQuality,
     " -b:a 128k -vol 256 -f webm -ac 2 -ar 48000 -r 25 -c:a libopus -c:v libsvtav1 -crf 35"
     " -preset 8 -aspect 1.77777777777778 -t 90 -sn -vf \"scale=1280:720\""},
    {"HD H.265 1080p", kProfileQuality,
     " -b:a 192k -vol 256 -ac 2 -ar 48000 -r 25 -c:a aac -astrict experimental -c:v libx265 -crf 26"
     " -tag:v hvc1 -aspect 1.77777777777778 -t 90 -sn -vf \"scale=1920:1080\""},
    {"HD H.265 4K", kS,
     " -b:a 192k -vol 256 -ac 2 -ar 48000 -r 25 -c:a aac -astrict experimental -c:v libx265 -crf 26"
     " -tag:v hvc1 -aspect 1.77777777777778 -t 90 -sn -vf \"scale=3840:2160\""},
    // Opus has no 44.1 kHz: the source's rate becomes 48 kHz.
    {"Opus", kProfileQuality, " -b:a 128k -vol 256 -ac 2 -ar 48000 -c:a libopus -vn  -t 90 -sn",
     "/out/clip.opus"},
    {"OGG Opus", kProfileQuality,
     " -b:a 128k -vol 256 -ac 2 -ar 48000 -c:a libopus -c:v libtheora -vn  -t 90 -sn", "/out/clip.ogg"},
    // The H.264 profiles at a quality: x264's rate factors, the rest as before.
    {"MP4 H.264", kH,
     " -b:a 128k -ac 2 -ar 44100 -r 25 -c:a copy -c:v libx264 -crf 20 -aspect 1.77777777777778"
     " -t 90 -sn -vf \"scale=1280:720\""},
    {"MKV", kS,
     " -b:a 128k -vol 256 -ac 2 -ar 44100 -r 25 -c:a ac3 -c:v libx264 -crf 23"
     " -aspect 1.77777777777778 -t 90 -sn -vf \"scale=1280:720\""},
    {"HD MP4 1080p", kSm,
     " -b:a 192k -vol 256 -ac 2 -ar 48000 -r 25 -c:a aac -astrict experimental -c:v libx264 -crf 26"
     " -aspect 1.77777777777778 -t 90 -sn -vf \"scale=1920:1080\""},
    // An encoder without a quality keeps the bit rate rules.
    {"MP4 MPEG-4", kS,
     " -b:a 128k -ac 2 -ar 44100 -r 25 -c:a copy -c:v mpeg4 -b:v 4000k -aspect 1.77777777777778"
     " -t 90 -sn -vf \"scale=1280:720\""},
};

TEST(QualityProfiles, BuildTheirEncodersOptions) {
  for (const Case& c : kCases) {
    Built b = Build(c.profile, c.quality);
    // The whole string is compared, so the order of the options and the double space after "-vn"
    // count as well.
    EXPECT_EQ(b.options, c.options) << c.profile << " quality " << c.quality;
    if (c.file) {
      EXPECT_EQ(b.file, c.file) << c.profile;
    }
  }
}

// Ten bits stay ten in the newer codecs; H.264 takes eight, which every
// player decodes. Eight-bit sources get no pixel format.
TEST(QualityProfiles, TenBitSourcesKeepTheirDepthExceptInH264) {
  const struct {
    const char* profile;
    const char* pix_fmt;  // expected; "" none
  } cases[] = {
      {"MKV H.265", "-pix_fmt yuv420p10le"}, {"MP4 AV1", "-pix_fmt yuv420p10le"},
      {"WebM VP9", "-pix_fmt yuv420p10le"},  {"MP4 H.264", "-pix_fmt yuv420p"},  // changed on purpose
      {"HD MKV 1080p", "-pix_fmt yuv420p"},  {"AVI Xvid", ""},
  };
  for (const auto& c : cases) {
    // The two builds differ in more than depth: above 8 bits Build also gives the source the
    // prores codec, so a row cannot pass by copying the H.264 stream.
    const std::string ten = Build(c.profile, kProfileQuality, 10).options;
    const std::string eight = Build(c.profile, kProfileQuality, 8).options;
    EXPECT_EQ(ten.find("-pix_fmt") != std::string::npos, *c.pix_fmt != 0) << c.profile << ": " << ten;
    if (*c.pix_fmt) {
      EXPECT_NE(ten.find(c.pix_fmt), std::string::npos) << c.profile << ": " << ten;
    }
    EXPECT_EQ(eight.find("-pix_fmt"), std::string::npos) << c.profile << ": " << eight;
  }
}

// The containers that force their own codecs keep a newer one that they can
// hold, and still force theirs over one they cannot.
TEST(QualityProfiles, ContainerRulesKeepTheNewerCodecsTheyHold) {
  // A codec of "-1" leaves the choice to the container, hence ac3 in .mkv and aac in .mp4 and
  // .mov. The .webm row with h265 looks for "libvpx " with its trailing space, because "libvpx"
  // alone would also match libvpx-vp9. The .ogg row shows that the two streams are judged
  // separately: vp9 gives way to libtheora while opus stays.
  const struct {
    const char* ext;
    const char* video;
    const char* audio;
    const char* want_video;
    const char* want_audio;
  } cases[] = {
      {".mkv", "h265", "opus", "-c:v libx265", "-c:a libopus"},
      {".mkv", "vp9", "-1", "-c:v libvpx-vp9", "-c:a ac3"},
      {".mkv", "mpeg4", "-1", "-c:v libx264", "-c:a ac3"},
      {".webm", "av1", "opus", "-c:v libsvtav1", "-c:a libopus"},
      {".webm", "h265", "aac", "-c:v libvpx ", "-c:a libvorbis"},
      {".mp4", "av1", "opus", "-c:v libsvtav1", "-c:a libopus"},
      {".mp4", "vp9", "-1", "-c:v libvpx-vp9", "-c:a aac"},  // not held, but .mp4 forces no video
      {".mov", "h265", "-1", "-c:v libx265", "-c:a aac"},
      {".ogg", "vp9", "opus", "-c:v libtheora", "-c:a libopus"},
  };
  for (const auto& c : cases) {
    TDVDItem it = Source();
    // No profile is applied here, so the fields are filled by hand. The name just has to differ
    // from "---", for which BuildOutputOptions returns false.
    it.ProfileName = "x";
    it.OutputExt = c.ext;
    // The size differs from the 1280 x 720 source, so the video cannot be copied and an encoder
    // has to be named in the string.
    it.OutWidth = 640, it.OutHeight = 360, it.VideoBitrate = 1000000, it.AudioBitrate = 160000;
    it.FrameRate = -1, it.SampleRate = -1, it.Channels = 2;
    it.VideoEncoder = c.video, it.AudioEncoder = c.audio;
    BuildContext ctx;
    ctx.OutputFolder = "/out";
    engine::TOutputOptions out;
    ASSERT_TRUE(conversion::BuildOutputOptions(it, ctx, out));
    EXPECT_NE(out.Options.find(c.want_video), std::string::npos)
        << c.ext << " " << c.video << ": " << out.Options;
    EXPECT_NE(out.Options.find(c.want_audio), std::string::npos)
        << c.ext << " " << c.audio << ": " << out.Options;
    // Opus has no 44.1 kHz, the source's rate here.
    const bool opus = std::string(c.want_audio) == "-c:a libopus";
    // Checked both ways: SampleRate -1 takes the source's 44100, so 48000 has to appear when the
    // audio is Opus and must not appear for ac3, aac or libvorbis.
    EXPECT_EQ(out.Options.find("-ar 48000") != std::string::npos, opus) << out.Options;
  }
}

TEST(QualityProfiles, SizeEstimateFromTheEncodersTypicalRate) {
  TDVDItem it = Source();
  const int index = ProfileIndex("MKV H.265");
  tasks::ApplyProfileToItem(it, Shipped().Profiles[size_t(index)], index);
  EXPECT_EQ(it.Quality, profiles::kQualityStandard);
  // The prefix is asserted before it is cut off: substr(6) throws on a text shorter than six
  // bytes, such as the dash given when there is no estimate.
  ASSERT_EQ(it.OutputSizeText.rfind("about ", 0), 0u) << it.OutputSizeText;
  const double standard = tasks::SizeTextMegabytes(it.OutputSizeText.substr(6));
  it.Quality = profiles::kQualitySmall;
  const double small = tasks::SizeTextMegabytes(tasks::QualitySizeEstimate(it, it.Duration).substr(6));
  // A wide band, not an exact figure: over 90 s, 10 MB is about 0.9 Mbit/s and 200 MB about 17.8
  // Mbit/s, so a small change of the encoder's typical rate does not break the test.
  EXPECT_GT(standard, 10);
  EXPECT_LT(standard, 200);
  EXPECT_LT(small, standard);
  it.SourceFrameRate = 0;  // nothing to reckon with
  EXPECT_EQ(tasks::QualitySizeEstimate(it, it.Duration), "\u2014");
}

TEST(QualityProfiles, HiddenWhenTheEngineLacksTheirEncoder) {
  // A copy, because hiding marks the profiles and Shipped() is shared with the other tests.
  profiles::ProfileCatalogue c = Shipped();
  EXPECT_EQ(conversion::HideProfilesWithoutEncoder(c), 0) << "this FFmpeg carries every encoder";
  // One unknown video encoder and one unknown audio encoder, in different profiles: the count of 2
  // shows that either stream alone is enough to hide a profile.
  c.Profiles[0].VideoEncoder = "h266";
  c.Profiles[1].AudioEncoder = "nosuchaudio";
  EXPECT_EQ(conversion::HideProfilesWithoutEncoder(c), 2);
  EXPECT_TRUE(c.Profiles[0].Hidden && c.Profiles[1].Hidden);
  EXPECT_FALSE(c.Profiles[2].Hidden);
}

}  // namespace
