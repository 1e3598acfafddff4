#pragma once
#include <optional>
#include <string>
#include <vector>

namespace maintenance {

// One file of an update: where to fetch it and the folder it belongs in, as
// the manifest writes it (an 8-character prefix, then a folder relative to the
// program folder).
struct UpdateFile {
  std::string Url;
  std::string Folder;
};

// up.txt: the newest version, the release notes with their web address, and
// the files of the update.
struct UpdateManifest {
  double Version = 0;
  std::string Notes;
  std::string Link;
  std::vector<UpdateFile> Files;
};

// The leading decimal number of a text, 0 when it has none. Reads the point
// as the decimal separator whatever the locale.
double ReadVersionNumber(const std::string& text);

// Parses up.txt. Fails (nullopt) when "<download>" or "<end>" is missing or a
// file line has no folder line; a first line that is no number reads as 0.
std::optional<UpdateManifest> ParseManifest(const std::string& text);

// The path below `program_folder` where a listed file goes: the folder with
// its 8-character prefix and one leading separator dropped, "\" read as "/",
// and the address's text after its last "/". nullopt when that would leave the
// program folder: an absolute folder, a ".." part, a symbolic link pointing
// out, or an empty or dot-only file name.
std::optional<std::string> UpdateTargetPath(const std::string& program_folder, const UpdateFile& file);

// Whether `path` (after resolving symbolic links of the parts that exist) lies
// inside `folder`.
bool InsideFolder(const std::string& folder, const std::string& path);

}  // namespace maintenance
