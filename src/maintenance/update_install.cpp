/*
 * Swaps staged files into the program folder so that an interrupted run can be undone.
 * InstallStagedUpdate takes the targets from Update.dat, verifies all of them, writes the journal
 * and only then renames. The journal is the shared sign: while it exists RecoverInterruptedUpdate
 * rolls back, and once it is gone only leftovers are cleared. The order of renames, folder syncs
 * and removals carries this scheme and must be kept.
 */
#include "maintenance/update_install.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "maintenance/update_manifest.h"
#include "maintenance/update_signature.h"

namespace maintenance {
namespace fs = std::filesystem;
namespace {

constexpr const char* kJournal = "Update.journal";
constexpr const char* kOldSuffix = ".old";

std::string JournalPath(const std::string& folder) { return (fs::path(folder) / kJournal).string(); }

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// Writes and flushes to the disk before returning, so a power cut after it
// finds the whole file.
bool WriteDurably(const std::string& path, const std::string& text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // A short write counts as a failure and is not continued.
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

// Syncing a directory pushes its created, renamed and removed names to the disk, which fsync on a
// file alone need not do. Best effort: errors are not reported.
void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool ReadWhole(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

// Empty when Update.dat is missing or holds nothing beyond its first line.
std::vector<std::string> ListedTargets(const std::string& folder) {
  std::vector<std::string> lines = ReadLines(UpdateDatPath(folder));
  if (!lines.empty()) lines.erase(lines.begin());  // the program's own file name
  return lines;
}

void RemoveLeftovers(const std::string& folder, const std::vector<std::string>& targets) {
  std::error_code ec;
  for (const std::string& t : targets) fs::remove(t + kOldSuffix, ec);
  fs::remove_all(StagingFolder(folder), ec);
  fs::remove(UpdateDatPath(folder), ec);
  SyncFolder(folder);
}

// A journal line: "o PATH" for a file that had an old version, "n PATH" for
// one the update adds.
std::string JournalLine(const std::string& target) {
  // The answer depends on the disk at this moment, so the line must be made before the target is
  // moved. An existing "/app/a.so" gives "o /app/a.so".
  std::error_code ec;
  return (fs::exists(target, ec) ? "o " : "n ") + target + "\n";
}

// Puts back every old file that was moved aside and takes away the files
// the update added.
std::vector<std::string> RollBack(const std::vector<std::string>& journal) {
  std::vector<std::string> targets;
  std::error_code ec;
  for (const std::string& line : journal) {
    if (line.size() < 3) continue;
    std::string t = line.substr(2);
    targets.push_back(t);
    if (line[0] == 'o') {
      // Without an ".old" file the target was not moved yet or is already back, so what stands
      // there must stay. This lets the rollback run again after being interrupted itself.
      if (fs::exists(t + kOldSuffix, ec)) fs::rename(t + kOldSuffix, t, ec);
    } else {
      fs::remove(t, ec);
    }
  }
  return targets;
}

}  // namespace

std::string StagingFolder(const std::string& program_folder) {
  return (fs::path(program_folder) / "UpdateStaging").string();
}

// With program folder "/app", the target "/app/plug/a.so" is staged as
// "/app/UpdateStaging/plug/a.so".
std::string StagedPathFor(const std::string& program_folder, const std::string& target) {
  fs::path relative = fs::path(target).lexically_relative(fs::path(program_folder));
  return (fs::path(StagingFolder(program_folder)) / relative).string();
}

std::string UpdateDatPath(const std::string& program_folder) {
  return (fs::path(program_folder) / "Update.dat").string();
}

bool WriteUpdateDat(const std::string& program_folder, const std::vector<std::string>& targets) {
  std::string text = "quintara\n";
  for (const std::string& t : targets) text += t + "\n";
  return WriteDurably(UpdateDatPath(program_folder), text);
}

InstallResult InstallStagedUpdate(const std::string& folder, const std::string& key_text, int stop_after) {
  std::vector<std::string> targets = ListedTargets(folder);
  if (targets.empty()) {
    RemoveLeftovers(folder, targets);
    return InstallResult::kNothingToInstall;
  }
  std::optional<std::string> key = ParsePublisherKey(key_text);
  for (const std::string& t : targets) {
    std::string staged = StagedPathFor(folder, t), data, signature;
    // Both places are tested before anything is read, and a missing key refuses every file. One
    // bad file refuses the whole update while nothing has been moved yet.
    bool good = key && InsideFolder(folder, t) && InsideFolder(StagingFolder(folder), staged) &&
                ReadWhole(staged, data) && ReadWhole(staged + ".sig", signature) &&
                VerifyDetached(data, signature, *key);
    if (!good) {
      RemoveLeftovers(folder, targets);
      return InstallResult::kRefused;
    }
  }

  std::string journal;
  // All marks are taken before the first move; later, a file's existence would no longer tell a
  // replaced file from an added one.
  for (const std::string& t : targets) journal += JournalLine(t);
  if (!WriteDurably(JournalPath(folder), journal)) {
    RemoveLeftovers(folder, targets);
    return InstallResult::kRefused;
  }
  // The journal's name must be on the disk before the first rename, or a power cut could leave
  // moved files with no record of them.
  SyncFolder(folder);
  int moves = 0;
  // A replaced file takes two moves and an added one takes one, so 1 stops a replacement between
  // its renames, with only the ".old" file in place. The default -1 is never reached, as counting
  // starts at 1.
  auto step = [&] {
    if (++moves == stop_after) ::_exit(9);
  };
  std::error_code ec;
  for (const std::string& t : targets) {
    fs::create_directories(fs::path(t).parent_path(), ec);
    // This call overwrites ec, so a folder that could not be created shows up as a failing rename
    // below.
    if (fs::exists(t, ec)) {
      fs::rename(t, t + kOldSuffix, ec);
      if (ec) break;
      step();
    }
    fs::rename(StagedPathFor(folder, t), t, ec);
    if (ec) break;
    step();
  }
  if (ec) {
    // The rollback finishes before the journal is removed, so a crash in between just repeats it
    // at the next start.
    RollBack(ReadLines(JournalPath(folder)));
    std::error_code ignored;
    fs::remove(JournalPath(folder), ignored);
    RemoveLeftovers(folder, targets);
    return InstallResult::kRolledBack;
  }
  // The renames are synced before the journal is removed, since without it they can no longer be
  // rolled back.
  SyncFolder(folder);
  // Every new file is in: from here on the new version stands.
  fs::remove(JournalPath(folder), ec);
  // The journal's removal is synced before the ".old" files go: a journal that reappeared after a
  // power cut would ask for them.
  SyncFolder(folder);
  step();
  RemoveLeftovers(folder, targets);
  return InstallResult::kInstalled;
}

bool RecoverInterruptedUpdate(const std::string& folder) {
  std::error_code ec;
  if (fs::exists(JournalPath(folder), ec)) {
    std::vector<std::string> targets = RollBack(ReadLines(JournalPath(folder)));
    SyncFolder(folder);
    // Removed only after the restored files are synced, so an interrupted recovery starts over.
    fs::remove(JournalPath(folder), ec);
    RemoveLeftovers(folder, targets);
    return true;
  }
  // No journal means there is nothing to undo. Files staged by a download that was never installed
  // are dropped here too.
  if (fs::exists(UpdateDatPath(folder), ec) || fs::exists(StagingFolder(folder), ec))
    RemoveLeftovers(folder, ListedTargets(folder));
  return false;
}

}  // namespace maintenance
