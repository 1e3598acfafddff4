#pragma once
// What the analysis of a page address hands the download dialog, whichever
// way it was made (a configured analysis service or the yt-dlp program).
#include <cstdint>
#include <string>
#include <vector>

namespace download {

struct Quality {
  std::string Text;         // the list entry: "mp4, 1280x720"
  std::string Link;         // media address the transfer thread fetches; empty when only yt-dlp can fetch it
  std::string YtDlpFormat;  // yt-dlp's format id when yt-dlp made the entry
  int64_t Size = 0;         // announced length in bytes, 0 when unknown

  // What the row's DownloadLink holds, so one quality is fetched once.
  std::string Key(const std::string& page) const {
    return Link.empty() ? "yt-dlp:" + YtDlpFormat + ":" + page : Link;
  }
};

struct PageAnalysis {
  bool Ok = false;
  std::string Title;         // as the page gives it; the dialog sanitises it
  std::string ThumbnailUrl;  // empty when the page names none
  std::vector<Quality> Qualities;
  std::string Error;  // why not, for the log
  // The cookie file exists but this yt-dlp is too old to be given it.
  bool CookiesWithheld = false;
};

}  // namespace download
