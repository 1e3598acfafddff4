#pragma once
// The rules of the page analysis that do not need a browser: which addresses
// the analysis services take, how their pages' texts turn into qualities, a
// thumbnail and a title, and the names a download gets. Pure functions.
#include <optional>
#include <string>
#include <vector>

namespace settings {
class SettingsStore;
}

namespace download {

// The web hosts of the five sites (settings, empty when not configured).
struct SiteHosts {
  std::string YouTube, Vimeo, Facebook, LiveLeak, Metacafe;
};
SiteHosts ConfiguredSiteHosts(const settings::SettingsStore& store);

enum class SiteKind { None = 0, YouTube = 1, General = 2 };

// Which flow takes `address`: any "http://" or "https://" + host + path of a
// configured site anywhere in it (case-sensitive); YouTube first.
SiteKind SiteKindOf(const std::string& address, const SiteHosts& hosts);

// The address of a service page setting: kept with its scheme, "http://" put
// in front without one; empty for an empty setting.
std::string ServicePageUrl(const std::string& setting);

// A title as a file name: every character that is not 0-9, A-Z or a-z
// (a whole UTF-8 sequence counts as one) becomes "_"; at most kTitleLength.
inline constexpr size_t kTitleLength = 120;
std::string SanitisedTitle(const std::string& title);

// The general flow's quality texts from the page's markup: for each
// "? DOWNLOAD " block, its 3-character format, ", " and the text up to the
// next "</B>".
std::vector<std::string> GeneralQualityTexts(std::string markup);

// The general flow's video block after "id=info class=j>": the thumbnail
// after `IMG class=m src="` and the text of the next link as the title.
struct InfoBlock {
  bool Found = false;
  std::string Thumbnail;
  std::string Title;
};
InfoBlock GeneralInfoBlock(std::string markup);

// A YouTube flow link text "Download   (mp4, 720p)" as its quality text
// "mp4, 720p"; nothing for other links.
std::optional<std::string> YouTubeQualityText(const std::string& link_text);

// The address of the video-information document the YouTube service asks for.
std::string VideoInfoMarker(const std::string& youtube_host);

// In the first line holding `marker` (`property="og:image" content="`), the
// text after it up to the closing quote; empty when no line holds it.
inline constexpr const char* kOgImage = "property=\"og:image\" content=\"";
inline constexpr const char* kOgTitle = "property=\"og:title\" content=\"";
std::string MetaContent(const std::vector<std::string>& lines, const std::string& marker);
std::vector<std::string> TextLines(const std::string& text);

// The file extension a quality text names: the text up to its first "," or
// "(", made safe for a file name ("flv" when nothing is left).
std::string SourceExtOf(const std::string& quality);

// The messages of the analysis dialog.
inline constexpr const char* kPlaceholder = "Copy and paste URL from browser to here...";
inline constexpr const char* kInvalidUrl = "Invalid URL!";
inline constexpr const char* kAnalysisError = "Error! Please check your network connection, then try again.";
inline constexpr const char* kCookiesWithheld =
    "Cookies are not passed to this yt-dlp version; update yt-dlp to use them.";
inline constexpr const char* kMaxTasks = "Reached max tasks, please add tasks later.";
inline constexpr const char* kProbeRefused =
    "You have already download this video file with different resolutions, if you want to keep download this "
    "video file, please wait moment until the current download is complete.";
inline constexpr const char* kNoDownloadFolder =
    "Oops! Can't create download folder!\r\rSolutions:\r1. If your current account is not administrator "
    "account, "
    "please logged \r    in as administrator and try again.\r2. Please check your disk Space.";
inline constexpr const char* kDuplicateLink =
    "The download task has been completed or in progress, please choose another resolution or input a new "
    "download link.";

}  // namespace download
