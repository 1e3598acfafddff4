// The shipped catalogue, read by the real loader, holds values the profile
// menu, the output settings dialog and the argument builder can use.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "engine/encoder_formats.h"
#include "engine/number_text.h"
#include "profiles/profile_catalogue.h"
#include "profiles/quality.h"
#include "support/fixtures.h"

namespace {

using profiles::TFormat;

const char* const kSmart = "Smart Fit";

// Both sets hold .ogg, so an extension alone does not tell the kind; AudioOnly decides which set
// applies.
const std::set<std::string> kAudioExts = {".mp3",  ".aac", ".ac3", ".m4a",  ".wma", ".wav",
                                          ".flac", ".mka", ".au",  ".aiff", ".ogg", ".opus"};
const std::set<std::string> kVideoExts = {".mp4", ".m4v",  ".mov", ".mkv",  ".avi", ".wmv",  ".asf", ".flv",
                                          ".swf", ".webm", ".ogg", ".3gp",  ".3g2", ".mpg",  ".vob", ".dv",
                                          ".psp", ".ipod", ".rm",  ".rm10", ".vcd", ".svcd", ".dvd", ".ts"};

// Reads in binary mode so that carriage returns survive for the plain-text test to find. A file
// that cannot be opened gives an empty string.
std::string CatalogueText() {
  std::ifstream f(testsupport::ProgramDir() / "format.dat", std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Splits at commas and keeps empty pieces, so "a,,b" gives three entries and a trailing comma
// gives an empty last one, which RecordFaults then reports. An empty list gives no entries at all.
std::vector<std::string> Entries(const std::string& list) {
  std::vector<std::string> out;
  if (list.empty()) return out;
  size_t start = 0;
  for (size_t p; (p = list.find(',', start)) != std::string::npos; start = p + 1)
    out.push_back(list.substr(start, p - start));
  out.push_back(list.substr(start));
  return out;
}

// An empty value, "-1" and the Smart Fit text all count as naming no particular encoder.
bool IsDefaultEncoder(const std::string& e) { return e.empty() || e == "-1" || e == kSmart; }

// Only 0 by 0 means sound alone. A size of -1 means "as the source", so such a profile still
// counts as video.
bool AudioOnly(const TFormat& f) { return f.Width == 0 && f.Height == 0; }

// One value list of the settings dialog: the form of its entries, whether
// the profile's value is "as the source", and the entry that shows it.
struct ListRule {
  const char* field;
  // A pointer to member lets one loop in RecordFaults read a different list of the same record for
  // each rule.
  std::string TFormat::*list;
  const char* form;  // regular expression; empty for the channel texts
  bool (*as_source)(const TFormat&);
  // Called only when as_source is false, so it need not handle the -1 values that mean "as the
  // source".
  std::string (*own)(const TFormat&);
  bool video;
};

// A count other than 1, 2 or 6 becomes a bare number. The form check accepts no such entry, so a
// profile with that count cannot pass.
std::string ChannelText(int c) {
  return c == 1 ? "1 Channel Mono" : c == 2 ? "2 Channels Stereo" : c == 6 ? "6 Channels" : std::to_string(c);
}

// The text that own builds must equal a list entry character for character: a 1280 by 720 profile
// needs "1280*720", and a Sample_Rate of 44100 needs "44100 Hz".
const ListRule kLists[] = {
    {"SizeList", &TFormat::SizeList, "^[0-9]+\\*[0-9]+$",
     [](const TFormat& f) { return f.Width == -1 || f.Height == -1; },
     [](const TFormat& f) { return std::to_string(f.Width) + "*" + std::to_string(f.Height); }, true},
    {"FrameRateList", &TFormat::FrameRateList, "^[0-9]+(\\.[0-9]+)? fps$",
     [](const TFormat& f) { return f.Frame_Rate <= 0; },
     [](const TFormat& f) { return engine::GeneralText(f.Frame_Rate, 15) + " fps"; }, true},
    {"VideoBitrateList", &TFormat::VideoBitrateList, "^([0-9]+ kbps|Quality: (high|standard|small))$",
     [](const TFormat& f) { return f.Video_Bitrate == -1 && f.Quality == 0; },
     [](const TFormat& f) {
       // A non-zero Quality takes precedence over the bitrate. The integer division drops a
       // remainder, as the form allows only whole kbps here; the audio rule divides as double
       // because its form allows a fraction.
       return f.Quality ? profiles::QualityText(f.Quality) : std::to_string(f.Video_Bitrate / 1000) + " kbps";
     },
     true},
    {"AudioBitrateList", &TFormat::AudioBitrateList, "^[0-9]+(\\.[0-9]+)? kbps$",
     [](const TFormat& f) { return f.Audio_Bitrate == -1; },
     [](const TFormat& f) { return engine::GeneralText(double(f.Audio_Bitrate) / 1000.0, 15) + " kbps"; },
     false},
    {"SampleRateList", &TFormat::SampleRateList, "^[0-9]+ Hz$",
     [](const TFormat& f) { return f.Sample_Rate == -1; },
     [](const TFormat& f) { return std::to_string(f.Sample_Rate) + " Hz"; }, false},
    {"ChannelList", &TFormat::ChannelList, "", [](const TFormat& f) { return f.Channels == -1; },
     [](const TFormat& f) { return ChannelText(f.Channels); }, false},
};

// What is wrong with one record, one text per fault.
std::vector<std::string> RecordFaults(const TFormat& f) {
  // Faults are collected instead of ending at the first, so one run shows all that is found in a
  // record.
  std::vector<std::string> faults;
  auto fault = [&](const std::string& text) { faults.push_back(text); };
  for (const std::string* text : {&f.Name, &f.Note, &f.ShortName}) {
    if (text->find_first_of("<>&\"") != std::string::npos) fault("a text holds one of < > & \"");
    // The empty check must come first, because front() and back() are undefined on an empty
    // string.
    if (text->empty() || text->front() == ' ' || text->back() == ' ')
      fault("a text is empty or has outer blanks");
  }
  // The order matters: Ext[0] is read only once Ext is known not to be empty. The lambda makes a
  // lower-case copy, so any capital letter makes the two differ.
  if (f.Ext.empty() || f.Ext[0] != '.' || f.Ext != [&] {
        std::string l = f.Ext;
        for (char& c : l) c = char(std::tolower(c));
        return l;
      }())
    fault("extension " + f.Ext + " must be lower case with its dot");
  if (AudioOnly(f) ? !kAudioExts.count(f.Ext) : !kVideoExts.count(f.Ext))
    fault("extension " + f.Ext + " does not fit the kind");
  if (!AudioOnly(f)) {
    if ((f.Width == -1) != (f.Height == -1)) fault("only one of Width and Height is as the source");
    // Width 0 with Height 480 is not AudioOnly, so it reaches this check and fails. Width 640 with
    // Height -1 fails both here and in the check above.
    if (f.Width != -1 && (f.Width <= 0 || f.Height <= 0 || f.Width % 2 || f.Height % 2))
      fault("an odd or empty frame size");
    if (f.Video_Bitrate <= 0 && f.Video_Bitrate != -1)
      fault("Video_Bitrate " + std::to_string(f.Video_Bitrate));
  }
  if (f.Sample_Rate <= 0 && f.Sample_Rate != -1) fault("Sample_Rate " + std::to_string(f.Sample_Rate));
  if (f.Audio_Bitrate <= 0 && f.Audio_Bitrate != -1)
    fault("Audio_Bitrate " + std::to_string(f.Audio_Bitrate));
  if (f.Channels != -1 && f.Channels != 1 && f.Channels != 2 && f.Channels != 6)
    fault("Channels " + std::to_string(f.Channels));
  if (f.Norm < 0 || f.Norm > 2) fault("Norm " + std::to_string(f.Norm));

  // The form of the entries is checked for both kinds of profile; the rules about the profile's
  // own value come after it.
  for (const ListRule& rule : kLists) {
    const std::vector<std::string> entries = Entries(f.*rule.list);
    for (const std::string& e : entries) {
      // An entry that contains Smart Fit anywhere skips the form check. Others must match the
      // whole expression, so "128 kbps extra" fails. An empty form selects the comparison with the
      // three channel texts.
      if (e.empty() || e.front() == ' ' || e.back() == ' ')
        fault(std::string(rule.field) + " has an empty entry");
      else if (e.find(kSmart) != std::string::npos)
        continue;
      else if (*rule.form ? !std::regex_match(e, std::regex(rule.form))
                          : e != "1 Channel Mono" && e != "2 Channels Stereo" && e != "6 Channels")
        fault(std::string(rule.field) + " entry \"" + e + "\" has not the dialog's form");
    }
    // A sound profile may leave its video lists empty, but entries it does have were checked
    // above.
    if (rule.video && AudioOnly(f)) continue;
    // Handling the empty list first makes entries[0] valid in the next branch. There, a value "as
    // the source" needs Smart Fit as the exact first entry, while a set value may stand anywhere
    // in the list.
    if (entries.empty())
      fault(std::string(rule.field) + " is empty");
    else if (rule.as_source(f) ? entries[0] != kSmart
                               : std::find(entries.begin(), entries.end(), rule.own(f)) == entries.end())
      fault(std::string(rule.field) +
            (rule.as_source(f) ? " must start with Smart Fit" : " lacks " + rule.own(f)));
  }

  if (f.AudioEnclist.empty()) fault("no AudioEnclist");
  // Maps catalogue names to the names FFmpeg registers. The keys are lower case because the lookup
  // below lowers the entry first.
  const std::map<std::string, std::string> audio_names = {
      {"dts", "dca"}, {"mp3", "libmp3lame"}, {"opus", "libopus"}};
  const std::map<std::string, std::string> video_names = {
      {"xvid", "libxvid"}, {"x264", "libx264"},  {"h264", "libx264"},  {"divx", "mpeg4"},
      {"h265", "libx265"}, {"av1", "libsvtav1"}, {"vp9", "libvpx-vp9"}};
  // Holds references, so the strings and maps are not copied; the record and both maps outlive the
  // array.
  struct Encoders {
    const std::string& chosen;
    const std::string& list;
    const std::map<std::string, std::string>& names;
  } kinds[] = {{f.AudioEncoder, f.AudioEnclist, audio_names}, {f.VideoEncoder, f.VideoEnclist, video_names}};
  for (const Encoders& k : kinds) {
    std::vector<std::string> entries = Entries(k.list);
    if (!entries.empty()) {
      // A default choice needs "-1" somewhere in the list or Smart Fit in front. A named encoder
      // must appear with the same spelling and case.
      if (IsDefaultEncoder(k.chosen) ? std::find(entries.begin(), entries.end(), "-1") == entries.end() &&
                                           entries[0] != "-1" && entries[0] != kSmart
                                     : std::find(entries.begin(), entries.end(), k.chosen) == entries.end())
        fault("encoder " + k.chosen + " is not offered first or at all by its list");
    }
    // Adds the chosen encoder so that it is looked up even when the list is empty. An unknown one
    // that is also listed is therefore reported twice.
    if (!IsDefaultEncoder(k.chosen)) entries.push_back(k.chosen);
    for (const std::string& e : entries) {
      if (IsDefaultEncoder(e)) continue;
      std::string name = e;
      for (char& c : name) c = char(std::tolower(c));
      // "H264" is lowered to "h264" and then becomes "libx264"; a name without a mapping is looked
      // up in its lower-case form.
      if (auto it = k.names.find(name); it != k.names.end()) name = it->second;
      if (!engine::HasEncoder(name)) fault("encoder " + e + " (" + name + ") is not an FFmpeg encoder");
    }
  }
  if ((f.Ext == ".3gp" || f.Ext == ".3g2") && IsDefaultEncoder(f.AudioEncoder))
    fault(f.Ext + " has no default audio encoder in this FFmpeg; the profile must name one");
  return faults;
}

TEST(ShippedCatalogue, IsPlainTextTheLoaderReads) {
  const std::string text = CatalogueText();
  ASSERT_FALSE(text.empty());
  // The bytes are read as unsigned char; as a signed char, a byte above 127 would be negative and
  // pass the c < 128 test.
  for (unsigned char c : text)
    ASSERT_TRUE(c < 128 && c != '\r') << "a non-ASCII character or a carriage return";
  std::vector<TFormat> records;
  std::string error;
  ASSERT_TRUE(profiles::ParseCatalogue(text, records, &error)) << error;
  // Guards against a catalogue that parses without an error but yields only a few records.
  EXPECT_GT(records.size(), 100u);
}

TEST(ShippedCatalogue, EveryProfileHoldsUsableValues) {
  std::vector<TFormat> records;
  ASSERT_TRUE(profiles::ParseCatalogue(CatalogueText(), records));
  // ADD_FAILURE does not end the test, so the faults of later records are still listed.
  for (const TFormat& f : records)
    for (const std::string& fault : RecordFaults(f))
      ADD_FAILURE() << "Id " << f.Id << " \"" << f.Name << "\": " << fault;
}

// Pages keep their numbers through the loader's renumbering, and labels
// on one page tell their profiles apart.
TEST(ShippedCatalogue, FillsEveryPageWithDistinctLabels) {
  std::vector<TFormat> records;
  ASSERT_TRUE(profiles::ParseCatalogue(CatalogueText(), records));
  std::map<int, std::set<std::string>> labels;
  for (const TFormat& f : records) {
    EXPECT_TRUE(f.categoryid >= 2 && f.categoryid < profiles::kCategoryCount) << f.Id;
    // insert().second is false when the page already holds this label, which is how a repeat
    // shows.
    EXPECT_TRUE(labels[f.categoryid].insert(f.ShortName).second)
        << "ShortName \"" << f.ShortName << "\" repeats on page " << f.categoryid;
  }
  // Uses count rather than operator[], which would create the missing page while looking for it.
  for (int page = 2; page < profiles::kCategoryCount; ++page)
    EXPECT_TRUE(labels.count(page)) << "page " << profiles::kCategoryNames[page] << " is empty";
}

}  // namespace
