/*
 * Builds small catalogue texts from RecordText and File, runs them through ParseCatalogue or
 * LoadCatalogue, and compares the records or the error message with what is expected. Most cases
 * start from a valid record and alter one value or line, so a refusal can be traced to that
 * change. Several expected messages carry catalogue line numbers, so they depend on the exact
 * order in which RecordText::Text writes its lines. The tests share no state; two of them read the
 * format.dat of the program folder instead of built text.
 */
#include "profiles/profile_catalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "support/fixtures.h"

using profiles::ParseCatalogue;
using profiles::TFormat;

namespace {

// One record the parser accepts as it stands; a test overrides just the fields it is about. width
// and frameRate are text, so that a value such as "wide" can be written too.
struct RecordText {
  int id = 1;
  std::string ext = ".mp4", shortName = "MP4", picture = "MP4";
  int category = 2;
  std::string name = "MP4 Video";
  std::string audioList;  // full line or empty for none
  std::string videoList;
  std::string frameRate = "25000";
  std::string trailing;  // optional lines after Zoom
  std::string width = "640";

  std::string Text() const {
    std::string s = "<Profile Id=\"" + std::to_string(id) + "\" Ext=\"" + ext + "\" ShortName=\"" +
                    shortName + "\" Picture=\"" + picture + "\" Category=\"" + std::to_string(category) +
                    "\">\n";
    s += "<Name>" + name + "</Name>\n<Skipped>x</Skipped>\n<Note>a note</Note>\n";
    s += "<SizeList>640*480,320*240</SizeList>\n<FrameRateList>25,29.97</FrameRateList>\n";
    s += "<VideoBitrateList>800 kbps</VideoBitrateList>\n<AudioBitrateList>128 kbps</AudioBitrateList>\n";
    s += "<SampleRateList>44100</SampleRateList>\n<ChannelList>2</ChannelList>\n";
    if (!audioList.empty()) s += audioList + "\n";
    if (!videoList.empty()) s += videoList + "\n";
    s += "<Settings>\n<Width>" + width + "</Width>\n<Between/>\n<Height>480</Height>\n";
    s += "<Video_Bitrate>800000</Video_Bitrate>\n<Frame_Rate>" + frameRate + "</Frame_Rate>\n";
    s += "<Sample_Rate>44100</Sample_Rate>\n<Audio_Bitrate>128000</Audio_Bitrate>\n<Channels>2</Channels>\n";
    s += "<Interpolation>1</Interpolation>\n<ResizeStyle>2</ResizeStyle>\n<Zoom>3</Zoom>\n";
    // Unlike the two lists, this goes in as it stands: each of its lines must bring its own
    // newline, or the closing Settings tag would land on the same line.
    s += trailing;
    s += "</Settings>\n</Profile>\n";
    return s;
  }
};

std::string File(const std::vector<RecordText>& records) {
  std::string s = "<Product>\n";
  for (const auto& r : records) s += r.Text();
  return s + "</Product>\n";
}

TEST(ProfileCatalogue, ParsesEveryFieldOfAFullRecord) {
  RecordText r;
  r.audioList = "<AudioEnclist>aac,libmp3lame</AudioEnclist>";
  r.videoList = "<VideoEnclist>libx264,mpeg4</VideoEnclist>";
  r.trailing =
      "<AudioEncoder>aac</AudioEncoder>\n<VideoEncoder>libx264</VideoEncoder>\n<Norm>1</Norm>\n<Formate>4</"
      "Formate>\n";
  std::vector<TFormat> out;
  std::string error;
  ASSERT_TRUE(ParseCatalogue(File({r}), out, &error)) << error;
  ASSERT_EQ(out.size(), 1u);
  const TFormat& f = out[0];
  EXPECT_EQ(f.Id, 1);
  EXPECT_EQ(f.Ext, ".mp4");
  EXPECT_EQ(f.ShortName, "MP4");
  EXPECT_EQ(f.Picture, "MP4");
  EXPECT_EQ(f.categoryid, 2);
  EXPECT_EQ(f.Name, "MP4 Video");
  EXPECT_EQ(f.Note, "a note");
  EXPECT_EQ(f.SizeList, "640*480,320*240");
  EXPECT_EQ(f.FrameRateList, "25,29.97");
  EXPECT_EQ(f.VideoBitrateList, "800 kbps");
  EXPECT_EQ(f.AudioBitrateList, "128 kbps");
  EXPECT_EQ(f.SampleRateList, "44100");
  EXPECT_EQ(f.ChannelList, "2");
  EXPECT_EQ(f.AudioEnclist, "aac,libmp3lame");
  EXPECT_EQ(f.VideoEnclist, "libx264,mpeg4");
  EXPECT_EQ(f.Width, 640);
  EXPECT_EQ(f.Height, 480);
  EXPECT_EQ(f.Video_Bitrate, 800000);
  EXPECT_DOUBLE_EQ(f.Frame_Rate, 25.0);
  EXPECT_EQ(f.Sample_Rate, 44100);
  EXPECT_EQ(f.Audio_Bitrate, 128000);
  EXPECT_EQ(f.Channels, 2);
  EXPECT_EQ(f.Interpolation, 1);
  EXPECT_EQ(f.ResizeStyle, 2);
  EXPECT_EQ(f.Zoom, 3);
  EXPECT_EQ(f.AudioEncoder, "aac");
  EXPECT_EQ(f.VideoEncoder, "libx264");
  EXPECT_EQ(f.Norm, 1);
  EXPECT_EQ(f.Formate, 4);
}

// Optional lines: each form consumes exactly its own line, so the record
// after it still parses in step.
TEST(ProfileCatalogue, OptionalLinesConsumeOnlyTheirOwnLine) {
  // In "list then empty" an empty AudioEnclist line follows a filled one: it must be consumed
  // without wiping the "aac" already read.
  struct Case {
    const char* label;
    std::string audioList, videoList, trailing;
    std::string wantAudioList, wantAudioEnc;
    int wantNorm;
  } cases[] = {
      {"none", "", "", "", "", "", 0},
      {"empty lists", "<AudioEnclist/>", "<VideoEnclist/>", "", "", "", 0},
      {"list then empty", "<AudioEnclist>aac</AudioEnclist>\n<AudioEnclist/>", "", "", "aac", "", 0},
      {"empty encoders", "", "", "<AudioEncoder/>\n<VideoEncoder/>\n", "", "", 0},
      {"norm only", "", "", "<Norm>2</Norm>\n", "", "", 2},
      {"encoder only", "", "", "<AudioEncoder>ac3</AudioEncoder>\n", "", "ac3", 0},
  };
  for (const Case& c : cases) {
    RecordText a;
    a.audioList = c.audioList;
    a.videoList = c.videoList;
    a.trailing = c.trailing;
    // The second record is a probe: if the first one left a line over or took one too many, this
    // record's header, Name or Width would not be where the parser looks for it.
    RecordText b;
    b.id = 2;
    b.name = "Second";
    std::vector<TFormat> out;
    std::string error;
    ASSERT_TRUE(ParseCatalogue(File({a, b}), out, &error)) << c.label << ": " << error;
    ASSERT_EQ(out.size(), 2u) << c.label;
    EXPECT_EQ(out[0].AudioEnclist, c.wantAudioList) << c.label;
    EXPECT_EQ(out[0].VideoEnclist, "") << c.label;
    EXPECT_EQ(out[0].AudioEncoder, c.wantAudioEnc) << c.label;
    EXPECT_EQ(out[0].Norm, c.wantNorm) << c.label;
    EXPECT_EQ(out[0].Formate, 0) << c.label;
    EXPECT_EQ(out[1].Name, "Second") << c.label;
    EXPECT_EQ(out[1].Width, 640) << c.label;
  }
}

TEST(ProfileCatalogue, FrameRateIsReadInThousandths) {
  RecordText r;
  // 29970 / 1000 is 29.97; a whole-number division would give 29.
  r.frameRate = "29970";
  std::vector<TFormat> out;
  ASSERT_TRUE(ParseCatalogue(File({r}), out));
  EXPECT_DOUBLE_EQ(out[0].Frame_Rate, 29.97);
}

TEST(ProfileCatalogue, SortsStablyAndRenumbersCategoriesWithoutGaps) {
  // file holds each record's category in file order. For {7, 2, 7, 4, 2} the stable sort puts
  // records 2 and 5 first, then 4, then 1 and 3. The categories 2, 4, 7 are then closed up to 2,
  // 3, 4, which gives {2, 2, 3, 4, 4}.
  struct Case {
    std::vector<int> file;
    std::vector<int> wantIds;  // record ids in catalogue order
    std::vector<int> wantCategories;
  } cases[] = {
      {{5, 2}, {2, 1}, {2, 3}},
      {{2, 2, 3, 3}, {1, 2, 3, 4}, {2, 2, 3, 3}},
      {{7, 2, 7, 4, 2}, {2, 5, 4, 1, 3}, {2, 2, 3, 4, 4}},
      {{2, 13, 9}, {1, 3, 2}, {2, 3, 4}},
  };
  for (const Case& c : cases) {
    std::vector<RecordText> records;
    for (size_t i = 0; i < c.file.size(); ++i) {
      RecordText r;
      r.id = static_cast<int>(i) + 1;
      r.category = c.file[i];
      records.push_back(r);
    }
    std::vector<TFormat> out;
    ASSERT_TRUE(ParseCatalogue(File(records), out));
    std::vector<int> ids, cats;
    for (const TFormat& f : out) {
      ids.push_back(f.Id);
      cats.push_back(f.categoryid);
    }
    EXPECT_EQ(ids, c.wantIds);
    EXPECT_EQ(cats, c.wantCategories);
  }
}

TEST(ProfileCatalogue, TextThatBreaksTheGrammarFails) {
  RecordText good;
  std::string full = File({good});
  RecordText badWidth;
  badWidth.width = "wide";
  // The category is the fifth header value, so a header with four stops short of it. The cut at
  // Zoom takes away both the rest of the record and the end marker.
  struct Case {
    const char* label;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"no end marker", full.substr(0, full.find("</Product>"))},
      {"cut inside a record", full.substr(0, full.find("<Zoom>"))},
      {"header with four values", "<Product>\n<Profile Id=\"1\" Ext=\".mp4\" S=\"a\" P=\"b\">\n</Product>\n"},
      {"category not a number",
       "<Product>\n<Profile a=\"1\" b=\".mp4\" c=\"x\" d=\"y\" e=\"two\">\n</Product>\n"},
      {"width not a number", File({badWidth})},
  };
  for (const Case& c : cases) {
    std::vector<TFormat> out;
    std::string error;
    EXPECT_FALSE(ParseCatalogue(c.text, out, &error)) << c.label;
    EXPECT_TRUE(out.empty()) << c.label;
    EXPECT_FALSE(error.empty()) << c.label;
  }
}

