#pragma once
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "download/download_thread.h"
#include "download/page_analysis.h"
#include "download/service_analysis.h"
#include "tasks/task_list.h"
#include "ui/card_dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimer;
class QWebEngineProfile;
class QWebEngineView;

namespace download {

// What the analysis dialog needs of the main window to add a download.
struct AnalysisHost {
  tasks::TaskList* Tasks = nullptr;
  DownloadHooks Hooks;                 // handed to every transfer it starts
  std::function<void()> HideLogo;      // the empty-list picture goes
  std::function<int()> MaxTasksIndex;  // the options' download limit (i allows i + 1)
};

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

// The analysis dialog: turns a video page address into qualities, a title and
// a thumbnail, through an analysis service driven in an embedded browser or
// through the fallback analyser, and starts the chosen quality's download as
// a new task row. Every wait is a timer step: the window never blocks, and a
// new analysis or closing the dialog abandons the running one (its pending
// steps, scripts and worker results are dropped). UI thread only.
class TForm_download : public ui::CardDialog {
  Q_OBJECT
 public:
  explicit TForm_download(AnalysisHost host, QWidget* parent = nullptr);
  ~TForm_download() override;

  // Shows the dialog modally, centred on `over`; it keeps its address,
  // qualities and thumbnail between openings.
  int RunFor(QWidget* over);
  void SetFallbackAnalyser(FallbackAnalyser analyser) { fallback_ = std::move(analyser); }
  void SetTiming(const AnalysisTiming& timing) { timing_ = timing; }
  // What the rows of its downloads report to (a retried row reports there too).
  const DownloadHooks& Hooks() const { return host_.Hooks; }

  void VexButton1Click();  // analyse the address
  void VexButton2Click();  // download the chosen quality
  // The address, "" while the placeholder shows.
  std::string Address() const;
  bool Analysing() const { return analysing_; }
  // A download is being checked before it starts.
  bool Starting() const { return starting_; }
  const std::vector<Quality>& Qualities() const { return qualities_; }
  const QImage& Thumbnail() const { return ImageEn1; }

  QLineEdit* Edit1 = nullptr;
  QLabel* VexLabel1 = nullptr;
  ui::TVexButton* VexButton1 = nullptr;
  QLabel* VexLabel2 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QComboBox* ComboBox2 = nullptr;
  ui::TVexButton* VexButton2 = nullptr;
  QWidget* PaintBox1 = nullptr;
  QPixmap Image1, Image2;                 // the bar's background and fill strip
  QImage ImageEn1;                        // the fetched thumbnail
  QImage Image_video;                     // the thumbnail of a page without one
  QWebEngineView* WebBrowser1 = nullptr;  // made with the first analysis
  QPlainTextEdit* Memo3 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QTimer* Timer1 = nullptr;
  QTimer* Timer2 = nullptr;
  ui::TVexButton* yyysys_max = nullptr;

  int AnalysisProgress = 0;
  std::string AnalysisCaption;
  SiteKind Kind = SiteKind::None;
  int PageLoadCount = 0;
  bool ThumbnailLoaded = false;
  std::string VideoTitle;
  struct Started {
    std::weak_ptr<TDownloadThread> Thread;
    std::string Target;
  };
  std::vector<Started> DownloadThreads;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void done(int r) override;

 private:
  // One analysis or download check: what its later steps carry to know
  // whether they still belong to it.
  using Step = std::function<void()>;
  unsigned Begin();
  void Abandon();
  bool Current(unsigned ticket) const { return ticket == ticket_; }
  void Wait(int ms, Step then);
  void Script(const QString& js, std::function<void(const QVariant&)> then);
  template <class R>
  void Work(std::function<R(const std::atomic<bool>&)> job, std::function<void(R)> then);
  void JoinFinishedWorkers();

  void SetProgress(int progress, const char* caption = nullptr);
  void PaintBar();
  void ShowPlaceholder(bool shown);
  void ResetForAnalysis();
  QWebEngineView* Browser();
  void OnLoadFinished(bool ok);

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
  void FetchThumbnail(const std::string& address, Step then);
  void ShowQualities();
  void Finish();
  // Ends the analysis with the error message and `line`, when given, below it.
  void Fail(int progress, const std::string& line = "");
  // A row of the task list is downloading from `page`.
  bool PageDownloading(const std::string& page) const;

  void StartDownload(int index, int64_t expected, const Quality& quality);
  std::string FreeTarget(const std::string& base, const std::string& ext) const;
  QImage RowThumbnail() const;

  AnalysisHost host_;
  FallbackAnalyser fallback_;
  AnalysisTiming timing_;
  QWebEngineProfile* profile_ = nullptr;
  QTimer* step_ = nullptr;      // the pending wait of the running analysis
  QTimer* watchdog_ = nullptr;  // the service page's first load
  Step next_;
  unsigned ticket_ = 0;
  bool analysing_ = false;
  bool starting_ = false;
  bool cookie_notice_shown_ = false;  // said once a run
  bool load_started_ = false;
  bool loaded_ok_ = false;
  bool placeholder_ = true;
  std::string address_;  // the address being analysed
  SiteHosts hosts_;
  std::vector<Quality> qualities_;
  std::shared_ptr<std::atomic<bool>> stop_;
  struct Worker {
    std::thread Thread;
    std::shared_ptr<std::atomic<bool>> Done;
  };
  std::vector<Worker> workers_;
};

}  // namespace download
