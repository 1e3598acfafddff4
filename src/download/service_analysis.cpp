/*
 * Sorts page addresses by site and cuts qualities, titles and thumbnails out of the text of
 * service pages. Hosts from the settings are stripped to bare names first, because SiteKindOf puts
 * the schemes back in front when it matches an address. The parsers search for fixed markers and
 * take what follows, so their offsets depend on the exact length of those markers. No state is
 * kept between calls; the parsers that shorten the markup work on their own copy.
 */
#include "download/service_analysis.h"

#include "settings/settings_store.h"

namespace download {
namespace {

// Plain ASCII ranges keep the result independent of the locale, and the unsigned type keeps UTF-8
// bytes from turning negative.
bool Alnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Every character outside 0-9, A-Z, a-z as "_", one per UTF-8 sequence.
std::string Underscored(const std::string& text, size_t limit) {
  std::string out;
  for (unsigned char c : text) {
    // The limit counts characters put out, not bytes read: "Café 1" becomes "Caf__1", as the two
    // bytes of "é" give one "_" and the space the other.
    if (out.size() >= limit) break;
    if ((c & 0xC0) == 0x80) continue;  // continuation byte of the character already replaced
    out += Alnum(c) ? char(c) : '_';
  }
  return out;
}

std::string HostOnly(std::string host) {
  for (const char* scheme : {"http://", "https://"})
    if (host.rfind(scheme, 0) == 0) host.erase(0, std::string(scheme).size());
  while (!host.empty() && host.back() == '/') host.pop_back();
  return host;
}

bool HasPrefix(const std::string& address, const std::string& host, const char* path) {
  if (host.empty()) return false;
  for (const char* scheme : {"http://", "https://"})
    if (address.find(scheme + host + path) != std::string::npos) return true;
  return false;
}

// The few entities a serialised page writes into attribute values and text.
std::string Unescaped(std::string s) {
  // "&amp;" has to come last: "&amp;lt;" then ends as the text "&lt;" and is not decoded twice
  // into "<".
  static const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities)
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1))
      s.replace(at, std::string(from).size(), to);
  return s;
}

}  // namespace

SiteHosts ConfiguredSiteHosts(const settings::SettingsStore& store) {
  namespace l = settings::links;
  // The order must follow the fields of SiteHosts; they are all strings, so a swap would still
  // compile.
  return {HostOnly(store.Link(l::kYouTubeHost)), HostOnly(store.Link(l::kVimeoHost)),
          HostOnly(store.Link(l::kFacebookHost)), HostOnly(store.Link(l::kLiveLeakHost)),
          HostOnly(store.Link(l::kMetacafeHost))};
}

SiteKind SiteKindOf(const std::string& address, const SiteHosts& h) {
  if (HasPrefix(address, h.YouTube, "/watch?v=")) return SiteKind::YouTube;
  if (HasPrefix(address, h.Vimeo, "/") || HasPrefix(address, h.Facebook, "/photo.php?v=") ||
      HasPrefix(address, h.LiveLeak, "/view?i=") || HasPrefix(address, h.Metacafe, "/watch/"))
    return SiteKind::General;
  return SiteKind::None;
}

std::string ServicePageUrl(const std::string& setting) {
  if (setting.empty()) return {};
  return setting.find("://") == std::string::npos ? "http://" + setting : setting;
}

std::string SanitisedTitle(const std::string& title) { return Underscored(title, kTitleLength); }

std::vector<std::string> GeneralQualityTexts(std::string c) {
  static const std::string marker = "? DOWNLOAD ";
  std::vector<std::string> out;
  for (size_t at = c.find(marker); at != std::string::npos; at = c.find(marker)) {
    c.erase(0, at);
    // The marker is 11 characters long and the format the next 3. Erasing 26 drops both and 12
    // more, so "? DOWNLOAD MP4", 12 characters and "720p</B>" give "MP4, 720p". Removing the
    // marker also moves the loop on to the next block.
    const std::string format = c.substr(11, 3);
    c.erase(0, std::min<size_t>(26, c.size()));
    const size_t end = c.find("</B>");
    out.push_back(format + ", " + Unescaped(c.substr(0, end)));
  }
  return out;
}

InfoBlock GeneralInfoBlock(std::string c) {
  static const std::string info = "id=info class=j>";
  static const std::string image = "IMG class=m src=\"";
  InfoBlock out;
  if (size_t at = c.find(info); at != std::string::npos) c.erase(0, at + info.size());
  const size_t img = c.find(image);
  // The image decides whether a block was found; a missing link afterwards only leaves the title
  // empty.
  if (img == std::string::npos) return out;
  out.Found = true;
  const size_t from = img + image.size();
  const size_t quote = c.find('"', from);
  out.Thumbnail = Unescaped(c.substr(from, quote == std::string::npos ? std::string::npos : quote - from));
  const size_t link = c.find("<A", from);
  const size_t open = link == std::string::npos ? link : c.find('>', link);
  if (open != std::string::npos) out.Title = Unescaped(c.substr(open + 1, c.find('<', open + 1) - open - 1));
  return out;
}

std::optional<std::string> YouTubeQualityText(const std::string& text) {
  static const std::string marker = "Download   (";
  // The marker has 12 characters and the closing bracket is one more, so the length test keeps
  // size - 13 from wrapping. "Download   (mp4, 720p)" has 22 characters, and the 9 from position
  // 12 are "mp4, 720p".
  if (text.find(marker) == std::string::npos || text.size() < 13) return std::nullopt;
  return text.substr(12, text.size() - 13);
}

std::string VideoInfoMarker(const std::string& youtube_host) { return youtube_host + "/get_video_info?"; }

std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  // With "<=" a text ending in a line break yields a last empty line, and an empty text yields one
  // empty line.
  while (from <= text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    from = end + 1;
  }
  return lines;
}

std::string MetaContent(const std::vector<std::string>& lines, const std::string& marker) {
  for (const std::string& line : lines) {
    const size_t at = line.find(marker);
    if (at == std::string::npos) continue;
    const size_t from = at + marker.size();
    // Up to the character before the tag's ">", and never past the value's quote.
    size_t end = line.find('>', from);
    // For `Clip">` the ">" is at 5, so the end becomes 4, the quote's place, and "Clip" remains. A
    // ">" right at the start is excluded because stepping back would put the end before the start
    // and wrap the length.
    end = end == std::string::npos || end == from ? line.size() : end - 1;
    end = std::min(end, line.find('"', from));
    return Unescaped(line.substr(from, end - from));
  }
  return {};
}

std::string SourceExtOf(const std::string& quality) {
  // "mp4, 1280x720" gives "mp4" and "webm (720p)" gives "webm" once the space is trimmed; without
  // "," or "(" the whole text is used, cut to 16 characters.
  std::string ext = quality.substr(0, quality.find_first_of(",("));
  while (!ext.empty() && ext.back() == ' ') ext.pop_back();
  while (!ext.empty() && ext.front() == ' ') ext.erase(0, 1);
  ext = Underscored(ext, 16);
  return ext.empty() ? "flv" : ext;
}

}  // namespace download
