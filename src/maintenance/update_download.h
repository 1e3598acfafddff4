#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "maintenance/update_check.h"

namespace maintenance {

// Downloads the files of an update into the staging folder on a thread of
// its own, each checked against its entry in the signed release (size and
// SHA-256) and against the publisher's signature (its address + ".sig")
// before it is staged; nothing is written outside the staging folder and
// the signed release beside it. The owner polls
// Snapshot() from the UI thread. Start, Cancel and the destructor belong to
// the owning thread; Snapshot may be called from any thread.
class UpdateDownload {
 public:
  enum class State { kIdle, kRunning, kLengthFailed, kDownloadFailed, kCancelled, kDone };
  struct Snapshot {
    State Now = State::kIdle;
    int FileIndex = 0;  // 1-based, 0 before the first file
    int FileCount = 0;
    int64_t Bytes = 0;
    int64_t Length = 0;  // of the current file; 0 until asked
    std::string Reason;  // why it failed, for the user
  };

  // `update` is a kNewer answer of CheckManifest.
  UpdateDownload(std::string program_folder, UpdateSource source, const UpdateCheckResult& update);
  ~UpdateDownload();
  UpdateDownload(const UpdateDownload&) = delete;
  UpdateDownload& operator=(const UpdateDownload&) = delete;

  void Start();
  // Stops after the current piece; the state turns kCancelled.
  void Cancel() { cancel_ = true; }
  Snapshot Read() const;
  // The full target paths of the downloaded files, in manifest order (kDone only).
  std::vector<std::string> Targets() const;

 private:
  void Run();
  void Set(State s);
  void Fail(State s, std::string reason = "");
  std::string Stage(const UpdateFile& f, const std::string& target, const std::string& key);

  std::string folder_;
  UpdateSource source_;
  std::vector<UpdateFile> files_;
  ReleaseInfo release_;
  std::string release_text_, release_signature_;
  std::atomic<bool> cancel_{false};
  mutable std::mutex mutex_;  // guards snapshot_ and targets_
  Snapshot snapshot_;
  std::vector<std::string> targets_;
  std::thread thread_;
};

}  // namespace maintenance
