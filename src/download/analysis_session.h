#pragma once
// AnalysisSession: the page analysis of the download dialog without its
// widgets. It turns a video page address into qualities, a title and a
// thumbnail through an analysis service driven in a page (the YouTube flow
// and the general flow), or through the fallback analyser (yt-dlp), and
// checks a chosen quality's size before its download starts. It drives the
// page and its waits through a PageDriver and tells an AnalysisView what to
// show. Every step carries the ticket of its analysis: a new analysis or
// Close abandons the running one, and whatever of it still arrives (a wait,
// a script's answer, a worker's result) is dropped. UI thread only.
#include <QImage>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "download/page_analysis.h"
#include "download/service_analysis.h"

namespace download {

// Analyses a page address no configured service takes (yt-dlp); runs on a
// worker thread and ends early, failed, when `stop` is set.
using FallbackAnalyser = std::function<PageAnalysis(const std::string& page, const std::atomic<bool>& stop)>;

// The waits of the two service flows, in milliseconds.
struct AnalysisTiming {
  int YouTubeStart = 3000;  // Timer1
  int GeneralStart = 2000;  // Timer2
  int AfterSubmit = 2505;
  int Poll = 500;
  int AfterPaste = 1005;
  int AfterButton = 1505;
  int FirstLoad = 30000;  // the service page must have loaded by then
};

// The page and the clock the session works with. Each callback comes on
// the session's thread, later, never from inside the call that asked.
class PageDriver {
 public:
  virtual ~PageDriver() = default;
  // Starts loading `url`; the owner reports the page's load news to
  // AnalysisSession::OnLoadStarted and OnLoadFinished.
  virtual void Load(const std::string& url) = 0;
  virtual void StopLoading() = 0;
  // Runs `script` in the page; `then` gets its value, or an invalid
  // QVariant when the page does not answer in time.
  virtual void RunScript(const QString& script, std::function<void(const QVariant&)> then) = 0;
  // Calls `then` after `ms` milliseconds.
  virtual void After(int ms, std::function<void()> then) = 0;
  // Runs `job` on a worker thread, then `then` on the session's thread.
  virtual void Work(std::function<void()> job, std::function<void()> then) = 0;
};

// What the dialog shows of the session.
class AnalysisView {
 public:
  virtual ~AnalysisView() = default;
  // The bar: 0..100 and its caption.
  virtual void ShowProgress(int progress, const std::string& caption) = 0;
  // A one-button message.
  virtual void ShowNotice(const std::string& text) = 0;
  // An analysis began: nothing to choose, nothing to press until it ends.
  virtual void AnalysisStarted() = 0;
  // It ended; `found`: Qualities() holds the choices, the first chosen.
  virtual void AnalysisEnded(bool found) = 0;
  // The page's video title, made a file name.
  virtual void TitleFound(const std::string& title) = 0;
  // The texts the flows read (the fetched page, the walked tags) changed.
  virtual void TextsChanged() {}
};

class AnalysisSession {
 public:
  AnalysisSession(PageDriver& driver, AnalysisView& view);
  ~AnalysisSession();
  AnalysisSession(const AnalysisSession&) = delete;
  AnalysisSession& operator=(const AnalysisSession&) = delete;

  void SetFallbackAnalyser(FallbackAnalyser analyser) { fallback_ = std::move(analyser); }
  void SetTiming(const AnalysisTiming& timing) { timing_ = timing; }
  const AnalysisTiming& Timing() const { return timing_; }

  // Analyses `address` (the dialog's field), abandoning a running analysis.
  void Start(const std::string& address);
  // Checks the size of `quality`'s link off the thread, then hands it to
  // `then` (negative: it did not answer).
  void CheckSize(const Quality& quality, std::function<void(int64_t size)> then);
  // Abandons what runs; an analysis ends stopped (its bar at 0, "Stop").
  // What ran: the analysis, the size check.
  struct Running {
    bool Analysis = false, SizeCheck = false;
  };
  Running Close();

  // The page's load news.
  void OnLoadStarted() { load_started_ = true; }
  void OnLoadFinished(bool ok);

  bool Analysing() const { return analysing_; }
  bool Starting() const { return starting_; }
  const std::vector<Quality>& Qualities() const { return qualities_; }
  SiteKind Kind() const { return kind_; }
  int PageLoadCount() const { return page_loads_; }
  int Progress() const { return progress_; }
  const std::string& Caption() const { return caption_; }
  bool ThumbnailLoaded() const { return thumbnail_loaded_; }
  const QImage& Thumbnail() const { return thumbnail_; }
  // The text the YouTube flow fetched (the information document, then the
  // page), and the tag names the general flow's walk gave.
  const std::string& FetchedText() const { return fetched_; }
  const std::string& Tags() const { return tags_; }

 private:
  using Step = std::function<void()>;
  void Begin();
  void Abandon();
  bool Current(unsigned ticket) const { return ticket == ticket_; }
  void Wait(int ms, Step then);
  void Script(const QString& js, std::function<void(const QVariant&)> then);
  template <class R>
  void Work(std::function<R(const std::atomic<bool>&)> job, std::function<void(R)> then);
  void SetProgress(int progress, const char* caption = nullptr);

  void GeneralFlow();
  void GeneralPoll(int poll);
  void GeneralQualities();
  void YouTubeFlow();
  void YouTubePoll(int poll);
  void YouTubeInfo(const std::string& link);
  void YouTubeAttempt(int attempt, int wait);
  void YouTubeScan(int attempt, int poll);
  void YouTubePage();
  void StartFallback(const std::string& address);
  void Offer(std::vector<Quality> qualities);
  void FetchThumbnail(const std::string& address, Step then);
  void FinishWithTitle(const std::string& title);
  void Finish();
  // Ends the analysis with the error message and `line`, when given, below it.
  void Fail(int progress, const std::string& line = "");

  PageDriver& driver_;
  AnalysisView& view_;
  FallbackAnalyser fallback_;
  AnalysisTiming timing_;
  unsigned ticket_ = 0;
  std::shared_ptr<std::atomic<bool>> stop_;
  bool analysing_ = false;
  bool starting_ = false;
  bool cookie_notice_shown_ = false;  // said once a session
  bool load_started_ = false;
  bool loaded_ok_ = false;
  int page_loads_ = 0;
  int progress_ = 0;
  std::string caption_;
  SiteKind kind_ = SiteKind::None;
  std::string address_;  // the address being analysed
  SiteHosts hosts_;
  std::vector<std::string> links_;  // the general flow's download links, in page order
  std::vector<Quality> qualities_;
  bool thumbnail_loaded_ = false;
  QImage thumbnail_;
  std::string fetched_, tags_;
};

}  // namespace download
