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

#include "download/analysis_session.h"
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

// The analysis dialog: shows an AnalysisSession, which turns a video page
// address into qualities, a title and a thumbnail, and starts the chosen
// quality's download as a new task row. The dialog is the session's page
// driver (the embedded browser, timer steps and worker threads: the window
// never blocks) and its view. Closing it abandons a running analysis.
// UI thread only.
class TForm_download : public ui::CardDialog, private PageDriver, private AnalysisView {
  Q_OBJECT
 public:
  explicit TForm_download(AnalysisHost host, QWidget* parent = nullptr);
  ~TForm_download() override;

  // Shows the dialog modally, centred on `over`; it keeps its address,
  // qualities and thumbnail between openings.
  int RunFor(QWidget* over);
  void SetFallbackAnalyser(FallbackAnalyser analyser) { session_->SetFallbackAnalyser(std::move(analyser)); }
  void SetTiming(const AnalysisTiming& timing) { session_->SetTiming(timing); }
  // What the rows of its downloads report to (a retried row reports there too).
  const DownloadHooks& Hooks() const { return host_.Hooks; }

  void VexButton1Click();  // analyse the address
  void VexButton2Click();  // download the chosen quality
  // The address, "" while the placeholder shows.
  std::string Address() const;
  bool Analysing() const { return session_->Analysing(); }
  // A download is being checked before it starts.
  bool Starting() const { return session_->Starting(); }
  const std::vector<Quality>& Qualities() const { return session_->Qualities(); }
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
  // The session's page driver.
  void Load(const std::string& url) override;
  void StopLoading() override;
  void RunScript(const QString& script, std::function<void(const QVariant&)> then) override;
  void After(int ms, std::function<void()> then) override;
  void Work(std::function<void()> job, std::function<void()> then) override;
  void JoinFinishedWorkers();
  // The session's view.
  void ShowProgress(int progress, const std::string& caption) override;
  void ShowNotice(const std::string& text) override;
  void AnalysisStarted() override;
  void AnalysisEnded(bool found) override;
  void TitleFound(const std::string& title) override;
  void TextsChanged() override;
  void Sync();

  void PaintBar();
  void ShowPlaceholder(bool shown);
  QWebEngineView* Browser();
  // A row of the task list is downloading from `page`.
  bool PageDownloading(const std::string& page) const;

  void StartDownload(int index, int64_t expected, const Quality& quality);
  std::string FreeTarget(const std::string& base, const std::string& ext) const;
  QImage RowThumbnail() const;

  AnalysisHost host_;
  QWebEngineProfile* profile_ = nullptr;
  bool placeholder_ = true;
  std::unique_ptr<AnalysisSession> session_;
  struct Worker {
    std::thread Thread;
    std::shared_ptr<std::atomic<bool>> Done;
  };
  std::vector<Worker> workers_;
};

}  // namespace download
