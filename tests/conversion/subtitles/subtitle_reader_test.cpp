/*
 * Writes subtitle files byte by byte into a temporary folder, loads them and compares the events
 * that come out. A table of small files covers encodings, line ends, loose timings and broken
 * input for SRT and ASS, with one ASS script shared by several tests. Further tests look at the
 * font, colour and alignment that styles give an event, at paths that can't be read, and at the
 * helpers that parse clock texts and comma fields. Times are in microseconds and texts are UTF-8
 * with CR LF between lines.
 */
#include "conversion/subtitle_reader.h"

#include <gtest/gtest.h>

#include <fstream>

#include "conversion/subtitle_text.h"
#include "support/fixtures.h"

namespace {

using conversion::LoadSubtitleFile;

// Binary mode keeps the line ends and zero bytes of the table as they are. The stream is closed
// when the statement ends, so the file can be read at once.
void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Puts the byte order mark first, then splits each unit into two bytes: U+4F60 becomes 60 4F in
// little-endian order and 4F 60 in big-endian.
std::string Utf16(const std::u16string& text, bool big_endian) {
  std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t c : text) {
    const char hi = char(c >> 8), lo = char(c & 0xFF);
    out += big_endian ? std::string{hi, lo} : std::string{lo, hi};
  }
  return out;
}

// What one event must hold, in the order the item keeps its events, which is by start time and not
// by place in the file.
struct Expected {
  int64_t start, end;
  std::string style, text;
};

// A case that is not ok has no events, since a refused file must leave the list empty.
struct Case {
  const char* name;
  const char* file;  // its extension decides the reader
  std::string bytes;
  bool ok;
  std::vector<Expected> events;
};

// The dialogues are out of time order on purpose: the line of style Top comes first but starts at
// 3 s. The other lines bring a comment, a starred style, an unknown style, a vector drawing and a
// brace that never closes. One table entry cuts this text at a fixed length and the style test
// reads events by index, so a change here affects both.
const char* kAss =
    "[Script Info]\r\nTitle: t\r\nPlayResY: 720\r\n\r\n[V4+ Styles]\r\n"
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, "
    "Italic, "
    "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, "
    "MarginR, MarginV, Encoding\r\n"
    "Style: Default,Liberation "
    "Serif,36,&H0000FFFF,&H000000FF,&H00000000,&H00000000,-1,0,0,0,100,100,0,0,1,2,0,"
    "2,10,10,10,1\r\n"
    "Style: Top,Liberation Sans,24.6,&H00FF0000,&H000000FF,&H00000000,&H00000000,0,-1,0,0,100,100,0,0,1,2,0,"
    "8,10,10,10,1\r\n\r\n"
    "[Events]\r\n"
    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\r\n"
    "Dialogue: 0,0:00:03.00,0:00:04.50,Top,,0,0,0,,{\\an8}Up, there\r\n"
    "Comment: 0,0:00:00.00,0:00:09.00,Default,,0,0,0,,not shown\r\n"
    "Dialogue: 0,0:00:01.00,0:00:02.00,*Default,,0,0,0,,One\\Ntwo\\nthree\r\n"
    "\r\n"
    "Dialogue: 0,0:00:01.00,0:00:01.50,Nobody,,0,0,0,,{\\i1}unknown{\\i0} style\r\n"
    "Dialogue: 0,0:00:05.00,0:00:06.00,Default,,0,0,0,,{\\p1}m 0 0 l 10 10{\\p0}\r\n"
    "Dialogue: 0,0:00:07.00,0:00:08.00,Default,,0,0,0,,open { brace\r\n";

