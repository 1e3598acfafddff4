// The option parser: every accepted form, and errors that name the option.
#include "engine/option_parser.h"

#include <gtest/gtest.h>

#include "engine/engine_libraries.h"
#include "engine/video_copy_check.h"

namespace {
using engine::ParseOptions;
using engine::TOptionPlace;
using engine::TParsedOptions;

// A failed parse is reported here as a test failure, but the options are still returned, so the
// caller goes on with whatever was filled in.
TParsedOptions Out(const std::string& text) {
  TParsedOptions o;
  std::string error;
  EXPECT_TRUE(ParseOptions(text, TOptionPlace::Output, o, error)) << text << ": " << error;
  return o;
}

// Both bit rates are stored under the key "b", in separate maps for video and audio, as text with
// the suffix worked out: 1500k becomes "1500000".
TEST(OptionParser, AcceptsTheBuilderTypicalString) {
  auto o =
      Out(" -b:v 1500k -b:a 128k -vol 200 -ac 2 -ar 44100 -r 25 -c:a aac -astrict experimental -c:v libx264 "
          "-aspect 1.77777777777778 -t 90 -sn -vf \"scale=640:360\"");
  EXPECT_EQ(o.video_opts["b"], "1500000");
  EXPECT_EQ(o.audio_opts["b"], "128000");
  // The stream letter of -astrict picks the map and is dropped from the key, so the encoder option
  // is plain "strict".
  EXPECT_EQ(o.audio_opts["strict"], "experimental");
  EXPECT_EQ(o.volume, 200);
  EXPECT_EQ(o.channels, 2);
  EXPECT_EQ(o.sample_rate, 44100);
  EXPECT_EQ(o.frame_rate.num, 25);
  EXPECT_EQ(o.audio_codec, "aac");
  EXPECT_EQ(o.video_codec, "libx264");
  // The decimal is stored as a fraction, so it is compared with 16/9 within a tolerance and not
  // exactly.
  EXPECT_NEAR(av_q2d(o.aspect), 16.0 / 9, 0.01);
  // Times are kept in microseconds: 90 seconds give 90 * 1000000.
  EXPECT_EQ(o.duration_us, 90000000);
  EXPECT_TRUE(o.no_subtitle);
  EXPECT_EQ(o.video_filters, "scale=640:360");
}

// One accepted text and the test of its result. The check is a plain function pointer, so the
// lambdas in the table cannot capture anything.
struct Form {
  const char* text;
  bool (*check)(const TParsedOptions&);
};

// Each row is parsed into fresh options, so no row depends on another. The checks read the maps
// with at(), since the options are const; a key the parser did not set throws and fails the test
// instead of comparing an empty value.
const Form kForms[] = {
    {"-qscale 4 ", [](const TParsedOptions& o) { return o.qscale && *o.qscale == 4; }},
    {"-qscale 0.01 ", [](const TParsedOptions& o) { return o.qscale && *o.qscale == 0.01; }},
    {"-vol 256", [](const TParsedOptions& o) { return o.volume == 256; }},
    {"-b:a 12.2k", [](const TParsedOptions& o) { return o.audio_opts.at("b") == "12200"; }},
    {"-ab 96k", [](const TParsedOptions& o) { return o.audio_opts.at("b") == "96000"; }},
    {"-b 800k", [](const TParsedOptions& o) { return o.video_opts.at("b") == "800000"; }},
    {"-vstrict unofficial",
     [](const TParsedOptions& o) { return o.video_opts.at("strict") == "unofficial"; }},
    {"-tag:v DIVX", [](const TParsedOptions& o) { return o.video_tag == MKTAG('D', 'I', 'V', 'X'); }},
    {"-aspect 4:3", [](const TParsedOptions& o) { return o.aspect.num == 4 && o.aspect.den == 3; }},
    {"-map 0:v -map 0:2",
     [](const TParsedOptions& o) {
       // Parts left out of a map have their own marks: "0:v" gives kind 'v' with index -1, while
       // "0:2" gives kind 0 with index 2. The two entries also keep the order in which they were
       // written.
       return o.maps.size() == 2 && o.maps[0].kind == 'v' && o.maps[0].index == -1 && o.maps[1].kind == 0 &&
              o.maps[1].index == 2;
     }},
    {"-map 1:a:0",
     [](const TParsedOptions& o) {
       // With all three parts present, "1:a:0" gives file 1, kind 'a' and index 0; this 0 is a
       // real index, unlike the -1 of a missing one.
       return o.maps[0].file == 1 && o.maps[0].kind == 'a' && o.maps[0].index == 0;
     }},
    {"-r 15000/1001",
     [](const TParsedOptions& o) { return o.frame_rate.num == 15000 && o.frame_rate.den == 1001; }},
    {"-r 23.976", [](const TParsedOptions& o) { return std::abs(av_q2d(o.frame_rate) - 23.976) < 0.001; }},
    {"-s 320x240", [](const TParsedOptions& o) { return o.width == 320 && o.height == 240; }},
    {"-ss 12.5", [](const TParsedOptions& o) { return o.start_us == 12500000; }},
    {"-t 00:01:30", [](const TParsedOptions& o) { return o.duration_us == 90000000; }},
    {"-vn  -an", [](const TParsedOptions& o) { return o.no_video && o.no_audio; }},
    {"-c:s copy", [](const TParsedOptions& o) { return o.subtitle_codec == "copy"; }},
    {"-c:v copy -c:a copy",
     [](const TParsedOptions& o) { return o.video_codec == "copy" && o.audio_codec == "copy"; }},
    {"-vcodec mpeg4 -acodec libmp3lame",
     [](const TParsedOptions& o) { return o.video_codec == "mpeg4" && o.audio_codec == "libmp3lame"; }},
    {"-c:v ass -map 0:3",
     [](const TParsedOptions& o) { return o.video_codec == "ass" && o.maps[0].index == 3; }},
    {"-threads 4", [](const TParsedOptions& o) { return o.threads == 4; }},
    {"-sample_fmt s16", [](const TParsedOptions& o) { return o.sample_fmt == AV_SAMPLE_FMT_S16; }},
    {"-f psp", [](const TParsedOptions& o) { return o.format == "psp"; }},
    {"-join 1", [](const TParsedOptions& o) { return o.join; }},
    {"-vf \"crop=704:576:8:0,pad=1280:960:0:120:black,scale=640:480\"",
     [](const TParsedOptions& o) {
       // The surrounding quotes are removed, while the commas and colons inside them reach the
       // filter text unchanged.
       return o.video_filters == "crop=704:576:8:0,pad=1280:960:0:120:black,scale=640:480";
     }},
    {"-target pal-dvd",
     [](const TParsedOptions& o) {
       // A preset fills codecs, container, size and rates directly, but its bit rate goes into
       // video_defaults and not into video_opts. Keeping the two apart is what lets an explicit
       // -b:v win whether it stands before or after -target.
       return o.video_codec == "mpeg2video" && o.audio_codec == "ac3" && o.format == "dvd" &&
              o.width == 720 && o.height == 576 && o.frame_rate.num == 25 && o.sample_rate == 48000 &&
              o.video_defaults.at("b") == "6000000";
     }},
    {"-target ntsc-vcd",
     [](const TParsedOptions& o) {
       // The NTSC rate is expected as the exact fraction 30000/1001; a rounded 29.97 would fail
       // here.
       return o.video_codec == "mpeg1video" && o.audio_codec == "mp2" && o.format == "vcd" &&
              o.width == 352 && o.height == 240 && o.frame_rate.num == 30000 && o.frame_rate.den == 1001 &&
              o.channels == 2;
     }},
    {"-target pal-svcd",
     [](const TParsedOptions& o) { return o.format == "svcd" && o.width == 480 && o.height == 576; }},
    // An explicit bit rate wins over the preset's default, in either order.
    {"-b:v 1500k -target ntsc-dvd",
     [](const TParsedOptions& o) { return o.video_opts.at("b") == "1500000"; }},
    {"-c:v mpeg4 -tag:v DIVX -vstrict unofficial -r 15000/1001",
     [](const TParsedOptions& o) { return o.video_codec == "mpeg4" && o.frame_rate.num == 15000; }},
};

TEST(OptionParser, AcceptsEveryForm) {
  for (const Form& f : kForms) EXPECT_TRUE(f.check(Out(f.text))) << f.text;
}

// Both engine filters have to be registered before the parse. Only the filter names are replaced:
// "nativeeq=brightness=0.1" becomes "eq=brightness=0.1", while the arguments and the scale filter
// stay as written.
TEST(OptionParser, ResolvesTheEngineFilterNames) {
  ASSERT_TRUE(engine::RegisterFilter("nativeeq"));
  ASSERT_TRUE(engine::RegisterFilter("nativehue"));
  auto o = Out("-vf \"nativeeq=brightness=0.1,nativehue=h=30,scale=320:240\"");
  EXPECT_EQ(o.video_filters, "eq=brightness=0.1,hue=h=30,scale=320:240");
}

// The second parse writes into the same options object, so what is checked after it is limited to
// values that the second text sets: no_video, and 3 seconds as 3000000.
TEST(OptionParser, AcceptsInputOptions) {
  TParsedOptions o;
  std::string error;
  ASSERT_TRUE(ParseOptions(" -f waveinput -ar 44100 -ac 2 -sample_fmt s16", TOptionPlace::Input, o, error))
      << error;
  EXPECT_EQ(o.format, "waveinput");
  ASSERT_TRUE(ParseOptions(" -f mpegts -vn -ss 3", TOptionPlace::Input, o, error)) << error;
  EXPECT_TRUE(o.no_video);
  EXPECT_EQ(o.start_us, 3000000);
}

// The place belongs to the case because the same text can be valid in one place and refused in the
// other: "-c:v libx264" is accepted for an output but not for an input.
struct Bad {
  const char* text;
  TOptionPlace place;
  const char* named;  // must occur in the error text
};

// The expected names include their quotation marks, so a longer option that merely contains the
// name does not match. An unclosed quote belongs to no single option, so its row looks for the
// word "quote"; a word without a dash is named itself.
const Bad kBad[] = {
    {"-foo 1", TOptionPlace::Output, "\"-foo\""},
    {"-b:v fast", TOptionPlace::Output, "\"-b:v\""},
    {"-b:v", TOptionPlace::Output, "\"-b:v\""},
    {"-r abc", TOptionPlace::Output, "\"-r\""},
    {"-s 12", TOptionPlace::Output, "\"-s\""},
    {"-target pal-bluray", TOptionPlace::Output, "\"-target\""},
    {"-c:v nosuchcodec", TOptionPlace::Output, "\"-c:v\""},
    {"-map x:1", TOptionPlace::Output, "\"-map\""},
    {"-ac two", TOptionPlace::Output, "\"-ac\""},
    {"-tag:v DX", TOptionPlace::Output, "\"-tag:v\""},
    {"-vf \"nosuchfilter=1\"", TOptionPlace::Output, "\"-vf\""},
    {"-sample_fmt s17", TOptionPlace::Input, "\"-sample_fmt\""},
    {"-t -3", TOptionPlace::Output, "\"-t\""},
    {"-vf \"scale=1:1", TOptionPlace::Output, "quote"},
    {"-c:v libx264", TOptionPlace::Input, "\"-c:v\""},
    {"plain", TOptionPlace::Output, "\"plain\""},
};

// Options and error are new for each row; otherwise a text left by an earlier row could satisfy
// the search.
TEST(OptionParser, RejectsAndNamesBadOptions) {
  for (const Bad& b : kBad) {
    TParsedOptions o;
    std::string error;
    EXPECT_FALSE(ParseOptions(b.text, b.place, o, error)) << b.text;
    EXPECT_NE(error.find(b.named), std::string::npos) << b.text << " -> " << error;
  }
}

// A value outside an option's range fails with a text naming the option as
// written and what it allows.
struct OutOfRange {
  const char* text;
  TOptionPlace place;
  const char* option;
  // Searched for inside the error, so a row may give just a part of the wording, as "from 1 to 64"
  // does for "-ac 0".
  const char* allowed;
};

// Several rows sit one step outside their limit, such as 64 where -crf ends at 63. Limits can
// differ between similar options: -b:v allows 0, but -ab asks for at least 1.
const OutOfRange kOutOfRange[] = {
    {"-ac -5", TOptionPlace::Output, "\"-ac\"", "an integer from 1 to 64"},
    {"-ac 0", TOptionPlace::Input, "\"-ac\"", "from 1 to 64"},
    {"-ar -44100", TOptionPlace::Output, "\"-ar\"", "an integer from 1 to 768000"},
    {"-vol -3", TOptionPlace::Output, "\"-vol\"", "an integer from 0 to 65536"},
    {"-join 2", TOptionPlace::Output, "\"-join\"", "from 0 to 1"},
    {"-threads -1", TOptionPlace::Output, "\"-threads\"", "auto or an integer from 0 to 1024"},
    {"-qscale 300", TOptionPlace::Output, "\"-qscale\"", "from 0 to 255"},
    {"-q:v -1", TOptionPlace::Output, "\"-q:v\"", "from 0 to 255"},  // an alias is named as written
    {"-b:v -1k", TOptionPlace::Output, "\"-b:v\"", "0 or more bits per second"},
    {"-crf 64", TOptionPlace::Output, "\"-crf\"", "from 0 to 63"},
    {"-row-mt 2", TOptionPlace::Output, "\"-row-mt\"", "from 0 to 1"},
    {"-preset Fast!", TOptionPlace::Output, "\"-preset\"", "a word of lower-case letters"},
    {"-ab -128k", TOptionPlace::Output, "\"-ab\"", "1 or more bits per second"},
    {"-ss -2", TOptionPlace::Input, "\"-ss\"", "0 or more seconds"},
    {"-r 0", TOptionPlace::Output, "\"-r\"", "from 0.001 to 10000"},
    {"-aspect 40:1", TOptionPlace::Output, "\"-aspect\"", "from 0.1 to 10"},
    {"-f nosuchmuxer", TOptionPlace::Output, "\"-f\"", "an output format FFmpeg knows"},
    {"-f nosuchdemuxer", TOptionPlace::Input, "\"-f\"", "an input format FFmpeg knows"},
    {"-vcodec nosuchcodec", TOptionPlace::Output, "\"-vcodec\"", "an encoder FFmpeg knows, or copy"},
};

// Refused values are checked for both the option and its range. The accepted end values then go
// through Out, which itself reports a refusal, so its result is not used.
TEST(OptionParser, NamesTheOptionAndItsRange) {
  for (const OutOfRange& c : kOutOfRange) {
    TParsedOptions o;
    std::string error;
    EXPECT_FALSE(ParseOptions(c.text, c.place, o, error)) << c.text;
    EXPECT_NE(error.find(c.option), std::string::npos) << c.text << " -> " << error;
    EXPECT_NE(error.find(c.allowed), std::string::npos) << c.text << " -> " << error;
  }
  // The ends of a range are allowed.
  for (const char* text :
       {"-ac 1", "-ac 64", "-ar 768000", "-vol 0", "-join 0", "-threads 0", "-qscale 0.01", "-b:a 12.2k",
        "-b:v 0", "-crf 0", "-crf 63", "-preset 8", "-preset medium", "-row-mt 1"})
    Out(text);
}

TEST(OptionParser, SurvivesArbitraryText) {
  // A small fuzz: random words built from option names and junk never crash.
  auto names = engine::KnownOptionNames();
  // The fixed seed produces the same texts on each run, so a failure can be repeated.
  unsigned seed = 1;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  // Holds an empty word, a lone quote and numbers too large for their types: 1e999 exceeds a
  // double, and the twenty nines exceed 64 bits.
  const char* junk[] = {"",  "\"", "1",   "-1", "0:0:0:0", "abc", "1e999", "99999999999999999999",
                        "k", ":",  "pal-"};
  for (int i = 0; i < 2000; ++i) {
    std::string text;
    for (int w = 0; w < 4; ++w) {
      text.push_back(' ');
      text.append(next() % 2 ? names[next() % names.size()] : std::string(junk[next() % std::size(junk)]));
    }
    TParsedOptions o;
    std::string error;
    const bool parsed = ParseOptions(text, TOptionPlace::Output, o, error);
    // Success and the error text must agree: a refusal without a text fails here, and so does a
    // success that leaves one.
    EXPECT_EQ(parsed, error.empty()) << "either parsed or an error text: \"" << text << "\" -> " << error;
  }
}

}  // namespace

