#pragma once
// The audio track and subtitle choices of a source, read from the decoder's
// information text.
#include <string>
#include <utility>
#include <vector>

namespace tasks {

struct TDVDItem;

// Two-letter language codes and their names; a language text is matched on
// its first two letters ("eng" is English, "ger" matches nothing).
inline constexpr std::pair<const char*, const char*> LanguageNames[] = {
    {"en", "English"}, {"fr", "French"},    {"es", "Spanish"},  {"de", "German"},     {"da", "Danish"},
    {"fi", "Finnish"}, {"it", "Italian"},   {"ja", "Japanese"}, {"pt", "Portuguese"}, {"ru", "Russian"},
    {"ar", "Arabic"},  {"no", "Norwegian"}, {"tr", "Turkish"},  {"zh", "Chinese"},    {"ko", "Korean"}};

// The language name for a language text, or the text itself.
std::string LanguageName(const std::string& text);

struct StreamListEntries {
  // "English aac (LC), 44100 Hz, stereo,1": name, codec summary, stream number.
  std::vector<std::string> Audio;
  // "English,3": name and stream number.
  std::vector<std::string> Subtitles;
  // Each entry's stream title ("Low tone"), "" without one or when the
  // title already names the entry (a stream without language).
  std::vector<std::string> AudioTitles;
  std::vector<std::string> SubtitleTitles;
};

// Scans every "Stream #" line of `info`. The default audio stream's entry
// comes first. Any text is accepted; what does not read as a stream line is
// skipped.
StreamListEntries StreamLists(const std::string& info);

enum class StreamKind { Video, Audio, Subtitle, Other };

// Fills the item's AudioTracks and Subtitles from the entries, one per audio
// or subtitle stream in stream order ("Language N" / "Subtitle N" where the
// entries run out); "None" when there is no audio track; Subtitles gets
// "None" first and "Add subtitle" last. AudioTitles and SubtitleTitles get
// the entries' titles, place for place.
void FillStreamLists(const StreamListEntries& entries, const std::vector<StreamKind>& streams,
                     TDVDItem& item);

}  // namespace tasks
