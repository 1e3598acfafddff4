#pragma once
#include <optional>
#include <string>
#include <vector>

namespace maintenance {

// The hand-over between the program and the upgrader. Files of an update are
// staged below StagingFolder() at the same relative place they will have in
// the program folder, each with its signature beside it (+ ".sig"), and the
// signed release.json beside Update.dat; Update.dat lists the program's file
// name and then each full target path.

std::string StagingFolder(const std::string& program_folder);
std::string StagedPathFor(const std::string& program_folder, const std::string& target);
std::string UpdateDatPath(const std::string& program_folder);
std::string StagedReleasePath(const std::string& program_folder);  // its signature: + ".sig"
bool WriteUpdateDat(const std::string& program_folder, const std::vector<std::string>& targets);
bool WriteStagedRelease(const std::string& program_folder, const std::string& text,
                        const std::string& signature);
// Removes every staged file, the staged release and Update.dat.
void RemoveStagedUpdate(const std::string& program_folder);

enum class InstallResult { kInstalled, kNothingToInstall, kRefused, kRolledBack };

struct InstallOutcome {
  InstallResult Result = InstallResult::kNothingToInstall;
  std::string Reason;  // why it was refused or rolled back
};

// The upgrader's work: checks every staged file's signature, its entry in the
// signed release (size, SHA-256) and its place again, gives it the mode of
// the file it replaces (a new file: 0755 when the release says executable,
// else 0644) and makes sure the programs it is about to start are
// executable; then for each file keeps the old one under a second name (a
// hard link, "NAME.old") and renames the new one over it, so the name never
// stops holding a whole file. The journal "Update.journal" exists from before
// the first change until every new file is in, so RecoverInterruptedUpdate
// can put the old files back after a crash. A failing step puts the old
// files back at once. `stop_after` (tests only) ends the process with _exit
// after that many changes, as a crash would; `pause_ms` (tests only) waits
// that long before each change.
InstallOutcome InstallStagedUpdate(const std::string& program_folder, const std::string& publisher_key_text,
                                   int stop_after = -1, int pause_ms = 0);

// Update.lock in the program folder, held by the upgrader from its start
// (while it waits for the program to end) to its end, and by every step of
// an install. A thread that holds it takes it again at once.
class UpdateLock {
 public:
  explicit UpdateLock(const std::string& program_folder);
  ~UpdateLock();
  UpdateLock(const UpdateLock&) = delete;
  UpdateLock& operator=(const UpdateLock&) = delete;
  // Whether another process held it and was waited for.
  bool Waited() const { return waited_; }

 private:
  bool waited_ = false;
};

// At start-up (of the program and of the upgrader): an install that was cut
// short gets its old files back and leaves a note saying so; an upgrader at
// work (waiting for the program it replaces, or installing) is waited for
// first; the leftovers of a finished or refused install are removed. True
// when old files were put back or an upgrader was waited for (the files on
// disk may then be another version's: start again).
bool RecoverInterruptedUpdate(const std::string& program_folder);
// Only the first half of it, for the upgrader: an install cut short is
// rolled back (true), a staged update waiting for it stays.
bool RollBackInterruptedInstall(const std::string& program_folder);

// The note an update that was not installed leaves for the next start of
// the program: written by the upgrader and by the recovery, taken (read and
// removed) by the program. nullopt when there is none.
bool WriteUpdateFailureNote(const std::string& program_folder, const std::string& reason);
std::optional<std::string> TakeUpdateFailureNote(const std::string& program_folder);
inline constexpr const char* kUpdateNotInstalled =
    "The update was not installed; the previous version is still in use.";

}  // namespace maintenance
