/*
 * Reads the text of an update manifest and works out where each listed file belongs on the disk.
 * ParseManifest splits the text into version, notes, link and file entries without judging the
 * entries. UpdateTargetPath later turns one entry into a full path, or refuses it, with
 * InsideFolder as the last check.
 */
#include "maintenance/update_manifest.h"

#include <charconv>
#include <filesystem>
#include <sstream>

namespace maintenance {
namespace fs = std::filesystem;

double ReadVersionNumber(const std::string& text) {
  size_t start = text.find_first_not_of(" \t\r");
  if (start == std::string::npos) return 0;
  double value = 0;
  // from_chars ignores the locale and stops at the first character that does not fit, so "1.25
  // beta" gives 1.25; text without a leading number gives 0.
  auto [end, ec] = std::from_chars(text.data() + start, text.data() + text.size(), value);
  if (ec != std::errc()) return 0;
  (void)end;
  return value;
}

namespace {

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
  size_t start = s.find_first_not_of(" \t");
  return start == std::string::npos ? std::string() : s.substr(start);
}

}  // namespace

std::optional<UpdateManifest> ParseManifest(const std::string& text) {
  size_t first_end = text.find('\n');
  if (first_end == std::string::npos) return std::nullopt;
  size_t download = text.find("<download>", first_end);
  if (download == std::string::npos) return std::nullopt;
  size_t end = text.find("<end>", download);
  if (end == std::string::npos) return std::nullopt;

  UpdateManifest m;
  m.Version = ReadVersionNumber(text.substr(0, first_end));
  // The search for <download> began at the line end, so this length cannot go negative: with the
  // line end at 3 and the marker at 8, the notes are the 4 characters from 4.
  std::string notes = text.substr(first_end + 1, download - first_end - 1);
  size_t link = notes.find("<link>");
  if (link != std::string::npos) {
    std::string address = notes.substr(link + 6);
    // The address ends with one character that is not part of it (the line end).
    if (!address.empty()) address.pop_back();
    m.Link = Trimmed(address);
    notes.resize(link);
  }
  m.Notes = notes;

  std::istringstream list(text.substr(download + 10, end - download - 10));
  std::vector<std::string> lines;
  for (std::string line; std::getline(list, line);) {
    line = Trimmed(line);
    if (!line.empty()) lines.push_back(line);
  }
  // Two lines make one file. Blank lines were dropped above, so an odd count means a pair is
  // incomplete and the whole manifest is refused.
  if (lines.size() % 2 != 0) return std::nullopt;
  for (size_t i = 0; i < lines.size(); i += 2) m.Files.push_back({lines[i], lines[i + 1]});
  return m;
}

bool InsideFolder(const std::string& folder, const std::string& path) {
  std::error_code ec;
  fs::path base = fs::weakly_canonical(fs::path(folder), ec);
  if (ec) return false;
  // The trailing separator of the folder is no part of it.
  if (base.has_relative_path() && base.filename().empty()) base = base.parent_path();
  fs::path target = fs::weakly_canonical(fs::path(path), ec);
  if (ec) return false;
  auto b = base.begin(), t = target.begin();
  // Compares whole path components, so "/opt/app2/x" is not inside "/opt/app". Links in the
  // existing part of both paths are already resolved, and the folder itself does not count as
  // inside.
  for (; b != base.end(); ++b, ++t)
    if (t == target.end() || *b != *t) return false;
  return t != target.end();
}

std::optional<std::string> UpdateTargetPath(const std::string& program_folder, const UpdateFile& file) {
  if (file.Folder.size() < 8) return std::nullopt;
  std::string folder = file.Folder.substr(8);
  for (char& c : folder)
    if (c == '\\') c = '/';
  if (!folder.empty() && folder.front() == '/') folder.erase(0, 1);
  // A second leading slash would make the path absolute, and joining an absolute path replaces the
  // program folder instead of extending it.
  if (!folder.empty() && folder.front() == '/') return std::nullopt;
  fs::path relative(folder);
  if (relative.is_absolute() || relative.has_root_name()) return std::nullopt;
  // Refused even where it would cancel out, as in "data/../maps".
  for (const fs::path& part : relative)
    if (part == "..") return std::nullopt;

  size_t slash = file.Url.rfind('/');
  std::string name = slash == std::string::npos ? file.Url : file.Url.substr(slash + 1);
  if (name.empty() || name == "." || name == ".." || name.find('\\') != std::string::npos)
    return std::nullopt;

  // With "/opt/app", "data" and an address ending in "/a.bin" this gives "/opt/app/data/a.bin";
  // InsideFolder then catches a link on the way that leads elsewhere.
  fs::path target = fs::path(program_folder) / relative / name;
  std::string text = target.lexically_normal().string();
  if (!InsideFolder(program_folder, text)) return std::nullopt;
  return text;
}

}  // namespace maintenance
