/*
 * Checks the path from stream description text to the lists an item carries. StreamLists turns the
 * text into entries that end in a comma and the stream number, with titles kept in parallel lists.
 * FillStreamLists then lays those entries over the item's stream kinds and puts fallback names
 * where entries run out. Both are driven by tables of cases whose names are printed on failure, so
 * a new case is one more row.
 */
#include "tasks/stream_lists.h"

#include <gtest/gtest.h>

#include <random>

#include "tasks/tdvditem.h"

using namespace tasks;
using Strings = std::vector<std::string>;

namespace {

// The default stream comes second and both audio streams have titles, so a mix-up of order or of
// titles shows in the results. Three tests below use this text, so a change here alters their
// expected values too.
const char* kTwoAudio =
    "Input #0, matroska,webm:\n"
    "  Duration: 00:00:02.023, start: 0.000000, bitrate: 525 kb/s\n"
    "  Stream #0: Video: h264 (High), yuv420p, 320x240, 25 fps (default)\n"
    "  Stream #1(eng): Audio: aac (LC), 44100 Hz, stereo, fltp\n"
    "    Metadata:\n"
    "      title           : Commentary\n"
    "  Stream #2(fre): Audio: aac (LC), 44100 Hz, stereo, fltp (default)\n"
    "    Metadata:\n"
    "      title           : Main French\n";

}  // namespace

// An entry is the language name, the section after "Audio: " up to its third comma, and the stream
// number: stream 2 gives "French" + "aac (LC), 44100 Hz, stereo" + ",2". With fewer than three
// commas the section is kept to its end, line break included, hence "48000 Hz\n,1".
TEST(StreamLists, ReadsAudioAndSubtitleEntries) {
  struct Case {
    const char* name;
    std::string info;
    Strings audio, subtitles;
  } cases[] = {
      {"default audio stream 2 goes first",
       kTwoAudio,
       {"French aac (LC), 44100 Hz, stereo,2", "English aac (LC), 44100 Hz, stereo,1"},
       {}},
      {"title when there is no language",
       "  Stream #0: Audio: mp3, 44100 Hz, stereo, fltp\n    Metadata:\n      title : My Song \n",
       {"My Song mp3, 44100 Hz, stereo,0"},
       {}},
      {"no name gives a blank",
       "  Stream #0: Audio: pcm_s16le, 22050 Hz, mono, s16, 352 kb/s\n",
       {"  pcm_s16le, 22050 Hz, mono,0"},
       {}},
      {"fewer than three commas keeps the section",
       "  Stream #1(ger): Audio: flac, 48000 Hz\n",
       {"ger flac, 48000 Hz\n,1"},
       {}},
      {"subtitles: language, title, Default",
       "  Stream #0: Video: h264\n  Stream #1(eng): Subtitle: ass\n"
       "  Stream #2: Subtitle: subrip\n    Metadata:\n      title : Signs\n  Stream #3: Subtitle: ass "
       "(default)\n",
       {},
       {"English,1", "Signs,2", "Default,3"}},
      {"stream numbers above 9 are read whole",
       "  Stream #0: Video: h264\n  Stream #11(jpn): Audio: aac, 48000 Hz, stereo, fltp\n"
       "  Stream #12(kor): Audio: aac, 48000 Hz, stereo, fltp (default)\n",
       {"Korean aac, 48000 Hz, stereo,12", "jpn aac, 48000 Hz, stereo,11"},
       {}},
      {"default found by stream number, not position",
       "  Stream #0: Video: h264\n  Stream #1: Subtitle: ass\n  Stream #2(eng): Audio: aac, 1 Hz, mono, s16\n"
       "  Stream #3(spa): Audio: aac, 1 Hz, mono, s16 (default)\n",
       {"spa aac, 1 Hz, mono,3", "English aac, 1 Hz, mono,2"},
       {"Default,1"}},
      {"a non-digit number reads as 1",
       "  Stream #x: Audio: aac, 1 Hz, mono, s16\n",
       {"  aac, 1 Hz, mono,1"},
       {}},
      {"no streams", "Duration: N/A", {}, {}},
  };
  for (const Case& c : cases) {
    StreamListEntries e = StreamLists(c.info);
    // Whole vectors are compared, so the order counts: the default stream must come first.
    EXPECT_EQ(e.Audio, c.audio) << c.name;
    EXPECT_EQ(e.Subtitles, c.subtitles) << c.name;
  }
}

