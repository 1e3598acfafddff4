/*
 * Runs each download on a detached thread of its own, writes it to a hidden partial file and turns
 * the finished file into a probed row. Start sets up the timer, enters the transfer in the
 * registry and starts the thread; the worker touches no row but posts its progress and its end to
 * the UI thread. There Finish renames or removes the partial file, records the page and updates
 * the row. The registry lets StopAll wait for the workers, and RetryDownload starts a failed row
 * again.
 */
#include "download/download_thread.h"

#include <signal.h>
#include <unistd.h>

#include <QTimer>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "download/downloaded_files.h"
#include "download/http.h"
#include "download/ytdlp.h"
#include "engine/ff_decoder.h"
#include "settings/ini_file.h"
#include "settings/program_folder.h"
#include "tasks/text_helpers.h"

namespace download {
namespace fs = std::filesystem;
namespace {

constexpr auto kRowUpdateGap = std::chrono::milliseconds(100);

// Every transfer still running, for StopAll.
struct Registry {
  std::mutex mutex;
  std::condition_variable idle;
  std::vector<std::weak_ptr<TDownloadThread>> threads;
  int running = 0;
};
Registry& Threads() {
  static Registry r;
  return r;
}

std::string Grouped(int64_t whole) {
  std::string digits = std::to_string(whole);
  // Works from the right, so an inserted comma does not shift the places still to come: 1234567
  // becomes 1234,567 and then 1,234,567.
  for (int i = int(digits.size()) - 3; i > 0; i -= 3) digits.insert(size_t(i), ",");
  return digits;
}

std::string MegabyteText(int64_t bytes) {
  // Rounded once, to whole hundredths, so a carry reaches the megabytes: 1572864 bytes give 150
  // and "1.50", while 1.999 MB gives 200 and "2.00".
  const int64_t hundredths = std::llround(double(bytes) / 1024.0 / 1024.0 * 100.0);
  char cents[4];
  std::snprintf(cents, sizeof cents, "%02d", int(hundredths % 100));
  return Grouped(hundredths / 100) + "." + cents;
}

// ".NAME.q<pid>.part" without the extension that may follow.
std::string PartialPrefix(const fs::path& target, pid_t owner) {
  return "." + target.stem().string() + ".q" + std::to_string(owner) + ".part";
}

// The owner's process id in a partial file's name, 0 when it is not one.
pid_t PartialOwner(const std::string& name) {
  if (name.size() < 2 || name[0] != '.') return 0;
  // Searched from the right, as the video's own name may hold ".part" or ".q" too. In
  // ".Clip.q812.part.mp4" the text between the two marks is "812".
  for (size_t at = name.rfind(".part"); at != std::string::npos && at > 0; at = name.rfind(".part", at - 1)) {
    const size_t q = name.rfind(".q", at - 1);
    if (q == std::string::npos || q == 0 || q + 2 >= at) continue;
    const std::string digits = name.substr(q + 2, at - q - 2);
    if (digits.size() < 10 && digits.find_first_not_of("0123456789") == std::string::npos)
      return pid_t(std::stol(digits));
  }
  return 0;
}

// Signal 0 sends nothing and only asks whether the process exists; EPERM means it does but belongs
// to another user.
bool Runs(pid_t pid) { return pid == getpid() || ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

void RemoveStalePartials(const std::string& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const pid_t owner = PartialOwner(it->path().filename().string());
    std::error_code e2;
    // This process counts as running, so its own partial files stay. So does a file whose owner's
    // id has since gone to another process.
    if (owner > 0 && !Runs(owner) && it->is_regular_file(e2)) fs::remove(it->path(), e2);
  }
}

std::string TransferText(int64_t position, int64_t expected) {
  return MegabyteText(position) + " MB / " + MegabyteText(expected) + " MB";
}

std::string RemainingTimeText(int64_t remaining_us) {
  // Parts of a second are dropped: 3725000000 gives 3725 seconds and "01:02:05".
  const int64_t s = remaining_us / 1000000;
  char text[64];
  std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d", int(s / 3600), int(s / 60 % 60), int(s % 60));
  return std::string("Remaining time: ") + text;
}

std::string DownloadIniPath(const std::string& folder) {
  return settings::WithSlash(folder) + "Download.ini";
}

bool RecordDownload(const std::string& folder, const std::string& file_name, const std::string& page) {
  return settings::IniFile(DownloadIniPath(folder)).WriteText("Download", file_name, page);
}

bool BecomeSource(tasks::TDVDItem& item, const std::string& file, const tasks::ProbeInput& input) {
  auto fail = [&](const char* why) {
    item.DownloadStatus = why;
    item.RemainingText.clear();
    return false;
  };
  try {
    engine::TFFDecoder decoder;
    bool not_convertible = true;
    if (!Recognise(decoder, file, &not_convertible))
      return fail(not_convertible ? kNotConvertible : kDecodeFailed);
    decoder.CloseMedia();
    tasks::ProbeOutcome probed = tasks::Probe(decoder, file, input);
    if (!probed.Item) return fail(kNotConvertible);
    // The probed item replaces the whole row, so the three fields that must survive are taken out
    // first. That happens only after the probe has succeeded; a failure leaves them in the row.
    std::string link = std::move(item.DownloadLink);
    std::string page = std::move(item.SourcePage);
    std::weak_ptr<tasks::DownloadControl> thread = item.DownloadThread;
    item = std::move(*probed.Item);
    item.DownloadLink = std::move(link);
    item.SourcePage = std::move(page);
    item.DownloadThread = std::move(thread);
    item.Downloading = false;
    item.Checked = true;
    item.DownloadPercent = 100;
    return true;
  } catch (...) {
    return fail(kProbeException);
  }
}

TDownloadThread::TDownloadThread(Request request, DownloadHooks hooks)
    : request_(std::move(request)), hooks_(std::move(hooks)), expected_(request_.Expected) {
  // Hidden, and with the target's extension, which yt-dlp's repairs go by.
  const fs::path target(request_.Target);
  // In the target's own folder, so that the final rename stays within one file system. For
  // Clip.mp4 and process 812 the name is .Clip.q812.part.mp4.
  temporary_ =
      (target.parent_path() / (PartialPrefix(target, getpid()) + target.extension().string())).string();
}

TDownloadThread::~TDownloadThread() = default;

std::shared_ptr<TDownloadThread> TDownloadThread::Start(Request request, DownloadHooks hooks) {
  std::shared_ptr<TDownloadThread> self(new TDownloadThread(std::move(request), std::move(hooks)));
  std::weak_ptr<TDownloadThread> weak = self;
  // A child of the UI object, so Start has to be called on that object's thread. The handler's
  // weak reference keeps the timer from holding the transfer alive.
  self->timer_ = new QTimer(self->hooks_.Ui);
  self->timer_->setInterval(1000);
  QObject::connect(self->timer_, &QTimer::timeout, [weak] {
    if (auto s = weak.lock()) s->Tick();
  });
  self->timer_->start();
  {
    Registry& r = Threads();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.threads, [](const auto& w) { return w.expired(); });
    r.threads.push_back(self);
    // Counted before the thread exists; otherwise StopAll could see 0 with a transfer about to
    // begin.
    ++r.running;
  }
  // The thread brings its own reference, which Run passes on to the final update, so the transfer
  // lives on even if the caller drops the returned pointer.
  std::thread([self]() mutable { self->Run(std::move(self)); }).detach();
  return std::static_pointer_cast<TDownloadThread>(self->shared_from_this());
}

bool TDownloadThread::Transfer() {
  if (!request_.YtDlpFormat.empty()) {
    YtDlpFetch fetch;
    fetch.Page = request_.Page;
    fetch.Format = request_.YtDlpFormat;
    fetch.Path = temporary_;
    fetch.Progress = [this](int64_t position, int64_t total) {
      if (total > 0) expected_ = total;
      OnProgress(position);
    };
    fetch.Stop = &stop_;
    if (FetchWithYtDlp(fetch)) return true;
    failure_ = stop_ ? "The download was stopped." : "yt-dlp could not fetch the video.";
    return false;
  }
  TransferRequest transfer;
  transfer.Link = request_.Link;
  transfer.Path = temporary_;
  transfer.Expected = request_.Expected;
  transfer.Progress = [this](int64_t position) { OnProgress(position); };
  transfer.Stop = &stop_;
  transfer.Failure = &failure_;
  return TransferToFile(transfer);
}

void TDownloadThread::Run(std::shared_ptr<TDownloadThread> self) {
  const bool ok = Transfer();
  // The last reference goes with the final update, on the UI thread.
  Post([self = std::move(self), ok] { self->Finish(ok); });
  // From here on no member may be used: the UI thread may already have run Finish and released the
  // object. The count falls when the worker is done, whether or not Finish has run.
  Registry& r = Threads();
  std::lock_guard lock(r.mutex);
  --r.running;
  r.idle.notify_all();
}

void TDownloadThread::Post(std::function<void()> f) {
  QMetaObject::invokeMethod(hooks_.Ui, std::move(f), Qt::QueuedConnection);
}

void TDownloadThread::OnProgress(int64_t position) {
  position_ = position;
  const auto now = std::chrono::steady_clock::now();
  // The position is stored first, so a skipped update loses nothing; the next one reads the latest
  // value. The gap is tested before the exchange, or a call held back by the gap would set the
  // flag with no update posted to clear it.
  if (now - last_update_ < kRowUpdateGap || update_pending_.exchange(true)) return;
  last_update_ = now;
  Post([self = shared_from_this()] { self->ApplyProgress(); });
}

void TDownloadThread::ApplyProgress() {
  // Cleared before the position is read, so progress that comes meanwhile can post a new update.
  update_pending_ = false;
  if (detached_ || !request_.Item) return;
  const int64_t position = position_;
  const int64_t expected = expected_;
  if (expected <= 0) {  // yt-dlp has not told the size yet
    request_.Item->DownloadStatus = MegabyteText(position) + " MB";
    Repaint();
    return;
  }
  const double percent = double(position) / double(expected) * 100.0;
  request_.Item->DownloadPercent = int(std::clamp<int64_t>(tasks::RoundHalfEven(percent), 0, 100));
  request_.Item->DownloadStatus = TransferText(position, expected);
  Repaint();
}

void TDownloadThread::Tick() {
  elapsed_ += 1000000;
  if (detached_ || !request_.Item) return;
  const int percent = request_.Item->DownloadPercent;
  if (percent == 0) return;
  // 30 seconds at 25 percent give 30 / 25 * 75 = 90 seconds left, held in microseconds.
  remaining_ = tasks::RoundHalfEven(double(elapsed_) / percent * (100 - percent));
  request_.Item->RemainingText = RemainingTimeText(remaining_);
  Repaint();
}

void TDownloadThread::Finish(bool ok) {
  if (timer_) {
    timer_->stop();
    timer_->deleteLater();
  }
  std::error_code ec;
  if (ok) {
    fs::rename(temporary_, request_.Target, ec);
    ok = !ec;
    if (ec) failure_ = "The file could not be put in place.";
  }
  if (!ok) RemovePartialFiles();
  finished_ = true;
  tasks::TDVDItem* item = detached_ ? nullptr : request_.Item;
  // Recorded even without a row, since the file is in place all the same.
  if (ok) {
    const fs::path target(request_.Target);
    RecordDownload(target.parent_path().string(), target.filename().string(), request_.Page);
  }
  if (!item) return;
  if (!ok) {
    item->DownloadStatus = kDownloadFailed;
    item->DownloadFailed = true;
    item->DownloadError = failure_;
    item->RemainingText.clear();
  } else {
    // Brings the row to the last position, which the update gap may have held back, before the
    // probe replaces it or reports why not.
    ApplyProgress();
    if (BecomeSource(*item, request_.Target,
                     hooks_.ProbeInputs ? hooks_.ProbeInputs() : tasks::ProbeInput{}) &&
        hooks_.BecameSource)
      hooks_.BecameSource(*item);
  }
  Repaint();
}

// The partial file and whatever yt-dlp kept beside it (fragments, its
// state file, a repair's temporary file) all start with the hidden name.
void TDownloadThread::RemovePartialFiles() {
  std::error_code ec;
  fs::remove(temporary_, ec);
  const fs::path target(request_.Target);
  const std::string prefix = PartialPrefix(target, getpid());
  for (const auto& entry : fs::directory_iterator(target.parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0) fs::remove(entry.path(), ec);
  }
}

std::string RowDownloadTarget(const tasks::TDVDItem& item, const std::string& folder) {
  return settings::WithSlash(folder) + item.OutputName + "." + item.SourceExt;
}

std::shared_ptr<TDownloadThread> RetryDownload(tasks::TDVDItem& item, const std::string& folder,
                                               const DownloadHooks& hooks) {
  // An expired pointer means that the earlier transfer is gone, with every update it could still
  // post to this row.
  if (!item.Downloading || !item.DownloadFailed || !item.DownloadThread.expired()) return nullptr;
  TDownloadThread::Request r;
  r.Item = &item;
  r.Page = item.SourcePage;
  static const std::string kYtDlp = "yt-dlp:";
  if (item.DownloadLink.rfind(kYtDlp, 0) == 0) {
    // From "yt-dlp:22:x" the format is "22"; without a second colon `end` is npos and all that
    // follows the prefix is taken.
    const size_t end = item.DownloadLink.find(':', kYtDlp.size());
    r.YtDlpFormat = item.DownloadLink.substr(kYtDlp.size(), end - kYtDlp.size());
  } else {
    r.Link = item.DownloadLink;
  }
  if (r.Link.empty() && r.YtDlpFormat.empty()) return nullptr;
  char* end = nullptr;
  const long long expected = std::strtoll(item.SourceSizeText.c_str(), &end, 10);
  r.Expected = end != item.SourceSizeText.c_str() && expected > 0 ? expected : 0;
  r.Target = RowDownloadTarget(item, folder);
  std::error_code ec;
  if (fs::exists(r.Target, ec)) return nullptr;  // never over a file that appeared meanwhile
  // Changed only after every check above, so a refused retry leaves the row and its error as they
  // were.
  item.DownloadFailed = false;
  item.DownloadError.clear();
  item.DownloadStatus.clear();
  item.RemainingText.clear();
  item.DownloadPercent = 0;
  std::shared_ptr<TDownloadThread> thread = TDownloadThread::Start(std::move(r), hooks);
  item.DownloadThread = thread;
  return thread;
}

void TDownloadThread::Terminate() {
  // Set before the stop, so that the Finish it brings on no longer touches the row.
  detached_ = true;
  stop_ = true;
}

void TDownloadThread::Repaint() {
  if (hooks_.Repaint) hooks_.Repaint();
}

void TDownloadThread::StopAll() {
  Registry& r = Threads();
  // The wait below releases this mutex, which Run needs to lower the count. It gives up after ten
  // seconds.
  std::unique_lock lock(r.mutex);
  for (auto& w : r.threads)
    if (auto t = w.lock()) t->Stop();
  // A stop is seen within a second even by a transfer waiting on a silent server.
  r.idle.wait_for(lock, std::chrono::seconds(10), [&] { return r.running == 0; });
}

}  // namespace download