// Swaps the first occurrence only, which in a File() text lies in the first record. If from is
// absent the text comes back unchanged and a failure is recorded; without that check, a case that
// expects success would pass while testing nothing.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// A missing or doubled value line once shifted every later field (a 2x270
// video came out "done"), and numbers no encoder can use dropped the video.
// Such a record is refused with the line at fault; the lines below are
// those of the first record of File().
TEST(ProfileCatalogue, ValueLinesMustBeTheirElementWithinRange) {
  const std::string good = File({RecordText{}});
  struct Case {
    const char* from;
    const char* to;
    const char* line;  // the error names it
  } cases[] = {
      {"<Height>480</Height>\n", "", "line 15: <Height> expected"},
      {"<Skipped>x</Skipped>\n", "", "line 5: <Note> expected"},
      {"<Settings>\n", "", "line 13: <Width> expected"},
      {"<Channels>2</Channels>\n", "<Channels>2</Channels>\n<Channels>2</Channels>\n",
       "line 21: <Interpolation>"},
      {"<Width>640", "<Width>2147483647", "line 13: Width 2147483647 is outside"},
      {"<Height>480", "<Height>2147483647", "line 15: Height"},
      {"<Width>640", "<Width>8", "line 13: Width 8"},
      {"<Width>640", "<Width>0", "line 13: Width and Height"},
      {"<Frame_Rate>25000", "<Frame_Rate>1", "line 17: Frame_Rate 1 is outside"},
      {"<Video_Bitrate>800000", "<Video_Bitrate>-5", "line 16: Video_Bitrate"},
      {"<Sample_Rate>44100", "<Sample_Rate>0", "line 18: Sample_Rate"},
      {"<Audio_Bitrate>128000", "<Audio_Bitrate>999", "line 19: Audio_Bitrate"},
      {"<Channels>2", "<Channels>0", "line 20: Channels"},
      {"<Settings>\n", "<Settings>\n<Norm>7</Norm>\n", "line 13: <Width>"},
  };
  for (const Case& c : cases) {
    std::vector<TFormat> out;
    std::string error;
    EXPECT_FALSE(ParseCatalogue(Replaced(good, c.from, c.to), out, &error)) << c.to;
    EXPECT_NE(error.find(c.line), std::string::npos) << c.to << " gave: " << error;
  }
  RecordText bad_norm;
  bad_norm.trailing = "<Norm>3</Norm>\n";
  std::vector<TFormat> out;
  std::string error;
  EXPECT_FALSE(ParseCatalogue(File({bad_norm}), out, &error));
  EXPECT_NE(error.find("line 24: Norm 3"), std::string::npos) << error;

  // What the grammar allows: sizes as the source, an audio profile's zeros,
  // any rate of 0 or less, element names in any case, empty list elements.
  const std::pair<const char*, const char*> allowed[] = {
      {"<Width>640</Width>", "<Width>-1</Width>"}, {"<Frame_Rate>25000", "<Frame_Rate>-1000"},
      {"<Frame_Rate>25000", "<Frame_Rate>-1"},     {"<Width>640</Width>", "<WIDTH>640</WIDTH>"},
      {"<Note>a note</Note>", "<Note/>"},
  };
  for (const auto& [from, to] : allowed) {
    ASSERT_TRUE(ParseCatalogue(Replaced(good, from, to), out, &error)) << to << ": " << error;
  }
  // Width 0 alone was refused above, so Height has to become 0 with it; the video bit rate and
  // frame rate are set to 0 as well.
  std::string audio = Replaced(Replaced(good, "<Width>640", "<Width>0"), "<Height>480", "<Height>0");
  audio = Replaced(Replaced(audio, "<Video_Bitrate>800000", "<Video_Bitrate>0"), "<Frame_Rate>25000",
                   "<Frame_Rate>0");
  ASSERT_TRUE(ParseCatalogue(audio, out, &error)) << error;
  // The same vector served the parses above. If ParseCatalogue appended to it instead of replacing
  // its contents, out[0] would still be an earlier record with a Width other than 0.
  EXPECT_EQ(out[0].Width, 0);
  EXPECT_EQ(out[0].Frame_Rate, 0);
}