std::vector<Case> Cases() {
  const std::string srt =
      "1\n00:00:01,000 --> 00:00:02,500\nHello\nworld\n\n2\n00:01:00,000 --> 00:01:02,000\nLast";
  std::vector<Case> c;
  c.push_back({"utf8 srt, last cue without an empty line",
               "a.srt",
               srt,
               true,
               {{1000000, 2500000, "", "Hello\r\nworld"}, {60000000, 62000000, "", "Last"}}});
  // The capital extension must still select the SRT reader. The literal is split after the mark
  // because a hex escape takes in all hex digits that follow, and the cue number 1 would become
  // part of it.
  c.push_back({"utf8 bom, CR LF",
               "a.SRT",
               "\xEF\xBB\xBF"
               "1\r\n00:00:01,000 --> 00:00:02,000\r\nCaf\xC3\xA9\r\n\r\n",
               true,
               {{1000000, 2000000, "", "Caf\xC3\xA9"}}});
  c.push_back({"utf16 le",
               "a.srt",
               Utf16(u"1\r\n00:00:01,000 --> 00:00:02,000\r\n\u4F60\u597D\r\n", false),
               true,
               {{1000000, 2000000, "", "\xE4\xBD\xA0\xE5\xA5\xBD"}}});
  c.push_back({"utf16 be",
               "a.srt",
               Utf16(u"1\n00:00:01,000 --> 00:00:02,000\nK\u00F6ln\n", true),
               true,
               {{1000000, 2000000, "", "K\xC3\xB6ln"}}});
  // These bytes are not valid UTF-8 and no mark names the encoding. 93 and 94 are the curly
  // quotes, 80 is the euro sign and E9 is an accented e.
  c.push_back({"windows-1252",
               "a.srt",
               "1\n00:00:01,000 --> 00:00:02,000\n\x93"
               "Caf\xE9 ol\xE9\x94 \x80 5\n",
               true,
               {{1000000, 2000000, "",
                 "\xE2\x80\x9C"
                 "Caf\xC3\xA9 ol\xC3\xA9\xE2\x80\x9D \xE2\x82\xAC 5"}}});
  // Also without a mark and not valid UTF-8, yet it must come out as two Chinese characters and
  // not as Windows-1252 letters. They are the same two as in the UTF-16 case.
  c.push_back({"gbk",
               "a.srt",
               "1\n00:00:01,000 --> 00:00:02,000\n\xC4\xE3\xBA\xC3\n",
               true,
               {{1000000, 2000000, "", "\xE4\xBD\xA0\xE5\xA5\xBD"}}});
  // The first timing reads as 62.5 s to 3723.45 s, with the coordinates after it ignored. The
  // second cue starts at 1.5 s and so comes first in the list. The empty line right after its
  // timing does not end it.
  c.push_back({"CR line ends, odd times, tags, position hint",
               "a.srt",
               "1\r0:01:2,5 --> 1:02:03.45 X1:10 X2:20\r<i>tilted</i> <font color=\"red\">red</font>\r\r"
               "2\r00:00:01,5 --> 00:00:03,000\r\rafter a blank\r",
               true,
               {{1500000, 3000000, "", "after a blank"}, {62500000, 3723450000, "", "tilted red"}}});
  // The cue without a timing is dropped. A negative start becomes -1 and sorts ahead of the
  // others, while an end before its start is kept as written.
  c.push_back({"cue number without times, reversed and negative times",
               "a.srt",
               "1\nno timing here\n\n2\n00:00:05,000 --> 00:00:04,000\nreversed\n\n3\n-00:00:01,000 --> "
               "00:00:01,000\nnegative\n",
               true,
               {{-1, 1000000, "", "negative"}, {5000000, 4000000, "", "reversed"}}});
  // A fraction counts by its decimal value and not as milliseconds: .25 is 250000 and ,5 is 500000
  // microseconds. After an empty line, a timing is enough to open a cue.
  c.push_back({"srt cues without numbers, timings with points and short or no fractions",
               "a.srt",
               "00:00:01.5 --> 00:00:02.25\nOne\n\n00:00:03 --> 00:00:04,5\nTwo\nlines\n\n"
               "3\n00:00:05,000 --> 00:00:06,000\nThree\n\n00:00:07,000 --> 00:00:08,000\nFour",
               true,
               {{1500000, 2250000, "", "One"},
                {3000000, 4500000, "", "Two\r\nlines"},
                {5000000, 6000000, "", "Three"},
                {7000000, 8000000, "", "Four"}}});
  c.push_back(
      {"utf16 srt without numbers",
       "a.srt",
       Utf16(u"00:00:01,000 --> 00:00:02,000\r\nEins\r\n\r\n00:00:03,000 --> 00:00:04,000\r\nZwei\r\n",
             false),
       true,
       {{1000000, 2000000, "", "Eins"}, {3000000, 4000000, "", "Zwei"}}});
  c.push_back({"a number line of text stays text; a hard space is a blank",
               "a.srt",
               "1\n00:00:01,000 --> 00:00:02,000\n42\n\n2\n00:00:03,000 --> 00:00:04,000\nhard\\hspace\n",
               true,
               {{1000000, 2000000, "", "42"}, {3000000, 4000000, "", "hard space"}}});
  // The two events at 1 s keep their file order, the star before Default is dropped, and the
  // comment line is left out. The drawing gives an event with empty text. Text is the last column
  // and takes the rest of the line, so the comma in "Up, there" survives.
  c.push_back({"ass with styles and overrides",
               "a.ass",
               kAss,
               true,
               {{1000000, 2000000, "Default", "One\r\ntwo\r\nthree"},
                {1000000, 1500000, "Nobody", "unknown style"},
                {3000000, 4500000, "Top", "Up, there"},
                {5000000, 6000000, "Default", ""},
                {7000000, 8000000, "Default", "open { brace"}}});
  // The columns follow the Format line, which here has no Layer field. The styles section is
  // empty, which is enough for the file to be accepted, and the event keeps the style name it
  // gives.
  c.push_back({"ass after a utf8 bom",
               "a.ssa",
               "\xEF\xBB\xBF[Script Info]\n[V4 Styles]\n[Events]\nFormat: Start, End, Style, Text\n"
               "Dialogue: 0:00:00.50,0:00:01.00,Default,hi\n",
               true,
               {{500000, 1000000, "Default", "hi"}}});
  c.push_back({"empty file", "a.srt", "", false, {}});
  c.push_back({"srt without cues", "a.srt", "just\nsome text\n", false, {}});
  // The explicit length keeps the zero byte at the start; built from the bare literal, the string
  // would end there and be empty.
  c.push_back({"binary named .srt", "a.srt", std::string("\x00\x01\xFF\x80\x81 --> \x02", 10), false, {}});
  c.push_back({"ass without script info", "a.ass", "[V4+ Styles]\n[Events]\n", false, {}});
  c.push_back(
      {"ass without styles", "a.ass", "[Script Info]\n[Events]\nFormat: Start, End, Text\n", false, {}});
  c.push_back(
      {"ass without events", "a.ass", "[Script Info]\n[V4+ Styles]\nFormat: Name\nStyle: x\n", false, {}});
  // Without a Format line nothing says which column holds which value, so the file is refused even
  // though its dialogue uses the usual order.
  c.push_back({"ass events without format",
               "a.ass",
               "[Script Info]\n[V4+ Styles]\n[Events]\nDialogue: 0,0:00:00.00,0:00:01.00,x,,0,0,0,,t\n",
               false,
               {}});
  // The first dialogue line ends at byte 688, so the cut at 700 falls 12 characters into the
  // comment line and exactly one event is left.
  c.push_back({"truncated ass",
               "a.ass",
               std::string(kAss).substr(0, 700),
               true,
               {{3000000, 4500000, "Top", "Up, there"}}});
  return c;
}

