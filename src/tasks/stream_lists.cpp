/*
 * Parses the decoder's information text into display entries for audio and subtitle streams, then
 * lays those entries over the streams the decoder reports. StreamLists works on text alone and
 * cuts it into one section per stream marker. FillStreamLists pairs the results with the real
 * streams by their place among streams of the same kind, so the item gets a choice for each such
 * stream even when the text yields fewer. Titles are kept in lists parallel to the entries and
 * have to be moved and padded together with them.
 */
#include "tasks/stream_lists.h"

#include <cctype>
#include <cstdio>

#include "tasks/tdvditem.h"

namespace tasks {
namespace {

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// The text before the third comma of `s`, or all of it.
std::string UpToThirdComma(const std::string& s) {
  size_t pos = 0;
  for (int i = 0; i < 3; ++i) {
    pos = s.find(',', pos);
    if (pos == std::string::npos) return s;
    // Steps past the first two commas but stays on the third, so the cut leaves it out: " aac
    // (LC), 44100 Hz, stereo, fltp" gives " aac (LC), 44100 Hz, stereo".
    if (i < 2) ++pos;
  }
  return s.substr(0, pos);
}

// The title tag of a stream's section, trimmed; empty without one.
std::string TitleOf(const std::string& section) {
  size_t t = section.find("title");
  if (t == std::string::npos) return "";
  // Searching for the colon after the word skips the padding of a tag line: "title           : Low
  // tone" gives "Low tone".
  size_t colon = section.find(':', t + 5);
  if (colon == std::string::npos) return "";
  size_t end = section.find('\n', colon);
  return Trim(section.substr(colon + 1, end == std::string::npos ? std::string::npos : end - colon - 1));
}

std::string StreamName(const std::string& language, const std::string& section) {
  std::string name = language;
  // The title serves as the name only when the stream line has no language.
  if (name.empty()) name = TitleOf(section);
  return LanguageName(name);
}

}  // namespace

std::string LanguageName(const std::string& text) {
  if (text.size() < 2) return text;
  // The match is case-sensitive and the first one wins; "und" matches no code and is returned as
  // it is.
  for (const auto& [code, name] : LanguageNames)
    if (text.compare(0, 2, code) == 0) return name;
  return text;
}

StreamListEntries StreamLists(const std::string& info) {
  StreamListEntries out;
  std::vector<int> audio_numbers;
  int default_audio = -1;
  const std::string marker = "Stream #";
  size_t pos = info.find(marker);
  while (pos != std::string::npos) {
    size_t p = pos + marker.size();
    // Stream numbers are read whole, so stream 12 is not taken for stream 1.
    int n = 0;
    size_t digits = 0;
    // Six digits at most, so n stays within an int.
    while (p < info.size() && std::isdigit(static_cast<unsigned char>(info[p])) && digits < 6) {
      n = n * 10 + (info[p] - '0');
      ++p;
      ++digits;
    }
    if (digits == 0) n = 1;
    std::string language;
    // A language counts only when its bracket follows the number directly.
    if (p < info.size() && info[p] == '(') {
      size_t close = info.find(')', p);
      if (close != std::string::npos) language = info.substr(p + 1, close - p - 1);
    }
    size_t next = info.find(marker, p);
    size_t sep = info.find(": ", p);
    // With no ": " after this point, no later stream line could be read either.
    if (sep == std::string::npos) break;
    size_t kind_start = sep + 2;
    size_t section_end = next == std::string::npos ? info.size() : next;
    // The section runs to the next marker or the end of the text, so it also holds the tag lines
    // below the stream line. When the separator belongs to the next stream, the section is empty
    // and is skipped.
    std::string section = kind_start < section_end ? info.substr(kind_start, section_end - kind_start) : "";
    std::string kind = section.substr(0, section.find(':'));
    if (kind == "Audio") {
      // When several audio sections say "default", the last one counts.
      if (section.find("default") != std::string::npos) default_audio = n;
      std::string summary = UpToThirdComma(section.size() > 6 ? section.substr(6) : "");
      std::string name = StreamName(language, section);
      if (name.empty()) name = " ";
      out.Audio.push_back(name + summary + "," + std::to_string(n));
      // Without a language the title is already the entry's name, so it is not listed twice.
      out.AudioTitles.push_back(language.empty() ? "" : TitleOf(section));
      audio_numbers.push_back(n);
    } else if (kind == "Subtitle") {
      // "Subtitle:" itself holds "title", so the tag is looked for after it.
      std::string name = StreamName(language, section.size() > 9 ? section.substr(9) : "");
      if (name.empty()) name = "Default";
      out.Subtitles.push_back(name + "," + std::to_string(n));
      out.SubtitleTitles.push_back(language.empty() ? ""
                                                    : TitleOf(section.size() > 9 ? section.substr(9) : ""));
    }
    pos = next;
  }
  // The default audio stream's entry goes first.
  for (size_t i = 1; i < audio_numbers.size(); ++i)
    if (audio_numbers[i] == default_audio) {
      // The entry keeps its stream number at the end, so the move does not change which stream it
      // means. With streams 1, 2, 3 and 3 as default, the order becomes 3, 1, 2.
      std::string entry = out.Audio[i];
      out.Audio.erase(out.Audio.begin() + long(i));
      out.Audio.insert(out.Audio.begin(), entry);
      std::string title = out.AudioTitles[i];
      out.AudioTitles.erase(out.AudioTitles.begin() + long(i));
      out.AudioTitles.insert(out.AudioTitles.begin(), title);
      break;
    }
  return out;
}

void FillStreamLists(const StreamListEntries& entries, const std::vector<StreamKind>& streams,
                     TDVDItem& item) {
  // Cleared first, so filling the same item again does not add to the old lists.
  item.AudioTracks.clear();
  item.Subtitles.clear();
  item.AudioTitles.clear();
  item.SubtitleTitles.clear();
  char buf[48];
  for (size_t i = 0; i < streams.size(); ++i) {
    if (streams[i] == StreamKind::Audio) {
      std::snprintf(buf, sizeof buf, "Language %d", int(i));
      item.AudioTracks.push_back(buf);
      // k counts audio streams only, while i counts all streams. For video, audio, audio and a
      // single entry, the second track is named "Language 2".
      const size_t k = item.AudioTracks.size() - 1;
      if (entries.Audio.size() > k) item.AudioTracks.back() = entries.Audio[k];
      item.AudioTitles.push_back(entries.AudioTitles.size() > k ? entries.AudioTitles[k] : "");
    } else if (streams[i] == StreamKind::Subtitle) {
      std::snprintf(buf, sizeof buf, "Subtitle %d", int(i));
      item.Subtitles.push_back(buf);
      const size_t k = item.Subtitles.size() - 1;
      if (entries.Subtitles.size() > k) item.Subtitles.back() = entries.Subtitles[k];
      item.SubtitleTitles.push_back(entries.SubtitleTitles.size() > k ? entries.SubtitleTitles[k] : "");
    }
  }
  if (item.AudioTracks.empty()) {
    item.AudioTracks.push_back("None");
    item.AudioTitles.push_back("");
  }
  // Puts the first real subtitle at index 1, so an index into this list is one more than the place
  // among the subtitle streams. The titles are shifted the same way.
  item.Subtitles.insert(item.Subtitles.begin(), "None");
  item.Subtitles.push_back("Add subtitle");
  item.SubtitleTitles.insert(item.SubtitleTitles.begin(), "");
  item.SubtitleTitles.push_back("");
}

}  // namespace tasks
