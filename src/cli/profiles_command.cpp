/*
 * Prints the profile catalogue and turns a profile given on the command line into its index there.
 * LoadProgramCatalogue fills the catalogue, which RunProfiles lists and FindProfile searches.
 * FindProfile takes a number first, then an exact name; looser matching only fills the error
 * message, so a near miss never selects a profile. The index printed at the start of each row is
 * the number FindProfile accepts.
 */
#include "cli/profiles_command.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "cli/json_writer.h"
#include "settings/program_folder.h"
#include "tasks/output_settings_fill.h"

namespace cli {
namespace {

// Lower case, letters and digits only: "MKV H.265" and "mkv h265" agree.
std::string Folded(const std::string& s) {
  std::string f;
  // The bytes are read as unsigned char because std::isalnum is undefined for negative values.
  // Text of punctuation alone folds to an empty string, which FindProfile leaves out of its close
  // search.
  for (unsigned char c : s)
    if (std::isalnum(c)) f += char(std::tolower(c));
  return f;
}

std::string Lower(const std::string& s) {
  std::string f = s;
  for (char& c : f) c = char(std::tolower(static_cast<unsigned char>(c)));
  return f;
}

// Levenshtein distance kept in a single row: after round i, row[j] is the cost of turning the
// first i letters of `a` into the first j of `b`. `diagonal` saves the previous round's row[j - 1]
// before it is overwritten. "mkv" against "mk4" gives 1; an empty `a` gives b.size().
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
      diagonal = up;
    }
  }
  return row[b.size()];
}

// Every entry starts with its own newline, so the result can directly follow a colon. The indexes
// must lie within catalogue.Profiles, as they are not checked here.
std::string Listed(const profiles::ProfileCatalogue& catalogue, const std::vector<size_t>& indexes) {
  std::string s;
  for (size_t i : indexes) {
    const profiles::TFormat& f = catalogue.Profiles[i];
    s += "\n  " + std::to_string(i) + "\t" + f.Name + (f.ShortName.empty() ? "" : " (" + f.ShortName + ")");
  }
  return s;
}

constexpr size_t kMostListed = 12;

}  // namespace

bool LoadProgramCatalogue(profiles::ProfileCatalogue& catalogue, std::ostream& err) {
  // The file name is appended as it is, so the folder has to end with a separator.
  const std::string path = settings::ProgramFolder() + "format.dat";
  std::string error;
  if (profiles::LoadCatalogue(path, catalogue, &error)) return true;
  err << "cannot read the profile catalogue " << path << (error.empty() ? "" : ": " + error) << "\n";
  return false;
}

int FindProfile(const profiles::ProfileCatalogue& catalogue, const std::string& text, std::string& error) {
  const size_t n = catalogue.Profiles.size();
  int index = -1;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), index);
  // Only text that is a number to its last character counts as an index. "3" is never tried as a
  // name, even when out of range, while "3gp" goes on to the name search.
  if (!text.empty() && ec == std::errc() && p == text.data() + text.size()) {
    if (catalogue.Valid(index)) return index;
    error = "no profile " + text + " (the catalogue has " + std::to_string(n) + ")";
    return -1;
  }
  // A name given exactly, letter case aside.
  const std::string lower = Lower(text);
  std::vector<size_t> exact;
  // Empty text must match nothing here, or it would equal every missing short name. A profile
  // whose name and short name both match is added once and so stays unambiguous.
  for (size_t i = 0; i < n; ++i)
    if (!lower.empty() &&
        (Lower(catalogue.Profiles[i].Name) == lower || Lower(catalogue.Profiles[i].ShortName) == lower))
      exact.push_back(i);
  if (exact.size() == 1) return int(exact[0]);
  if (exact.size() > 1) {
    error = "the profile name \"" + text + "\" is ambiguous; it names:" + Listed(catalogue, exact);
    return -1;
  }
  // Close matches: the name holds the words given, or is a slip of a few
  // letters away from them.
  const std::string folded = Folded(text);
  std::vector<size_t> close;
  for (size_t i = 0; i < n && !folded.empty(); ++i) {
    const std::string name = Folded(catalogue.Profiles[i].Name),
                      short_name = Folded(catalogue.Profiles[i].ShortName);
    // One slip is allowed per four folded characters, and at least one: "mkvh265" has 7, so 7 / 4
    // gives 1; 8 characters allow 2.
    const size_t slips = std::max<size_t>(1, folded.size() / 4);
    // The reversed test needs its guard because an empty short name is found in any text.
    if (name.find(folded) != std::string::npos || short_name.find(folded) != std::string::npos ||
        (!short_name.empty() && folded.find(short_name) != std::string::npos) ||
        EditDistance(folded, name) <= slips || EditDistance(folded, short_name) <= slips)
      close.push_back(i);
  }
  error = "no profile named \"" + text + "\"";
  if (close.empty()) {
    error += " (\"quintara-cli profiles\" lists them)";
  } else {
    // With 15 matches `more` is 3, the list shrinks to 12 and the message ends by counting the
    // other 3.
    const size_t more = close.size() > kMostListed ? close.size() - kMostListed : 0;
    close.resize(close.size() - more);
    error += "; close matches:" + Listed(catalogue, close);
    if (more) error += "\n  ... and " + std::to_string(more) + " more";
  }
  return -1;
}

int RunProfiles(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const bool json = args.size() == 1 && args[0] == "--json";
  if (!args.empty() && !json) {
    err << "usage: quintara-cli profiles [--json]\n";
    return 2;
  }
  profiles::ProfileCatalogue catalogue;
  if (!LoadProgramCatalogue(catalogue, err)) return 1;
  for (size_t i = 0; i < catalogue.Profiles.size(); ++i) {
    const profiles::TFormat& f = catalogue.Profiles[i];
    // The range check protects the table lookup; a category outside it is shown as its number.
    const bool known = f.categoryid >= 0 && f.categoryid < profiles::kCategoryCount;
    const std::string category =
        known ? profiles::kCategoryNames[f.categoryid] : std::to_string(f.categoryid);
    if (!json) {
      out << i << '\t' << category << '\t' << f.Name << '\t' << f.Ext << '\n';
      continue;
    }
    // The lists as format.dat holds them: comma-separated choices.
    out << JsonLine()
               .Int("index", int64_t(i))
               .Text("category", category)
               .Text("name", f.Name)
               .Text("short_name", f.ShortName)
               .Text("extension", f.Ext)
               .Int("width", f.Width)
               .Int("height", f.Height)
               .Number("frame_rate", f.Frame_Rate)
               .Int("video_bitrate", f.Video_Bitrate)
               .Int("audio_bitrate", f.Audio_Bitrate)
               .Int("sample_rate", f.Sample_Rate)
               .Int("channels", f.Channels)
               .Text("video_encoder", f.VideoEncoder)
               .Text("audio_encoder", f.AudioEncoder)
               .TextList("sizes", tasks::SplitList(f.SizeList))
               .TextList("frame_rates", tasks::SplitList(f.FrameRateList))
               .TextList("video_bitrates", tasks::SplitList(f.VideoBitrateList))
               .TextList("audio_bitrates", tasks::SplitList(f.AudioBitrateList))
               .TextList("sample_rates", tasks::SplitList(f.SampleRateList))
               .TextList("channel_list", tasks::SplitList(f.ChannelList))
               .TextList("video_encoders", tasks::SplitList(f.VideoEnclist))
               .TextList("audio_encoders", tasks::SplitList(f.AudioEnclist))
               .str()
        << '\n';
  }
  out.flush();
  return 0;
}

}  // namespace cli
