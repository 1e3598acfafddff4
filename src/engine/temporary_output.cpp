#include "engine/temporary_output.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/output_names.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMarker = ".q";
constexpr const char* kSuffix = ".part";

std::atomic<unsigned> next_number{1};  // tells apart the temporary files of one process

// The longest file name (one path component) Linux file systems take.
constexpr size_t kNameMax = 255;

// At most `bytes` bytes of `text`, not cutting a UTF-8 character.
std::string Utf8Prefix(const std::string& text, size_t bytes) {
  if (text.size() <= bytes) return text;
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  return text.substr(0, bytes);
}

// TARGET + ".q<pid>-<n>.part"; a target name too long for that is cut
// before the suffix, which alone marks the file as ours.
std::string TemporaryName(const std::string& target, unsigned number) {
  const std::string suffix = kMarker + std::to_string(getpid()) + "-" + std::to_string(number) + kSuffix;
  const size_t slash = target.rfind('/');
  const size_t name_at = slash == std::string::npos ? 0 : slash + 1;
  const std::string name = target.substr(name_at);
  if (name.size() + suffix.size() <= kNameMax) return target + suffix;
  return target.substr(0, name_at) + Utf8Prefix(name, kNameMax - suffix.size()) + suffix;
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

// The system's boot time in seconds since the epoch, 0 when unknown.
int64_t BootTime() {
  std::ifstream in("/proc/stat");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("btime ", 0) == 0) return std::atoll(line.c_str() + 6);
  return 0;
}

// Whether the writer of a temporary file last changed at `written` (seconds
// since the epoch) still runs. A zombie does not, and neither does a
// process that took the pid over after the file's last write (it started
// later): a killed writer's pid is handed out again soon in a busy system
// or a small pid namespace. When the process cannot be looked at, it runs.
bool Runs(pid_t pid, int64_t written) {
  if (pid == getpid()) return true;
  if (kill(pid, 0) != 0 && errno != EPERM) return false;
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), {});
  const size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return true;
  std::istringstream fields(stat.substr(name_end + 1));
  std::string state;
  fields >> state;
  if (state == "Z" || state == "X") return false;
  // Fields 4 to 21 come between the state and the start time (field 22).
  std::string skip;
  for (int i = 4; i < 22; ++i) fields >> skip;
  unsigned long long start_ticks = 0;
  const long ticks_per_second = sysconf(_SC_CLK_TCK);
  const int64_t boot = BootTime();
  if (!(fields >> start_ticks) || ticks_per_second <= 0 || boot <= 0) return true;
  const int64_t started = boot + int64_t(start_ticks / (unsigned long long)ticks_per_second);
  // The boot time is counted in whole seconds: a margin keeps a writer
  // that has just started from looking younger than its file.
  return started <= written + 5;
}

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
    if (writer <= 0) continue;
    struct stat st {};
    if (lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    std::error_code e2;
    if (!Runs(writer, int64_t(st.st_mtim.tv_sec))) fs::remove(it->path(), e2);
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
