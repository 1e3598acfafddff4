/*
 * Fetches an update file by file on a worker thread and reports progress through a snapshot
 * guarded by a mutex. Run takes the files in manifest order, checks the announced length and the
 * target place, then lets Stage download and verify each one. The first failure or a cancel ends
 * the run through Fail, which clears the staging. Update.dat, from which the installer reads its
 * targets, is not written here; Targets() supplies the paths for it.
 */
#include "maintenance/update_download.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "maintenance/update_http.h"
#include "maintenance/update_install.h"
#include "maintenance/update_signature.h"

namespace maintenance {
namespace fs = std::filesystem;
namespace {
constexpr int64_t kLargestFile = int64_t(1) << 30;

bool ReadWhole(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return static_cast<bool>(in) || in.eof();
}

// The version a version.txt text names: its first line, trimmed.
std::string InstalledVersionOf(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

bool WriteWhole(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
  // Closing flushes the buffer, so a disk that fills up at the last moment still shows in the
  // state tested next.
  out.close();
  return static_cast<bool>(out);
}
}  // namespace

UpdateDownload::UpdateDownload(std::string program_folder, UpdateSource source,
                               const UpdateCheckResult& update)
    : folder_(std::move(program_folder)),
      source_(std::move(source)),
      files_(update.Manifest.Files),
      release_(update.Release),
      release_text_(update.ReleaseText),
      release_signature_(update.ReleaseSignature) {
  snapshot_.FileCount = static_cast<int>(files_.size());
}

UpdateDownload::~UpdateDownload() {
  // Destroying a joinable std::thread would end the program, so the worker is told to stop and
  // waited for.
  cancel_ = true;
  if (thread_.joinable()) thread_.join();
}

void UpdateDownload::Start() {
  // The thread stays joinable after Run has returned, so one object runs once; a retry needs a new
  // one.
  if (thread_.joinable()) return;
  // Set before the thread exists, so that it cannot overwrite the final state of a quick Run.
  Set(State::kRunning);
  thread_ = std::thread([this] { Run(); });
}

UpdateDownload::Snapshot UpdateDownload::Read() const {
  std::lock_guard lock(mutex_);
  return snapshot_;
}

std::vector<std::string> UpdateDownload::Targets() const {
  std::lock_guard lock(mutex_);
  return targets_;
}

void UpdateDownload::Set(State s) {
  std::lock_guard lock(mutex_);
  snapshot_.Now = s;
}

void UpdateDownload::Fail(State s, std::string reason) {
  // Nothing half-fetched stays behind for the upgrader to find.
  RemoveStagedUpdate(folder_);
  // Reason and state change under one lock, so a reader never sees the failure without its reason.
  std::lock_guard lock(mutex_);
  snapshot_.Reason = std::move(reason);
  snapshot_.Now = s;
}

void UpdateDownload::Run() {
  RemoveStagedUpdate(folder_);
  std::optional<std::string> key = ParsePublisherKey(source_.PublisherKey);
  std::vector<std::string> targets;
  for (size_t i = 0; i < files_.size(); ++i) {
    const UpdateFile& f = files_[i];
    {
      std::lock_guard lock(mutex_);
      snapshot_.FileIndex = static_cast<int>(i + 1);
      snapshot_.Bytes = 0;
      snapshot_.Length = 0;
    }
    std::optional<int64_t> length = UpdateHttp::ContentLength(f.Url);
    // ContentLength takes no cancel flag, so the flag is asked afterwards, and before the length,
    // so that a cancel is not reported as kLengthFailed.
    if (cancel_) return Fail(State::kCancelled);
    if (!length || *length > kLargestFile) return Fail(State::kLengthFailed);
    {
      std::lock_guard lock(mutex_);
      snapshot_.Length = *length;
    }
    std::optional<std::string> target = UpdateTargetPath(folder_, f);
    if (!key || !target)
      return Fail(State::kDownloadFailed, "A file of the update would leave the program folder.");
    const ReleaseFile* entry = release_.Find(RelativeTarget(folder_, *target));
    const std::string name = RelativeTarget(folder_, *target);
    // Settles a wrong size before the body is fetched, and guarantees the entry that Stage
    // dereferences without a check of its own.
    if (!entry || entry->Size != *length)
      return Fail(State::kDownloadFailed, name + " does not match the release.");
    std::string why = Stage(f, *target, *key);
    // Asked before `why`, because a cancelled download also returns a reason and would otherwise
    // count as a failure.
    if (cancel_) return Fail(State::kCancelled);
    if (!why.empty()) return Fail(State::kDownloadFailed, why);
    targets.push_back(*target);
  }
  if (!WriteStagedRelease(folder_, release_text_, release_signature_))
    return Fail(State::kDownloadFailed, "The update could not be written to the disk.");
  {
    // Published before kDone, so whoever reads that state finds the list complete.
    std::lock_guard lock(mutex_);
    targets_ = std::move(targets);
  }
  Set(State::kDone);
}

// Downloads one file into its staging place; the reason it is refused, or
// empty when it is the release's file, signed by the publisher.
std::string UpdateDownload::Stage(const UpdateFile& f, const std::string& target, const std::string& key) {
  const std::string name = RelativeTarget(folder_, target);
  const ReleaseFile& entry = *release_.Find(name);
  const std::string staged = StagedPathFor(folder_, target);
  std::error_code ec;
  fs::create_directories(fs::path(staged).parent_path(), ec);
  if (ec) return "The update could not be written to the disk.";
  auto progress = [this](int64_t bytes) {
    std::lock_guard lock(mutex_);
    snapshot_.Bytes = bytes;
  };
  if (!UpdateHttp::Download(f.Url, staged, entry.Size, progress, cancel_))
    return name + " did not arrive whole.";
  std::optional<std::string> signature = UpdateHttp::Fetch(f.Url + ".sig", 1024);
  std::string data;
  if (!ReadWhole(staged, data)) return "The update could not be read back from the disk.";
  if (Sha256Hex(data) != entry.Sha256) return name + " does not match the release.";
  if (!signature || !VerifyDetached(data, *signature, key)) return name + " is not signed by the publisher.";
  // The version file must also agree with the release: a first line of "2.5\r" is compared as
  // "2.5".
  if (name == kVersionFile && InstalledVersionOf(data) != release_.Version)
    return name + " does not match the release.";
  // The installer verifies every staged file again and reads its signature from this place.
  if (!WriteWhole(staged + ".sig", *signature)) return "The update could not be written to the disk.";
  return {};
}

}  // namespace maintenance
