#pragma once
#include <string>
#include <vector>

namespace maintenance {

// The hand-over between the program and the upgrader. Files of an update are
// staged below StagingFolder() at the same relative place they will have in
// the program folder, each with its signature beside it (+ ".sig");
// Update.dat lists the program's file name and then each full target path.

std::string StagingFolder(const std::string& program_folder);
std::string StagedPathFor(const std::string& program_folder, const std::string& target);
std::string UpdateDatPath(const std::string& program_folder);
bool WriteUpdateDat(const std::string& program_folder, const std::vector<std::string>& targets);

enum class InstallResult { kInstalled, kNothingToInstall, kRefused, kRolledBack };

// The upgrader's work: checks every staged file's signature and place again,
// then moves the old files aside and the new ones into place; the journal
// file "Update.journal" exists from the first move until every new file is in,
// so RecoverInterruptedUpdate can put the old files back after a crash. A
// failing step puts the old files back at once. `stop_after` (tests only)
// ends the process with _exit after that many moves, as a crash would.
InstallResult InstallStagedUpdate(const std::string& program_folder, const std::string& publisher_key_text,
                                  int stop_after = -1);

// At start-up: an install that was cut short gets its old files back; the
// leftovers of a finished or refused one are removed. True when old files
// were put back (the running program may then be a new one: start again).
bool RecoverInterruptedUpdate(const std::string& program_folder);

}  // namespace maintenance