// The lookup uses two letters: "zho" is found through "zh", but "ge" finds nothing, so "ger" comes
// back unchanged. Codes shorter than two letters come back as they are.
TEST(StreamLists, LanguageNamesMatchTheFirstTwoLetters) {
  EXPECT_EQ(LanguageName("eng"), "English");
  EXPECT_EQ(LanguageName("zho"), "Chinese");
  EXPECT_EQ(LanguageName("ger"), "ger");
  EXPECT_EQ(LanguageName("e"), "e");
  EXPECT_EQ(LanguageName(""), "");
}

TEST(StreamLists, SurvivesAnyText) {
  std::string base = kTwoAudio;
  // Cuts the text at each length from empty to whole, so parsing stops once inside every field.
  // The results are dropped, as a crash or an exception is what fails here.
  for (size_t cut = 0; cut <= base.size(); ++cut) StreamLists(base.substr(0, cut));
  // A fixed seed gives the same texts on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  // Holds the letters and signs of the words the parser looks for, to make near misses likelier
  // than plain noise would.
  const std::string alphabet = "Stream #:()0123456789, Audio Subtitle default title\n";
  for (int round = 0; round < 2000; ++round) {
    std::string s;
    for (int i = 0; i < 80; ++i) s += alphabet[rng() % alphabet.size()];
    StreamListEntries e = StreamLists(s);
    for (const auto& a : e.Audio) EXPECT_FALSE(a.empty());
  }
}

// Titles go beside their entries (the default stream's first, as its
// entry), and reach the item place for place.
TEST(StreamLists, TitlesFollowTheirEntries) {
  StreamListEntries e = StreamLists(kTwoAudio);
  EXPECT_EQ(e.AudioTitles, (Strings{"Main French", "Commentary"}));
  TDVDItem item;
  // The kinds are listed by stream number: 0 is video, 1 and 2 are the audio streams named in the
  // entries.
  FillStreamLists(e, {StreamKind::Video, StreamKind::Audio, StreamKind::Audio}, item);
  EXPECT_EQ(item.AudioTitles, (Strings{"Main French", "Commentary"}));
  // Blank titles stand beside the "None" and "Add subtitle" rows, so that one index serves both
  // lists.
  EXPECT_EQ(item.SubtitleTitles, (Strings{"", ""}));
  // A stream without language is named by its title already.
  StreamListEntries plain =
      StreamLists("  Stream #0: Audio: mp3, 44100 Hz, stereo, fltp\n    Metadata:\n      title : My Song \n");
  EXPECT_EQ(plain.AudioTitles, (Strings{""}));
}

TEST(FillStreamLists, OneEntryPerStreamWithFallbacks) {
  using K = StreamKind;
  // In "entries run out", audio streams 1 and 3 share one entry: the first takes "A,1", the second
  // is named by its stream number, "Language 3". Subtitles do the same between the fixed "None"
  // and "Add subtitle" rows.
  struct Case {
    const char* name;
    StreamListEntries entries;
    std::vector<K> kinds;
    Strings audio, subtitles;
  } cases[] = {
      {"audio only, described",
       {{"  mp3, 44100 Hz, stereo,0"}, {}, {}, {}},
       {K::Audio},
       {"  mp3, 44100 Hz, stereo,0"},
       {"None", "Add subtitle"}},
      {"audio only, no description", {}, {K::Audio}, {"Language 0"}, {"None", "Add subtitle"}},
      {"no audio", {}, {K::Video}, {"None"}, {"None", "Add subtitle"}},
      {"entries run out",
       {{"A,1"}, {"S,2"}, {}, {}},
       {K::Video, K::Audio, K::Subtitle, K::Audio, K::Subtitle},
       {"A,1", "Language 3"},
       {"None", "S,2", "Subtitle 4", "Add subtitle"}},
  };
  for (const Case& c : cases) {
    TDVDItem item;
    // An old value in the list shows that filling replaces the tracks and does not append to them.
    item.AudioTracks = {"stale"};
    FillStreamLists(c.entries, c.kinds, item);
    EXPECT_EQ(item.AudioTracks, c.audio) << c.name;
    EXPECT_EQ(item.Subtitles, c.subtitles) << c.name;
  }
}
