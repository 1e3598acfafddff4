#include "maintenance/update_install.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "maintenance/update_manifest.h"
#include "maintenance/update_release.h"
#include "maintenance/update_signature.h"

namespace maintenance {
namespace fs = std::filesystem;
namespace {

constexpr const char* kJournal = "Update.journal";
constexpr const char* kFailureNote = "Update.failed";
constexpr const char* kLock = "Update.lock";
constexpr const char* kOldSuffix = ".old";
// The programs the upgrader starts or that start it.
constexpr const char* kPrograms[] = {"quintara", "upgrade"};

std::string JournalPath(const std::string& folder) { return (fs::path(folder) / kJournal).string(); }

// Update.lock, while one of this process's threads holds it: that thread
// takes it again without waiting (the upgrader holds it across its whole
// run, and the steps it calls take it too). The system lets go of it when
// its holder ends, however it ends.
thread_local int held_fd = -1;
thread_local int held_depth = 0;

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
// finds the whole file. A failed write leaves no file behind; `error` gets
// the errno.
bool WriteDurably(const std::string& path, const std::string& text, int* error = nullptr) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error) *error = errno;
    return false;
  }
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  if (!ok && error) *error = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    if (error) *error = errno;
  }
  if (!ok) ::unlink(path.c_str());
  return ok;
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
  RemoveStagedUpdate(folder);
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

// Puts back every old file that was kept aside and takes away the files
// the update added. Each old file goes back by one rename over the new one.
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

bool IsProgram(const std::string& folder, const std::string& target) {
  for (const char* p : kPrograms)
    if (RelativeTarget(folder, target) == p) return true;
  return false;
}

// Gives the staged file the mode it will have in place; the reason it
// cannot, or empty.
std::string SetInstalledMode(const std::string& folder, const std::string& target, const std::string& staged,
                             const ReleaseFile& entry) {
  struct stat old {};
  mode_t mode = entry.Executable ? 0755 : 0644;
  if (::stat(target.c_str(), &old) == 0) mode = old.st_mode & 07777;
  if (::chmod(staged.c_str(), mode) != 0) return "the new " + entry.Target + " cannot be given its mode";
  if (IsProgram(folder, target) && ::access(staged.c_str(), X_OK) != 0)
    return "the new " + entry.Target + " would not be executable";
  return {};
}

// Why the staged update cannot be installed, or empty.
std::string CheckStaged(const std::string& folder, const std::vector<std::string>& targets,
                        const std::optional<std::string>& key) {
  std::string text, signature;
  if (!key) return "no publisher key is configured";
  if (!ReadWhole(StagedReleasePath(folder), text) ||
      !ReadWhole(StagedReleasePath(folder) + ".sig", signature) || !VerifyDetached(text, signature, *key))
    return "the staged release is not signed by the publisher";
  std::optional<ReleaseInfo> release = ParseRelease(text);
  if (!release) return "the staged release cannot be read";
  for (const std::string& t : targets) {
    std::string staged = StagedPathFor(folder, t), data;
    const ReleaseFile* entry = release->Find(RelativeTarget(folder, t));
    bool good = entry && InsideFolder(folder, t) && InsideFolder(StagingFolder(folder), staged) &&
                ReadWhole(staged, data) && ReadWhole(staged + ".sig", signature) &&
                VerifyDetached(data, signature, *key) && int64_t(data.size()) == entry->Size &&
                Sha256Hex(data) == entry->Sha256;
    if (!good)
      return "the staged " + RelativeTarget(folder, t) + " is not the publisher's file of the release";
    if (std::string why = SetInstalledMode(folder, t, staged, *entry); !why.empty()) return why;
  }
  return {};
}

// Keeps the old file under its second name without taking it from its own:
// a hard link, or a copy where the file system has none.
bool KeepOld(const std::string& target) {
  const std::string old = target + kOldSuffix;
  std::error_code ec;
  fs::remove(old, ec);
  if (::link(target.c_str(), old.c_str()) == 0) return true;
  fs::copy_file(target, old, fs::copy_options::overwrite_existing, ec);
  return !ec;
}

}  // namespace