TEST(LoadSubtitleFile, ReadsTheTableOfFiles) {
  testsupport::TempDir dir;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(c.file);
    Write(path, c.bytes);
    tasks::TDVDItem item;
    item.SubtitleEvents.push_back(conversion::DefaultSubtitleEvent());  // replaced, never kept
    item.SubtitleCursor = 3;
    // The checks below hold for refused files too: the old event is gone and the cursor is back at
    // 0.
    EXPECT_EQ(LoadSubtitleFile(path, item), c.ok);
    EXPECT_EQ(item.SubtitleCursor, 0);
    // Stops the test on a wrong count, as the loop would otherwise index past the shorter list.
    ASSERT_EQ(item.SubtitleEvents.size(), c.events.size());
    for (size_t i = 0; i < c.events.size(); ++i) {
      const tasks::TMySub& e = item.SubtitleEvents[i];
      EXPECT_EQ(e.StartTime, c.events[i].start) << i;
      EXPECT_EQ(e.EndTime, c.events[i].end) << i;
      EXPECT_EQ(e.StyleName, c.events[i].style) << i;
      EXPECT_EQ(e.Text, c.events[i].text) << i;
    }
  }
}

TEST(LoadSubtitleFile, AssStylesGiveFontColourAndAlignment) {
  testsupport::TempDir dir;
  Write(dir.file("s.ass"), kAss);
  tasks::TDVDItem item;
  ASSERT_TRUE(LoadSubtitleFile(dir.file("s.ass"), item));
  const tasks::TMySub& def = item.SubtitleEvents[0];
  EXPECT_EQ(def.Font.families().value(0), "Liberation Serif");
  EXPECT_EQ(def.Font.pixelSize(), 36);
  EXPECT_TRUE(def.Font.bold());
  EXPECT_EQ(def.FontColor, QColor(255, 255, 0));  // &H0000FFFF: red and green
  EXPECT_EQ(def.PlayResY, 720);
  // No style is called Nobody, so the event gets the defaults of 20 px and white.
  const tasks::TMySub& unknown = item.SubtitleEvents[1];
  EXPECT_EQ(unknown.Font.pixelSize(), 20);
  EXPECT_EQ(unknown.FontColor, QColor(255, 255, 255));
  // Third by start time, although its line is the first dialogue in the script.
  const tasks::TMySub& top = item.SubtitleEvents[2];
  EXPECT_EQ(top.Font.pixelSize(), 25);  // 24.6 rounded
  EXPECT_TRUE(top.Font.italic());
  // The colour &H00FF0000 has its full byte in the blue place, as blue comes before green and red.
  EXPECT_EQ(top.FontColor, QColor(0, 0, 255));
  EXPECT_EQ(top.Alignment, 8);
}

