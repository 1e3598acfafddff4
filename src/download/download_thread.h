#pragma once
// One online video being fetched into the download folder for its task row,
// and the row's change into an ordinary source once the file is whole.
#include <QObject>
#include <QPointer>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "tasks/source_probe.h"
#include "tasks/tdvditem.h"

class QTimer;

namespace download {

// What the transfer needs of the window that shows its row.
struct DownloadHooks {
  QObject* Ui = nullptr;          // lives on the UI thread; row updates run in its event loop
  std::function<void()> Repaint;  // repaints the task list
  // The profile and list size the finished file is probed with.
  std::function<tasks::ProbeInput()> ProbeInputs;
  // The row has just become a source (the window shows its convert button).
  std::function<void(tasks::TDVDItem&)> BecameSource;
};

// The row texts of a download.
std::string TransferText(int64_t position, int64_t expected);  // "1.50 MB / 2,048.00 MB"
std::string RemainingTimeText(int64_t remaining_us);           // "Remaining time: 00:01:05"
inline constexpr const char* kDownloadFailed = "Download failed!";
inline constexpr const char* kNotConvertible = "此视频文件格式不能被转换!";
inline constexpr const char* kDecodeFailed = "此视频文件解码失败!";
inline constexpr const char* kProbeException = "Video Decode failed！";

// Records `page` as the source of `file_name` in the folder's Download.ini.
bool RecordDownload(const std::string& folder, const std::string& file_name, const std::string& page);
std::string DownloadIniPath(const std::string& folder);

// Removes the partial files of `folder` (".NAME.q<pid>.part.EXT" and what
// yt-dlp keeps beside them) whose owning process no longer runs.
void RemoveStalePartials(const std::string& folder);

class TDownloadThread;
// The file a download row writes in `folder`: its name and extension.
std::string RowDownloadTarget(const tasks::TDVDItem& item, const std::string& folder);

// Starts the failed download of `item` again into `folder`, from its first
// byte, with the link, target and size the row keeps. Null when the row is
// no failed download or its file's name has been taken meanwhile. UI thread.
std::shared_ptr<TDownloadThread> RetryDownload(tasks::TDVDItem& item, const std::string& folder,
                                               const DownloadHooks& hooks);

// Probes the downloaded file on the UI thread and, when it converts, turns
// `item` into a source filled like an added file. False leaves the row a
// download with the failure in its DownloadStatus.
bool BecomeSource(tasks::TDVDItem& item, const std::string& file, const tasks::ProbeInput& input);

// The transfer runs on a thread of its own at the link's speed; the row is
// only ever written on the UI thread, at most ten times a second while the
// bytes come. The file is written under a hidden temporary name beside the
// target, named with this process's id, and takes the target's name only when whole; a failed or stopped
// download leaves nothing behind. The object owns itself until its last row
// update has run.
class TDownloadThread final : public tasks::DownloadControl,
                              public std::enable_shared_from_this<TDownloadThread> {
 public:
  struct Request {
    tasks::TDVDItem* Item = nullptr;  // owned by the task list
    int64_t Expected = 0;             // the probed length; 0 when the server or yt-dlp tells none
    std::string Page;                 // the address the user analysed
    std::string Target;               // full path of the finished file
    std::string Link;                 // the media address fetched
    std::string YtDlpFormat;          // when set, yt-dlp fetches this format of Page instead
  };

  // UI thread. Starts the transfer and its one-second timer at once.
  static std::shared_ptr<TDownloadThread> Start(Request request, DownloadHooks hooks);

  // UI thread: the row is going away. The transfer ends as failed and the
  // item is never touched again.
  void Terminate() override;
  // Any thread: ends the transfer as failed; the row says so.
  void Stop() { stop_ = true; }

  bool Finished() const { return finished_; }
  const std::string& TemporaryPath() const { return temporary_; }

  // Ends every running transfer and waits for their threads (program exit).
  static void StopAll();

  ~TDownloadThread() override;

 private:
  TDownloadThread(Request request, DownloadHooks hooks);
  bool Transfer();
  void Run(std::shared_ptr<TDownloadThread> self);
  void RemovePartialFiles();
  void Post(std::function<void()> f);
  void OnProgress(int64_t position);
  void ApplyProgress();
  void Tick();
  void Finish(bool ok);
  void Repaint();

  Request request_;
  DownloadHooks hooks_;
  std::string temporary_;
  std::string failure_;  // why the transfer failed, for the row
  std::atomic<bool> stop_{false};
  std::atomic<bool> finished_{false};
  std::atomic<int64_t> expected_{0};  // the size the row shows; yt-dlp may tell it late
  std::atomic<int64_t> position_{0};
  std::atomic<bool> update_pending_{false};
  std::chrono::steady_clock::time_point last_update_{};
  bool detached_ = false;  // UI thread only
  int64_t elapsed_ = 0;    // microseconds, UI thread only
  int64_t remaining_ = 0;
  QPointer<QTimer> timer_;
};

}  // namespace download
