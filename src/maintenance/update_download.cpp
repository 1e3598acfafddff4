/*
 * Fetches update files one after another on a worker thread and stages each beside its signature.
 * Start launches Run, which publishes progress in the snapshot under the mutex for Read to copy
 * out, while cancel_ carries the stop request the other way. The failures and cancellations Run
 * detects leave through Fail, which clears the staging folder before the final state shows.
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
// 1 GiB. ReadWhole later holds the complete file in memory for the signature check, so this bounds
// that buffer too.
constexpr int64_t kLargestFile = int64_t(1) << 30;

bool ReadWhole(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return static_cast<bool>(in) || in.eof();
}

bool WriteWhole(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
  // Closing pushes out the buffered bytes, so a full disk still shows in the stream state returned
  // below.
  out.close();
  return static_cast<bool>(out);
}
}  // namespace

UpdateDownload::UpdateDownload(std::string program_folder, UpdateSource source, std::vector<UpdateFile> files)
    : folder_(std::move(program_folder)), source_(std::move(source)), files_(std::move(files)) {
  snapshot_.FileCount = static_cast<int>(files_.size());
}

UpdateDownload::~UpdateDownload() {
  // The flag must be set before the join, or the destructor would wait for all remaining files.
  cancel_ = true;
  if (thread_.joinable()) thread_.join();
}

void UpdateDownload::Start() {
  // The thread stays joinable after Run has returned, so one object downloads at most once and a
  // second call does nothing.
  if (thread_.joinable()) return;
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

void UpdateDownload::Fail(State s) {
  // Nothing half-fetched stays behind for the upgrader to find.
  std::error_code ec;
  fs::remove_all(StagingFolder(folder_), ec);
  Set(s);
}

void UpdateDownload::Run() {
  std::error_code ec;
  fs::remove_all(StagingFolder(folder_), ec);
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
    if (cancel_) return Fail(State::kCancelled);
    if (!length || *length > kLargestFile) return Fail(State::kLengthFailed);
    {
      std::lock_guard lock(mutex_);
      snapshot_.Length = *length;
    }
    std::optional<std::string> target = UpdateTargetPath(folder_, f);
    if (!key || !target) return Fail(State::kDownloadFailed);
    std::string staged = StagedPathFor(folder_, *target);
    fs::create_directories(fs::path(staged).parent_path(), ec);
    if (ec) return Fail(State::kDownloadFailed);
    auto progress = [this](int64_t bytes) {
      std::lock_guard lock(mutex_);
      snapshot_.Bytes = bytes;
    };
    bool complete = UpdateHttp::Download(f.Url, staged, *length, progress, cancel_);
    // Download returns false for a cancellation as well, so the flag is tested first; otherwise a
    // cancel would be reported as kDownloadFailed.
    if (cancel_) return Fail(State::kCancelled);
    if (!complete) return Fail(State::kDownloadFailed);
    std::optional<std::string> signature = UpdateHttp::Fetch(f.Url + ".sig", 1024);
    std::string data;
    // The signature is checked over the bytes read back from the disk, then stored beside the file
    // because InstallStagedUpdate verifies it again.
    if (!signature || !ReadWhole(staged, data) || !VerifyDetached(data, *signature, *key) ||
        !WriteWhole(staged + ".sig", *signature))
      return Fail(State::kDownloadFailed);
    targets.push_back(*target);
  }
  {
    std::lock_guard lock(mutex_);
    // The list is filled before the state turns kDone, so a reader that sees kDone finds it
    // complete.
    targets_ = std::move(targets);
  }
  Set(State::kDone);
}

}  // namespace maintenance