namespace {

using engine::TVideoSourceFacts;
using engine::VideoCopyConflict;

// Options beside "-c:v copy" pass when they ask for the source's own
// picture, and fail naming the option when they ask for a change.
TEST(VideoCopyCheck, AcceptsOnlyWhatTheCopyKeeps) {
  // The last two values are the frame rate and the display shape; 720 / 576 is 1.25, so "-aspect
  // 1.25" asks for no change while 16:9 does.
  const TVideoSourceFacts pal{720, 576, 25, 1.25};
  // 30000 / 1001 is about 29.97003, so accepting "-r 29.97" requires the comparison to allow a
  // small difference.
  const TVideoSourceFacts ntsc{720, 480, 30000.0 / 1001, 1.5};
  struct Case {
    const char* options;
    // A rate of 0 in the source matches no requested rate, so "-r 25" is refused there although 25
    // passes for the PAL source.
    TVideoSourceFacts source;
    // This can be an option the user did not write: "-target ntsc-dvd" on a PAL source is reported
    // as "-s 720x480", the size the preset brings in.
    const char* named;  // empty: accepted
  } cases[] = {
      {"-c:v copy -vf \"scale=720:576\" -r 25 -aspect 1.25", pal, ""},
      {"-c:v copy -r 29.97", ntsc, ""},
      {"-target pal-dvd -c:v copy", pal, ""},
      {"-c:v libx264 -vf \"pad=800:576:40:0:black\" -r 10", pal, ""},  // not a copy
      {"-c:v copy -vn -r 10", pal, ""},                                // no video at all
      {"-c:v copy -vf \"scale=640:360\"", pal, "\"-vf\""},
      {"-c:v copy -vf \"scale=720:576,pad=800:576:40:0:black\"", pal, "pad="},
      {"-c:v copy -r 23.976", TVideoSourceFacts{720, 576, 50, 1.25}, "\"-r 23.976\""},
      {"-c:v copy -r 25", TVideoSourceFacts{720, 576, 0, 1.25}, "\"-r 25\""},
      {"-c:v copy -aspect 16:9", pal, "\"-aspect"},
      {"-target ntsc-dvd -c:v copy", pal, "\"-s 720x480\""},
      {"-c copy -s 320x240", pal, "\"-s 320x240\""},
  };
  for (const Case& c : cases) {
    TParsedOptions o = Out(c.options);
    const std::string conflict = VideoCopyConflict(o, c.source);
    // Accepted rows need their own check, because searching for an empty name succeeds in any text
    // and would prove nothing.
    if (!*c.named) {
      EXPECT_EQ(conflict, "") << c.options;
      continue;
    }
    EXPECT_NE(conflict.find(c.named), std::string::npos) << c.options << " -> " << conflict;
    // The text has to mention the copy as well as the option, and in this spelling even for the
    // row that says "-c copy".
    EXPECT_NE(conflict.find("-c:v copy"), std::string::npos) << conflict;
  }
}

}  // namespace
