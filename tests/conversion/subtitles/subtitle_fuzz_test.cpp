// Random and mutated subtitle bytes: the reader and the drawing take
// whatever they can and never crash or hang (run it under the sanitizers).
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "conversion/subtitle_drawing.h"
#include "conversion/subtitle_reader.h"
#include "conversion/subtitle_text.h"
#include "support/fixtures.h"

namespace {

// One SRT and one ASS text, readable enough that a few edits still reach deep into the readers.
// The ASS one ends in an override block that is left open.
const char* kSeeds[] = {
    "1\r\n00:00:01,000 --> 00:00:02,000\r\n<i>Hello</i>\r\nworld\r\n\r\n2\r\n0:00:03,5 --> "
    "0:00:04,0\r\nBye\r\n",
    "[Script Info]\nPlayResY: 288\n[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, Bold, "
    "Italic, "
    "Underline, Alignment\nStyle: Default,Arial,20,&H00FFFFFF,0,0,0,2\n[Events]\nFormat: Layer, Start, End, "
    "Style, "
    "Text\nDialogue: 0,0:00:00.00,0:00:05.00,Default,{\\an8}Top\\Nline\nDialogue: "
    "0,0:00:01.00,0:00:02.00,*Default,{\n",
};

// Applies one to eight edits, each on the result of the one before. The generator comes by
// reference, so successive calls go on through one sequence. The distributions' algorithm is up to
// the standard library, so the same seed may give other inputs with another library.
std::string Mutate(std::string s, std::mt19937& rng) {
  std::uniform_int_distribution<int> op(0, 5), byte(0, 255);
  const int edits = 1 + int(rng() % 8);
  for (int i = 0; i < edits; ++i) {
    // Taken afresh for each edit because the size changes. An emptied string gets position 0,
    // which avoids a modulo by zero and is still valid for insert.
    const size_t at = s.empty() ? 0 : rng() % s.size();
    switch (op(rng)) {
      case 0:
        if (!s.empty()) s[at] = char(byte(rng));
        break;
      case 1:
        s.insert(at, 1, char(byte(rng)));
        break;
      case 2:
        if (!s.empty()) s.erase(at, 1 + rng() % 16);
        break;
      case 3:
        // Inserts one to three bytes that mean something to the readers. A start of 9 with a count
        // of 3 gives just FF FE, the little-endian mark, as substr stops at the end.
        s.insert(at, std::string("{\\,:-->\r\n\xFF\xFE\x00", 11).substr(rng() % 10, 1 + rng() % 3));
        break;
      case 4:
        s = s.substr(0, at);
        break;  // truncated
      default:
        s.insert(at, s.substr(at, rng() % 64));
        break;
    }
  }
  return s;
}

// Each input is either read, its events in time order as the drawing needs
// them, or refused with a reason.
void ReadAndDraw(const std::string& bytes, const testsupport::TempDir& dir) {
  // The extension picks the reader, so the same bytes go through both and each reader also meets
  // the other's format.
  for (const char* name : {"fuzz.srt", "fuzz.ass"}) {
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is loaded.
    std::ofstream(dir.file(name), std::ios::binary) << bytes;
    tasks::TDVDItem loaded;
    std::string reason;
    const bool read = conversion::LoadSubtitleFile(dir.file(name), loaded, &reason);
    EXPECT_TRUE(read || !reason.empty()) << name;
    if (read) {
      for (size_t k = 1; k < loaded.SubtitleEvents.size(); ++k)
        EXPECT_LE(loaded.SubtitleEvents[k - 1].StartTime, loaded.SubtitleEvents[k].StartTime) << name;
    }
  }
  // The line readers also get the text directly, so whatever events they leave reach the drawing
  // even when LoadSubtitleFile refuses the file.
  std::vector<std::string> lines = conversion::DecodeSubtitleText(bytes);
  for (bool srt : {true, false}) {
    std::vector<tasks::TMySub> events;
    if (srt)
      conversion::ReadSrtLines(lines, events);
    else
      conversion::ReadAssLines(lines, events);
    tasks::TDVDItem item;
    item.SubtitleEvents = std::move(events);
    // Exactly stride times height, 288 * 64 bytes, so that a write past the last row leaves the
    // buffer and a sanitizer sees it.
    std::vector<uint8_t> picture(96 * 3 * 64);
    // The item is kept between the draws, and the last step from one hour back to 0 makes the
    // cursor return.
    for (int64_t t : {int64_t(-1), int64_t(0), int64_t(1500000), int64_t(3600000000), int64_t(0)})
      conversion::DrawSubtitles(picture.data(), 96, 64, 96 * 3, item, t);
  }
}

TEST(SubtitleFuzz, MutatedAndRandomBytesNeverBreakTheReader) {
  testsupport::TempDir dir;
  std::mt19937 rng(20261218);
  for (const char* seed : kSeeds) {
    for (int i = 0; i < 1500; ++i) ReadAndDraw(Mutate(seed, rng), dir);
  }
  for (int i = 0; i < 300; ++i) {
    std::string bytes(rng() % 2048, '\0');
    for (char& c : bytes) c = char(rng());
    // Every third input gets a UTF-16 mark, big-endian for even i and little-endian for odd: 0
    // gives FE FF, 3 gives FF FE.
    if (i % 3 == 0) bytes.insert(0, i % 2 ? "\xFF\xFE" : "\xFE\xFF");
    ReadAndDraw(bytes, dir);
  }
}

TEST(SubtitleFuzz, LargeFilesAreReadWhole) {
  testsupport::TempDir dir;
  std::string srt;
  for (int i = 0; i < 100000; ++i) {
    const int s = i * 2;
    char cue[96];
    std::snprintf(cue, sizeof cue, "%d\n%02d:%02d:%02d,000 --> %02d:%02d:%02d,500\nLine %d\n\n", i + 1,
                  s / 3600, s / 60 % 60, s % 60, s / 3600, s / 60 % 60, s % 60, i);
    srt += cue;
  }
  std::ofstream(dir.file("many.srt")) << srt;
  tasks::TDVDItem item;
  ASSERT_TRUE(conversion::LoadSubtitleFile(dir.file("many.srt"), item));
  ASSERT_EQ(item.SubtitleEvents.size(), 100000u);
  // The last cue has i = 99999 and starts at 199998 s, written as 55:33:18. In microseconds that
  // is far beyond 32 bits.
  EXPECT_EQ(item.SubtitleEvents.back().StartTime, 199998000000);
  // One megabyte on one line, with an override block that never closes.
  std::ofstream(dir.file("long.ass"))
      << "[Script Info]\n[V4+ Styles]\n[Events]\nFormat: Start, End, Style, Text\n"
      << "Dialogue: 0:00:00.00,0:00:01.00,x,{" << std::string(1 << 20, 'a') << "\n";
  ASSERT_TRUE(conversion::LoadSubtitleFile(dir.file("long.ass"), item));
  ASSERT_EQ(item.SubtitleEvents.size(), 1u);
  // The open block stays as text: the brace and 1048576 letters. The item still held the 100000
  // cues before this load, so the count of one also shows that they were replaced.
  EXPECT_EQ(item.SubtitleEvents[0].Text.size(), (1u << 20) + 1);
}

}  // namespace