UpdateLock::UpdateLock(const std::string& folder) {
  if (held_depth++ > 0) return;
  held_fd = ::open((fs::path(folder) / kLock).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (held_fd < 0) return;
  if (::flock(held_fd, LOCK_EX | LOCK_NB) == 0) return;
  waited_ = true;
  while (::flock(held_fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

UpdateLock::~UpdateLock() {
  if (--held_depth > 0) return;
  if (held_fd >= 0) ::close(held_fd);
  held_fd = -1;
}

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

std::string StagedReleasePath(const std::string& program_folder) {
  return (fs::path(program_folder) / "Update.release.json").string();
}

bool WriteUpdateDat(const std::string& program_folder, const std::vector<std::string>& targets) {
  std::string text = "quintara\n";
  for (const std::string& t : targets) text += t + "\n";
  return WriteDurably(UpdateDatPath(program_folder), text);
}

bool WriteStagedRelease(const std::string& folder, const std::string& text, const std::string& signature) {
  return WriteDurably(StagedReleasePath(folder), text) &&
         WriteDurably(StagedReleasePath(folder) + ".sig", signature);
}

void RemoveStagedUpdate(const std::string& folder) {
  std::error_code ec;
  fs::remove_all(StagingFolder(folder), ec);
  fs::remove(UpdateDatPath(folder), ec);
  fs::remove(StagedReleasePath(folder), ec);
  fs::remove(StagedReleasePath(folder) + ".sig", ec);
}

bool WriteUpdateFailureNote(const std::string& folder, const std::string& reason) {
  return WriteDurably((fs::path(folder) / kFailureNote).string(), reason + "\n");
}

std::optional<std::string> TakeUpdateFailureNote(const std::string& folder) {
  const std::string path = (fs::path(folder) / kFailureNote).string();
  std::string text;
  if (!ReadWhole(path, text)) return std::nullopt;
  std::error_code ec;
  fs::remove(path, ec);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

InstallOutcome InstallStagedUpdate(const std::string& folder, const std::string& key_text, int stop_after,
                                   int pause_ms) {
  UpdateLock lock(folder);
  std::vector<std::string> targets = ListedTargets(folder);
  if (targets.empty()) {
    RemoveLeftovers(folder, targets);
    return {InstallResult::kNothingToInstall, ""};
  }
  if (std::string why = CheckStaged(folder, targets, ParsePublisherKey(key_text)); !why.empty()) {
    RemoveLeftovers(folder, targets);
    return {InstallResult::kRefused, why};
  }

  std::string journal;
  for (const std::string& t : targets) journal += JournalLine(t);
  int error = 0;
  if (!WriteDurably(JournalPath(folder), journal, &error)) {
    RemoveLeftovers(folder, targets);
    return {InstallResult::kRefused,
            error == ENOSPC || error == EDQUOT
                ? "the disk is full"
                : "the journal cannot be written: " + std::string(std::strerror(error))};
  }
  SyncFolder(folder);
  int changes = 0;
  auto step = [&] {
    if (++changes == stop_after) ::_exit(9);
  };
  auto pause = [&] {
    if (pause_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
  };
  std::error_code ec;
  for (const std::string& t : targets) {
    fs::create_directories(fs::path(t).parent_path(), ec);
    if (fs::exists(t, ec)) {
      pause();
      if (!KeepOld(t)) {
        ec = std::make_error_code(std::errc::io_error);
        break;
      }
      step();
    }
    pause();
    // One rename: the name holds the old file until it holds the new one.
    fs::rename(StagedPathFor(folder, t), t, ec);
    if (ec) break;
    step();
  }
  if (ec) {
    RollBack(ReadLines(JournalPath(folder)));
    SyncFolder(folder);
    std::error_code ignored;
    fs::remove(JournalPath(folder), ignored);
    RemoveLeftovers(folder, targets);
    return {InstallResult::kRolledBack, "a file could not be put in place: " + ec.message()};
  }
  SyncFolder(folder);
  // Every new file is in: from here on the new version stands.
  fs::remove(JournalPath(folder), ec);
  SyncFolder(folder);
  step();
  RemoveLeftovers(folder, targets);
  return {InstallResult::kInstalled, ""};
}

bool RollBackInterruptedInstall(const std::string& folder) {
  UpdateLock lock(folder);
  std::error_code ec;
  if (!fs::exists(JournalPath(folder), ec)) return false;
  std::vector<std::string> targets = RollBack(ReadLines(JournalPath(folder)));
  SyncFolder(folder);
  WriteUpdateFailureNote(folder, "the update was cut short");
  fs::remove(JournalPath(folder), ec);
  RemoveLeftovers(folder, targets);
  return true;
}

bool RecoverInterruptedUpdate(const std::string& folder) {
  std::error_code ec;
  UpdateLock lock(folder);
  if (RollBackInterruptedInstall(folder)) return true;
  // An upgrader was at work (waiting for the old program to end, or
  // installing): the files on disk may now be another version's.
  if (lock.Waited()) return true;
  if (fs::exists(UpdateDatPath(folder), ec) || fs::exists(StagingFolder(folder), ec) ||
      fs::exists(StagedReleasePath(folder), ec))
    RemoveLeftovers(folder, ListedTargets(folder));
  return false;
}

}  // namespace maintenance