// ASS writes colours "&HAABBGGRR"; SSA v4 writes the same number as a
// signed decimal.
TEST(LoadSubtitleFile, StyleColoursInHexAndDecimal) {
  testsupport::TempDir dir;
  // The decimals are the same packed number: 15724527 is EFEFEF, 65535 is FFFF with green and red
  // full, and -2147483393 is 800000FF in 32 bits, which leaves red once the alpha byte is ignored.
  // Text that is no number gives white, whereas a plain 0 is black.
  struct {
    const char* name;
    const char* colour;
    QColor expected;
  } styles[] = {{"Grey", "15724527", QColor(0xef, 0xef, 0xef)}, {"Yellow", "65535", QColor(255, 255, 0)},
                {"Signed", "-2147483393", QColor(255, 0, 0)},   {"Zero", "0", QColor(0, 0, 0)},
                {"ShortHex", "&HFFFF", QColor(255, 255, 0)},    {"HexAmp", "&H00FF0000&", QColor(0, 0, 255)},
                {"Garbage", "&Hxyz", QColor(255, 255, 255)},    {"Word", "yellow", QColor(255, 255, 255)}};
  std::string ssa =
      "[Script Info]\nScriptType: v4.00\n\n[V4 Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, "
      "SecondaryColour, TertiaryColour, BackColour, Bold, Italic, BorderStyle, Outline, Shadow, Alignment, "
      "MarginL, MarginR, MarginV, AlphaLevel, Encoding\n";
  for (const auto& s : styles)
    ssa += std::string("Style: ") + s.name + ",Arial,20," + s.colour +
           ",65535,65535,0,0,0,1,2,0,2,10,10,10,0,0\n";
  ssa += "\n[Events]\nFormat: Marked, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";
  // All events start at the same time, so comparing them with the styles by index needs ties to
  // stay in file order.
  for (const auto& s : styles)
    ssa += std::string("Dialogue: Marked=0,0:00:01.00,0:00:02.00,") + s.name + ",,0,0,0,," + s.name + "\n";
  Write(dir.file("v4.ssa"), ssa);
  tasks::TDVDItem item;
  ASSERT_TRUE(LoadSubtitleFile(dir.file("v4.ssa"), item));
  ASSERT_EQ(item.SubtitleEvents.size(), std::size(styles));
  for (size_t i = 0; i < std::size(styles); ++i) {
    EXPECT_EQ(item.SubtitleEvents[i].Text, styles[i].name);
    EXPECT_EQ(item.SubtitleEvents[i].FontColor, styles[i].expected) << styles[i].name;
  }
}

TEST(LoadSubtitleFile, UnreadableFilesFail) {
  testsupport::TempDir dir;
  tasks::TDVDItem item;
  // A missing file and a folder must both return false and leave the item without events.
  EXPECT_FALSE(LoadSubtitleFile(dir.file("missing.srt"), item));
  EXPECT_FALSE(LoadSubtitleFile(dir.path().string(), item));  // a folder
  EXPECT_TRUE(item.SubtitleEvents.empty());
}

TEST(SubtitleText, ClockTextAndCommaFields) {
  // ParseClockText gives -1 for text it refuses. It is stricter than the SRT timings: a comma
  // before the fraction is refused here. The huge hour count is refused too, although its 3.6e17
  // microseconds would fit in 64 bits. Half microseconds go to the even neighbour, so 0.5 gives 0
  // and 1.5 gives 2.
  struct {
    const char* text;
    int64_t us;
  } clocks[] = {{"0:00:01.50", 1500000},
                {"00:01:02.5", 62500000},
                {"10:00:00.000", 36000000000},
                {"00:00:1", -1},
                {"1:2:3", -1},
                {"00:00:01:00", -1},
                {"00:0a:01.00", -1},
                {"00:00:-1.0", -1},
                {"00:00:01,50", -1},
                {"99999999:00:00.00", -1},
                {"0:00:00.0000005", 0},
                {"0:00:00.0000015", 2}};
  for (const auto& c : clocks) EXPECT_EQ(conversion::ParseClockText(c.text), c.us) << c.text;
  EXPECT_EQ(conversion::CommaField("a,b,,c", 0), "a");
  EXPECT_EQ(conversion::CommaField("a,b,,c", 1), "b");
  EXPECT_EQ(conversion::CommaField("a,b,,c", 2), "");
  // With the last argument true the field runs to the end of the line, commas included, as a
  // dialogue's text needs.
  EXPECT_EQ(conversion::CommaField("a,b,,c", 1, true), "b,,c");
  // An index past the last field gives the same empty text as an empty field; the count of commas
  // tells them apart, three commas meaning four fields.
  EXPECT_EQ(conversion::CommaField("a,b", 5), "");
  EXPECT_EQ(conversion::CommaCount("a,b,,c"), 3);
}

}  // namespace
