/*
 * Gives a task an exclusively created temporary file beside its target and later moves it to the
 * final name without replacing anything. CreateTemporaryOutput first clears what dead processes
 * left in the folder, then creates the file; PlaceFinishedOutput renames it, trying further names
 * while the wanted one is taken. TemporaryName writes the process id into the name and WriterOf
 * reads it back, so the two must change together.
 */
#include "engine/temporary_output.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/output_names.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMarker = ".q";
constexpr const char* kSuffix = ".part";

std::atomic<unsigned> next_number{1};  // tells apart the temporary files of one process

std::string TemporaryName(const std::string& target, unsigned number) {
  return target + kMarker + std::to_string(getpid()) + "-" + std::to_string(number) + kSuffix;
}

// The writer's process id in a temporary file's name, or 0 when the name is
// not one of ours.
pid_t WriterOf(const std::string& name) {
  const size_t suffix = std::strlen(kSuffix);
  if (name.size() <= suffix || name.compare(name.size() - suffix, suffix, kSuffix) != 0) return 0;
  const std::string stem = name.substr(0, name.size() - suffix);
  // Searching from the end skips any ".q" or "-" in the target's own name. In "a.mp4.q4321-7.part"
  // the marker is at 5 and the dash at 11, which gives process "4321" and number "7".
  const size_t marker = stem.rfind(kMarker);
  const size_t dash = stem.rfind('-');
  if (marker == std::string::npos || marker == 0 || dash == std::string::npos || dash < marker) return 0;
  const std::string pid = stem.substr(marker + 2, dash - marker - 2), number = stem.substr(dash + 1);
  auto digits = [](const std::string& s) {
    // At most nine digits keeps the value within both long and pid_t, so std::stol cannot throw.
    return !s.empty() && s.size() < 10 && s.find_first_not_of("0123456789") == std::string::npos;
  };
  if (!digits(pid) || !digits(number)) return 0;
  return pid_t(std::stol(pid));
}

// Signal 0 delivers nothing and only asks whether the process exists; EPERM means it does but
// belongs to another user.
bool Runs(pid_t pid) { return pid == getpid() || kill(pid, 0) == 0 || errno == EPERM; }

// Renames without replacing: 0, EEXIST when `to` exists, or another errno.
int MoveNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without RENAME_NOREPLACE: a hard link fails on an existing
  // name just as well; without links either, look first.
  if (link(from.c_str(), to.c_str()) == 0) return unlink(from.c_str()), 0;
  // Any other link error, such as a file system without hard links, goes on to the plain rename
  // below.
  if (errno == EEXIST) return EEXIST;
  if (NameExists(to)) return EEXIST;
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

void RemoveStaleTemporaryOutputs(const std::string& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const pid_t writer = WriterOf(it->path().filename().string());
    std::error_code e2;
    // The separate error code keeps a failure on one file from ending the walk, which stops on
    // `ec`.
    if (writer > 0 && !Runs(writer) && it->is_regular_file(e2)) fs::remove(it->path(), e2);
  }
}

std::string CreateTemporaryOutput(const std::string& target, std::string& error) {
  RemoveStaleTemporaryOutputs(fs::path(target).parent_path().string());
  for (int tries = 0; tries < 1000; ++tries) {
    const std::string name = TemporaryName(target, next_number++);
    // O_EXCL makes the test for an existing file and the creation a single step; a taken name only
    // moves on to the next number.
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      return name;
    }
    if (errno != EEXIST) {
      error = "cannot create \"" + name + "\": " + std::strerror(errno);
      return {};
    }
  }
  error = "no free temporary name beside \"" + target + "\"";
  return {};
}

bool PlaceFinishedOutput(const std::string& temp, std::string& target, std::string& error) {
  // Another program can take the free name between the search and the rename, so finding a name
  // does not end the loop; only a successful move does.
  for (int tries = 0; tries < kFreeNameTries; ++tries) {
    const int rc = MoveNoReplace(temp, target);
    if (rc == 0) return true;
    if (rc != EEXIST) {
      error = "cannot rename \"" + temp + "\" to \"" + target + "\": " + std::strerror(rc);
      return false;
    }
    const std::string next = NextFreeOutputName(target);
    if (next.empty()) {
      error = "no free name for \"" + target + "\" after " + std::to_string(kFreeNameTries) + " names";
      return false;
    }
    target = next;
  }
  error = "no free name for \"" + target + "\": every name asked for was taken";
  return false;
}

}  // namespace engine