TEST(ProfileCatalogue, LoadFailsOnMissingFileAndSetsHighOnSuccess) {
  testsupport::TempDir dir;
  profiles::ProfileCatalogue cat;
  EXPECT_FALSE(profiles::LoadCatalogue(dir.file("format.dat"), cat));
  EXPECT_FALSE(profiles::LoadCatalogue(dir.path().string(), cat));
  RecordText a, b;
  b.id = 2;
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before LoadCatalogue opens it.
  std::ofstream(dir.file("format.dat")) << File({a, b});
  ASSERT_TRUE(profiles::LoadCatalogue(dir.file("format.dat"), cat));
  // Two records give 1, the index of the last record and not the count.
  EXPECT_EQ(cat.CatalogueHigh, 1);
  EXPECT_EQ(cat.Profiles.size(), 2u);
}

// The shipped catalogue: every page from "Video" to "Others" has profiles,
// every menu picture is used, and every picture has its large version.
TEST(ProfileCatalogue, ShippedCatalogueLoads) {
  profiles::ProfileCatalogue cat;
  std::string error;
  ASSERT_TRUE(profiles::LoadCatalogue((testsupport::ProgramDir() / "format.dat").string(), cat, &error))
      << error;
  EXPECT_GE(cat.Profiles.size(), 120u);
  std::set<int> pages;
  std::set<std::string> pictures;
  for (const TFormat& f : cat.Profiles) {
    pages.insert(f.categoryid);
    pictures.insert(f.Picture);
  }
  // Because loading closes gaps in the numbering, a page without records does not show as a hole:
  // the later pages move down and 13 is absent from the set.
  EXPECT_EQ(pages, (std::set<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
  // Every menu picture the program draws is used, and each has its icon and
  // its large picture in the program folder.
  EXPECT_EQ(pictures.size(), 131u);
  for (const std::string& p : pictures) {
    EXPECT_TRUE(std::filesystem::exists(testsupport::ProgramDir() / "Format" / (p + ".png"))) << p;
    EXPECT_TRUE(std::filesystem::exists(testsupport::ProgramDir() / "Icons" / (p + ".png"))) << p;
  }
}

}  // namespace

namespace {

// The grammar has no line for a quality: -2 to -4 in the Video_Bitrate line
// name one, and the record keeps the source's bit rate for every other use.
TEST(ProfileCatalogue, VideoBitrateLineNamesAQuality) {
  const std::string good = File({RecordText{}});
  // A value v from -2 to -4 gives quality -v - 1, so -3 gives 2, and the stored bit rate becomes
  // -1, just as if the line had said -1. Quality 0 means that none was named.
  const struct {
    const char* value;
    int quality;
    int64_t bitrate;
  } cases[] = {{"800000", 0, 800000}, {"-1", 0, -1}, {"-2", 1, -1}, {"-3", 2, -1}, {"-4", 3, -1}};
  for (const auto& c : cases) {
    std::vector<TFormat> out;
    std::string error;
    ASSERT_TRUE(ParseCatalogue(
        Replaced(good, "<Video_Bitrate>800000", std::string("<Video_Bitrate>") + c.value), out, &error))
        << c.value << ": " << error;
    EXPECT_EQ(out[0].Quality, c.quality) << c.value;
    EXPECT_EQ(out[0].Video_Bitrate, c.bitrate) << c.value;
  }
}

}  // namespace

namespace {

// Records added later sort after every earlier one (each group by page),
// so the earlier records keep the indexes stored settings refer to; a sixth
// header value that is not a number is no addition.
TEST(ProfileCatalogue, AddedRecordsFollowTheEarlierOnes) {
  // Unless added is empty, puts a sixth value into the header. The first quote, bracket and
  // newline in the text end the header line, so Category="2" is followed by Added="1" before the
  // bracket.
  auto record = [](int id, int category, const char* added) {
    RecordText r;
    r.id = id, r.category = category;
    std::string text = r.Text();
    if (*added) text.replace(text.find("\">\n"), 3, std::string("\" Added=\"") + added + "\">\n");
    return text;
  };
  const std::string file = "<Product>\n" + record(1, 5, "") + record(2, 2, "1") + record(3, 3, "") +
                           record(4, 2, "") + record(5, 3, "x") + "</Product>\n";
  std::vector<TFormat> out;
  std::string error;
  ASSERT_TRUE(ParseCatalogue(file, out, &error)) << error;
  std::vector<int> ids, pages;
  for (const TFormat& f : out) ids.push_back(f.Id), pages.push_back(f.categoryid);
  // Record 5 has "x" as its sixth value and so sorts with 1, 3 and 4, whose order by page is 4, 3,
  // 5, 1. Record 2 comes last although its page is 2. Page 5 is renumbered to 4, as no record has
  // page 4.
  EXPECT_EQ(ids, (std::vector<int>{4, 3, 5, 1, 2}));
  EXPECT_EQ(pages, (std::vector<int>{2, 3, 3, 4, 2}));
}

// The shipped catalogue: its first records are the first release's, in the
// order that release loaded them.
TEST(ProfileCatalogue, ShippedAdditionsComeLast) {
  profiles::ProfileCatalogue cat;
  ASSERT_TRUE(profiles::LoadCatalogue((testsupport::ProgramDir() / "format.dat").string(), cat));
  size_t first_added = 0;
  while (first_added < cat.Profiles.size() && cat.Profiles[first_added].Added == 0) ++first_added;
  // The count is exact, so a record put into format.dat without an Added value fails here instead
  // of quietly shifting the indexes of the records after it.
  EXPECT_EQ(first_added, 167u);
  for (size_t i = 1; i < first_added; ++i) {
    const TFormat &a = cat.Profiles[i - 1], &b = cat.Profiles[i];
    EXPECT_TRUE(a.categoryid < b.categoryid || (a.categoryid == b.categoryid && a.Id < b.Id)) << b.Name;
  }
  // After the first addition no record without a positive Added may follow. With no additions
  // first_added equals the size and the loop does not run.
  for (size_t i = first_added; i < cat.Profiles.size(); ++i) EXPECT_GT(cat.Profiles[i].Added, 0) << i;
}

}  // namespace
