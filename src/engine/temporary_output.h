#pragma once
// The file a task writes while it runs: TARGET + ".q<pid>-<n>.part" beside
// its target. It is created exclusively, so no two writers (two tasks, two
// programs converting the same source into the same folder) ever share one,
// and the writer's process id in its name lets a later conversion into the
// folder see that the writer is gone (a killed program) and remove what it
// left. A target name too long to take the suffix is cut before it, so the
// temporary name fits the file system's 255 bytes. Any thread.
#include <cstddef>
#include <string>

namespace engine {

// The most bytes ".q<pid>-<n>.part" can add to a target's name.
inline constexpr size_t kTemporarySuffixMax = 25;

// Removes the temporary files in `folder` whose writing process no longer
// runs (ended, a zombie, or its pid taken over by a process that started
// after the file's last write); files of running writers and every other
// file stay.
void RemoveStaleTemporaryOutputs(const std::string& folder);

// Removes the stale temporary files of the target's folder, then creates
// an empty temporary file for `target`. Returns its name, or empty with
// `error` saying why it cannot be created.
std::string CreateTemporaryOutput(const std::string& target, std::string& error);

// Puts the finished temporary file `temp` under `target` without replacing
// a file that appeared there meanwhile: then the next free "_(new_N)" name
// is taken, and `target` becomes that name. False, with `error`, when the
// file cannot be put in place.
bool PlaceFinishedOutput(const std::string& temp, std::string& target, std::string& error);

}  // namespace engine
