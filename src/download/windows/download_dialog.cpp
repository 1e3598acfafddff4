/*
 * Runs the window in which a page address is analysed and one of its qualities becomes a download
 * row. The Analyze button hands the address to the session, which calls back through the page
 * driver methods (load, script, timer, worker) and reports through the view methods, and these
 * fill the quality list. The Download button checks the task limit, has the size checked when
 * there is a direct link, and StartDownload then adds the row and starts its transfer. Row numbers
 * in ComboBox1 must match the session's quality list. Worker threads run just the jobs given to
 * Work; widgets are touched on the UI thread.
 */
#include "download/windows/download_dialog.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTimer>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "download/downloaded_files.h"
#include "download/http.h"
#include "download/link_check.h"
#include "download/windows/service_page.h"
#include "settings/settings_store.h"
#include "settings/user_folders.h"
#include "ui/message_dialog.h"
#include "ui/skin.h"
#include "ui/vex_button.h"
#include "ui/window_drag.h"

namespace download {
namespace fs = std::filesystem;
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Has no alpha byte; QColor's constructor from a QRgb ignores alpha, so the colour still comes out
// opaque.
constexpr QRgb kPlaceholderGrey = 0x9AA1AD;
constexpr int kScriptPatience = 5000;  // a script of a page torn down mid-way never answers

// The half-pixel offsets put the one-pixel outline on pixel centres, which keeps it sharp under
// antialiasing. White fills the corners outside the rounding, since the bar's widget promises to
// paint all its pixels.
QPixmap BarBackground() {
  QPixmap pm(346, 21);
  pm.fill(Qt::white);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(0xC9, 0xD0, 0xDC));
  p.setBrush(QColor(0xEE, 0xF1, 0xF5));
  p.drawRoundedRect(QRectF(0.5, 0.5, 345, 20), 4, 4);
  return pm;
}

// A narrow strip is enough: the gradient runs from top to bottom, and PaintBar stretches the strip
// sideways to the progress.
QPixmap BarFill() {
  QPixmap pm(2, 18);
  QPainter p(&pm);
  QLinearGradient g(0, 0, 0, 18);
  g.setColorAt(0, QColor(0xA9, 0xCD, 0xFA));
  g.setColorAt(1, QColor(0x6F, 0xA9, 0xF2));
  p.fillRect(pm.rect(), g);
  return pm;
}

// Has the 130 x 100 size that RowThumbnail gives a fetched picture, so rows look alike with or
// without one.
QImage DefaultThumbnail() {
  QImage img(130, 100, QImage::Format_RGB32);
  img.fill(QColor(0x3A, 0x3F, 0x47));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x8A, 0x93, 0xA0), 2));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(35, 28, 60, 44), 4, 4);
  QPainterPath play;
  play.moveTo(58, 40);
  play.lineTo(74, 50);
  play.lineTo(58, 60);
  play.closeSubpath();
  p.fillPath(play, QColor(0x8A, 0x93, 0xA0));
  return img;
}

QLabel* Label(QWidget* parent, const char* name, const QString& text, QRect at) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  l->setGeometry(at);
  QFont f = l->font();
  f.setPixelSize(14);
  f.setBold(true);
  l->setFont(f);
  return l;
}

ui::TVexButton* Button(QWidget* parent, const char* name, const char* skin, const QString& text, QRect at) {
  auto* b = new ui::TVexButton(skin, parent);
  b->setObjectName(name);
  b->SetFallbackText(text);
  b->SetAccent(true);
  b->setGeometry(at);
  return b;
}

}  // namespace

// Builds the widgets first and the session last, as the session reports into them. The lambdas
// connected here read members when a signal arrives, so they may name widgets that are created
// further down.
TForm_download::TForm_download(AnalysisHost host, QWidget* parent)
    : ui::CardDialog("Download Video", QSize(600, 425), parent), host_(std::move(host)) {
  setObjectName("TForm_download");
  setMask(ui::RoundedRegion(600, 425, 9));
  yyysys_max = close_button_;
  yyysys_max->setObjectName("yyysys_max");
  Image1 = BarBackground();
  Image2 = BarFill();
  Image_video = DefaultThumbnail();

  VexLabel1 = Label(this, "VexLabel1", "Add URL:", {30, 56, 200, 20});
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName("Edit1");
  Edit1->setFrame(false);
  Edit1->setGeometry(38, 84, 404, 26);
  Edit1->installEventFilter(this);
  // Catches text set by a route that sends the field no key or mouse press. ShowPlaceholder blocks
  // the field's signals while it changes the text, so this does not call itself.
  connect(Edit1, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (placeholder_ && text != kPlaceholder) ShowPlaceholder(false);
  });
  // Enter obeys the button's enabled state, so it cannot start a second analysis while one runs.
  connect(Edit1, &QLineEdit::returnPressed, this, [this] {
    if (VexButton1->isEnabled()) VexButton1Click();
  });
  VexButton1 = Button(this, "VexButton1", "download_analyse", "Analyze", {465, 81, 105, 32});
  connect(VexButton1, &QAbstractButton::clicked, this, &TForm_download::VexButton1Click);

  PaintBox1 = new QWidget(this);
  PaintBox1->setObjectName("PaintBox1");
  PaintBox1->setGeometry(127, 140, 345, 21);
  PaintBox1->setAttribute(Qt::WA_OpaquePaintEvent);
  PaintBox1->installEventFilter(this);

  VexLabel2 = Label(this, "VexLabel2", "Video Quality:", {30, 190, 200, 20});
  VexLabel2->hide();
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->setGeometry(30, 215, 420, 30);
  ComboBox1->hide();
  // Stays hidden and holds the links in the same order as the texts in ComboBox1.
  ComboBox2 = new QComboBox(this);
  ComboBox2->setObjectName("ComboBox2");
  ComboBox2->hide();
  VexButton2 = Button(this, "VexButton2", "download_start", "Download", {465, 214, 105, 32});
  VexButton2->setEnabled(false);
  connect(VexButton2, &QAbstractButton::clicked, this, &TForm_download::VexButton2Click);

  Memo3 = new QPlainTextEdit(this);
  Memo3->setObjectName("Memo3");
  Memo3->hide();
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->hide();
  // Lies outside the visible area and takes the focus, so that the address field can show its
  // placeholder without a cursor in it.
  Edit2 = new QLineEdit(this);
  Edit2->setObjectName("Edit2");
  Edit2->setGeometry(-100, -100, 20, 20);

  // The casts have to be made here: both bases are private, so make_unique could not convert the
  // dialog to them itself.
  session_ =
      std::make_unique<AnalysisSession>(static_cast<PageDriver&>(*this), static_cast<AnalysisView&>(*this));

  ShowPlaceholder(true);
  Edit2->setFocus();
}

// The order matters. The session is closed first, then the workers are joined, because destroying
// a joinable std::thread ends the program and a running job still uses this object. Joining waits
// until a job has run out, so a slow job delays the destructor.
TForm_download::~TForm_download() {
  session_->Close();
  for (Worker& w : workers_) w.Thread.join();
  session_.reset();
  // The pages go before the profile they were made with.
  delete WebBrowser1;
  WebBrowser1 = nullptr;
}

// Moves the focus off the address field before showing, so a placeholder left from the last time
// survives the opening.
int TForm_download::RunFor(QWidget* over) {
  if (placeholder_) Edit2->setFocus();
  return RunCentred(over);
}

std::string TForm_download::Address() const {
  if (placeholder_ && Edit1->text() == kPlaceholder) return {};
  return Edit1->text().trimmed().toStdString();
}

// ---- the session's page driver ----

void TForm_download::Load(const std::string& url) { Browser()->load(QUrl(Q(url))); }

// Uses the member instead of Browser(), so that stopping does not create a browser just to stop
// it.
void TForm_download::StopLoading() {
  if (WebBrowser1) WebBrowser1->stop();
}

// Calls `then` at most once, with the script's value or, after kScriptPatience, with an invalid
// QVariant. The timer and the page hold copies of the same callback and share the `answered` flag,
// so whichever comes second is ignored. The QPointer covers an answer that arrives after the
// dialog is gone.
void TForm_download::RunScript(const QString& js, std::function<void(const QVariant&)> then) {
  auto answered = std::make_shared<bool>(false);
  auto answer = [self = QPointer<TForm_download>(this), answered, then = std::move(then)](const QVariant& v) {
    if (*answered || !self) return;
    *answered = true;
    then(v);
  };
  QTimer::singleShot(kScriptPatience, this, [answer] { answer(QVariant()); });
  Browser()->page()->runJavaScript(js, answer);
}

// The dialog is the timer's context object, so a step still waiting when it is destroyed is
// dropped.
void TForm_download::After(int ms, std::function<void()> then) {
  QTimer::singleShot(ms, this, std::move(then));
}

// Runs `job` on a new thread and `then` afterwards on the UI thread. Whatever `job` writes for
// `then` is complete by that time, as the call is posted after the job returns.
void TForm_download::Work(std::function<void()> job, std::function<void()> then) {
  JoinFinishedWorkers();
  auto done = std::make_shared<std::atomic<bool>>(false);
  // The destructor joins every worker first, so `this` outlives the post.
  std::thread t([this, job = std::move(job), then = std::move(then), done] {
    job();
    // A queued call waits for the dialog's event loop. Calling `then` directly would run it on the
    // worker thread, where widgets must not be touched.
    QMetaObject::invokeMethod(this, then, Qt::QueuedConnection);
    *done = true;
  });
  workers_.push_back({std::move(t), std::move(done)});
}

// Done is the last thing a worker sets, so joining one that has set it hardly waits. Workers still
// busy stay in the list for a later call or the destructor.
void TForm_download::JoinFinishedWorkers() {
  std::erase_if(workers_, [](Worker& w) {
    if (!*w.Done) return false;
    w.Thread.join();
    return true;
  });
}

// ---- the window ----

// ---- the session's view ----

void TForm_download::Sync() {
  Kind = session_->Kind();
  PageLoadCount = session_->PageLoadCount();
  ThumbnailLoaded = session_->ThumbnailLoaded();
  // Without a new thumbnail the old picture stays in ImageEn1, so readers must check
  // ThumbnailLoaded first, as RowThumbnail does.
  if (ThumbnailLoaded) ImageEn1 = session_->Thumbnail();
}

// update() merely schedules a repaint; the bar is drawn when the paint event reaches eventFilter.
void TForm_download::ShowProgress(int progress, const std::string& caption) {
  AnalysisProgress = progress;
  AnalysisCaption = caption;
  Sync();
  PaintBox1->update();
}

void TForm_download::ShowNotice(const std::string& text) {
  ui::ShowMessage(ui::TForm_Tips::kNotice, Q(text));
}

// Locks the address and both buttons for the length of the analysis. AnalysisEnded is the
// counterpart that unlocks them, with or without a result.
void TForm_download::AnalysisStarted() {
  ComboBox1->clear();
  ComboBox2->clear();
  VexButton2->setEnabled(false);
  VexButton1->setEnabled(false);
  Edit1->setEnabled(false);
  ComboBox1->hide();
  VexLabel2->hide();
  Sync();
}

void TForm_download::AnalysisEnded(bool found) {
  Sync();
  ComboBox1->clear();
  ComboBox2->clear();
  if (found) {
    // Entries are added in the session's order and none is skipped, because VexButton2Click uses
    // the chosen row number as an index into the same list.
    for (const Quality& q : session_->Qualities()) {
      ComboBox1->addItem(Q(q.Text));
      ComboBox2->addItem(Q(q.Link));
    }
    ComboBox1->setCurrentIndex(0);
    ComboBox1->show();
    VexLabel2->show();
  }
  VexButton2->setEnabled(found);
  VexButton1->setEnabled(true);
  Edit1->setEnabled(true);
}

void TForm_download::TitleFound(const std::string& title) { VideoTitle = title; }

void TForm_download::TextsChanged() {
  Memo3->setPlainText(Q(session_->FetchedText()));
  Memo1->setPlainText(Q(session_->Tags()));
}

// Composes the bar off screen and copies it over in one go. Progress is taken as 0 to 100 over 345
// pixels: 50 gives 172.5, which rounds to 172 and makes a fill 171 pixels wide.
void TForm_download::PaintBar() {
  // Drawing on a copy keeps the stored background free of earlier fills and captions.
  QPixmap bar = Image1.copy();
  QPainter p(&bar);
  // Halves round to the even neighbour.
  const int right = int(std::nearbyint(AnalysisProgress * 3.45));
  // The fill starts at x = 1 inside the outline, so an end of 1 or less would leave it no width.
  if (right > 1) p.drawPixmap(QRect(1, 1, right - 1, 18), Image2);
  QFont f("Arial");
  f.setPixelSize(14);
  p.setFont(f);
  p.setPen(QColor(ui::kText));
  p.drawText(QRect(2, 2, 341, 18), Qt::AlignCenter, Q(AnalysisCaption));
  // Painting on the pixmap has to end before the pixmap is itself drawn onto the widget.
  p.end();
  QPainter(PaintBox1).drawPixmap(0, 0, bar);
}

// The field has no frame of its own, so one is drawn around it: its 404 x 26 area grows by 8 and 2
// pixels a side to 420 x 30. The colours follow focus and enabled state, for which eventFilter
// requests the repaint.
void TForm_download::paintEvent(QPaintEvent* e) {
  ui::CardDialog::paintEvent(e);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(Edit1->hasFocus() ? ui::kAccent : 0xC9D0DC));
  p.setBrush(Edit1->isEnabled() ? QColor(Qt::white) : QColor(0xEE, 0xF0, 0xF4));
  p.drawRoundedRect(QRectF(Edit1->geometry().adjusted(-8, -2, 8, 2)).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

// Switches the flag, the text colour and the text together. Ending the placeholder clears the
// field just when it still holds the placeholder text, so an address that was pasted over it is
// kept.
void TForm_download::ShowPlaceholder(bool shown) {
  placeholder_ = shown;
  QPalette pal = Edit1->palette();
  pal.setColor(QPalette::Text, shown ? QColor(kPlaceholderGrey) : QColor(Qt::black));
  Edit1->setPalette(pal);
  // Without this, setting or clearing the text would fire textChanged and run its handler in the
  // middle of the switch.
  const QSignalBlocker quiet(Edit1);
  if (shown)
    Edit1->setText(kPlaceholder);
  else if (Edit1->text() == kPlaceholder)
    Edit1->clear();
}

// Sees events before the watched widget does. The placeholder is therefore gone by the time the
// field handles a key press, and the first character lands in an empty field.
bool TForm_download::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PaintBox1 && event->type() == QEvent::Paint) {
    PaintBar();
    // Reports the paint event as handled, so the widget's own painting does not follow.
    return true;
  }
  if (watched == Edit1) {
    const QEvent::Type t = event->type();
    // A press in the field, reaching it by keyboard or typing into it ends the placeholder.
    const bool by_keyboard = t == QEvent::FocusIn &&
                             static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason &&
                             static_cast<QFocusEvent*>(event)->reason() != Qt::OtherFocusReason &&
                             static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason;
    if (placeholder_ && (t == QEvent::MouseButtonPress || t == QEvent::KeyPress || by_keyboard))
      ShowPlaceholder(false);
    // Leaving the field empty brings the placeholder back; text that was typed stays.
    if (t == QEvent::FocusOut && Edit1->text().isEmpty()) ShowPlaceholder(true);
    // The field's frame is the dialog's drawing.
    if (t == QEvent::FocusIn || t == QEvent::FocusOut || t == QEvent::EnabledChange) update();
  }
  return ui::CardDialog::eventFilter(watched, event);
}

// Accepting and rejecting the dialog both pass through here. VexButton2Click disables the Download
// button during a size check and its callback enables it again; when closing cuts the check short,
// that has to be done here.
void TForm_download::done(int r) {
  // Closing abandons a running analysis or download check; the results of
  // the last finished analysis stay for the next opening.
  if (session_->Close().SizeCheck) VexButton2->setEnabled(true);
  ui::CardDialog::done(r);
}

// Creates the browser on first use and returns the same one afterwards, so opening the dialog
// alone does not start a web engine page.
QWebEngineView* TForm_download::Browser() {
  if (WebBrowser1) return WebBrowser1;
  // Off the record: the services' cookies and caches stay in memory.
  profile_ = new QWebEngineProfile(this);
  profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
  profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
  WebBrowser1 = new QWebEngineView(this);
  WebBrowser1->setObjectName("WebBrowser1");
  auto* page = new ServicePage(profile_, WebBrowser1);
  WebBrowser1->setPage(page);
  // The view is a speck: no scroll bars over it, nothing opened from it.
  QWebEngineSettings* settings = page->settings();
  settings->setAttribute(QWebEngineSettings::ShowScrollBars, false);
  settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  WebBrowser1->setGeometry(469, 320, 8, 18);
  // A child added to a window that is already visible stays hidden until it is shown explicitly.
  WebBrowser1->show();
  // These fire for loads the page starts itself as well as for those asked for through Load, so
  // the session hears of redirecting scripts and form submissions too.
  connect(page, &QWebEnginePage::loadStarted, this, [this] { session_->OnLoadStarted(); });
  connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) { session_->OnLoadFinished(ok); });
  return WebBrowser1;
}

// ---- the analysis ----

void TForm_download::VexButton1Click() { session_->Start(Address()); }

// ---- starting a download ----

void TForm_download::VexButton2Click() {
  if (session_->Analysing() || session_->Starting()) return;
  // Drops entries whose transfer has finished or no longer exists, which keeps their targets out
  // of the comparison in FreeTarget.
  std::erase_if(DownloadThreads, [](const Started& s) {
    auto t = s.Thread.lock();
    return !t || t->Finished();
  });
  // The setting is an index, one less than the number allowed, hence the plain greater-than below.
  // At 2, a click with two downloads running passes and makes three; with three running it is
  // refused.
  const int limit = host_.MaxTasksIndex ? host_.MaxTasksIndex() : settings::SettingsStore().DownloadThread();
  // Counted on the list: a row's retried download runs too.
  int running = 0;
  const tasks::TaskList& rows = *host_.Tasks;
  // A row adds 1 when it is marked as downloading and its thread object still exists, otherwise 0.
  for (int i = 0; i < rows.count(); ++i) running += rows[i].Downloading && !rows[i].DownloadThread.expired();
  if (running > limit) {
    ui::ShowMessage(ui::TForm_Tips::kNotice, kMaxTasks);
    return;
  }
  const int index = ComboBox1->currentIndex();
  // The index is -1 when the list is empty.
  if (index < 0 || index >= int(session_->Qualities().size())) return;
  ComboBox2->setCurrentIndex(index);
  // Taken by value because the size check answers later, when a reference into the session's list
  // might no longer hold.
  const Quality quality = session_->Qualities()[size_t(index)];
  // yt-dlp fetches what has no direct link; its size is what it announced.
  if (quality.Link.empty() && !quality.YtDlpFormat.empty())
    return StartDownload(index, quality.Size, quality);
  VexButton2->setEnabled(false);
  session_->CheckSize(quality, [this, index, quality](int64_t size) {
    VexButton2->setEnabled(true);
    // An empty string means the download may go on; any other text is shown to the user and ends
    // the attempt.
    const std::string refusal = ProbeRefusal(size, PageDownloading(Address()));
    if (!refusal.empty()) {
      ui::ShowMessage(ui::TForm_Tips::kNotice, Q(refusal));
      return;
    }
    StartDownload(index, size, quality);
  });
}

// Does everything that can refuse before it changes the list: first the folder, then the search
// for a duplicate. After that it builds the row, starts the transfer, adds the row to the list and
// closes the dialog.
void TForm_download::StartDownload(int index, int64_t expected, const Quality& quality) {
  const std::string page = Address();
  const std::string link = quality.Key(page);
  const std::string folder = DownloadFolder();
  if (!QDir().mkpath(Q(folder))) {
    ui::ShowMessage(ui::TForm_Tips::kNotice, kNoDownloadFolder);
    return;
  }
  tasks::TaskList& list = *host_.Tasks;
  // Compares with rows in whatever state, finished ones included. A quality without a direct link
  // is compared by its format and page, so two formats of one page count as different downloads.
  for (int i = 0; i < list.count(); ++i)
    if (list[i].DownloadLink == link) {
      ui::ShowMessage(ui::TForm_Tips::kNotice, kDuplicateLink);
      return;
    }
  auto item = std::make_unique<tasks::TDVDItem>();
  // The quality's index is part of the name, so two qualities of one title differ: "Clip" at index
  // 2 becomes "Clip2".
  item->OutputName = VideoTitle + std::to_string(index);
  item->Checked = false;
  item->Downloading = true;
  item->Progress = 0;
  item->Merged = false;
  item->DownloadLink = link;
  item->SourcePage = page;
  item->SourceExt = SourceExtOf(quality.Text);
  item->SourceSizeText = std::to_string(expected);
  item->DownloadPercent = 0;
  item->Thumbnail = RowThumbnail();
  if (host_.HideLogo) host_.HideLogo();
  // The count before the append is the index the new row will have: with three rows in the list,
  // that is 3.
  list.CurrentTask = list.count();

  TDownloadThread::Request r;
  // A plain pointer to the row. Moving the unique_ptr into the list further down does not move the
  // row itself, so the pointer stays good as long as the list keeps the row.
  r.Item = item.get();
  r.Expected = expected;
  r.Page = page;
  r.Target = FreeTarget(item->OutputName, item->SourceExt);
  // The row names the file as it will be written, suffix and all.
  item->OutputName = fs::path(r.Target).stem().string();
  r.Link = quality.Link;
  // The format is passed on just when there is no link, so a request does not name two sources.
  r.YtDlpFormat = quality.Link.empty() ? quality.YtDlpFormat : std::string();
  // Copied out now because `r` is moved into Start.
  const std::string target = r.Target;
  std::shared_ptr<TDownloadThread> thread = TDownloadThread::Start(std::move(r), host_.Hooks);
  DownloadThreads.push_back({thread, target});
  // Set before the row joins the list, so that PageDownloading and the task limit find a live
  // thread as soon as they can see the row.
  item->DownloadThread = thread;
  list.Append(std::move(item));
  if (host_.Hooks.Repaint) host_.Hooks.Repaint();
  accept();
}

// Needs the thread as well as the flag: a row can still be marked as downloading after its thread
// object is gone, and then it does not count.
bool TForm_download::PageDownloading(const std::string& page) const {
  const tasks::TaskList& list = *host_.Tasks;
  for (int i = 0; i < list.count(); ++i)
    if (list[i].Downloading && list[i].SourcePage == page && !list[i].DownloadThread.expired()) return true;
  return false;
}

// The target name, unless a file, a running download or a row that may
// download it again (a failed one, which can be retried) has it already: a
// download never replaces a file the list may hold as a source.
std::string TForm_download::FreeTarget(const std::string& base, const std::string& ext) const {
  const std::string folder = DownloadFolder();
  const tasks::TaskList& rows = *host_.Tasks;
  // Tries the bare name first, then numbers from 2: "Clip2.mp4", "Clip2_2.mp4", "Clip2_3.mp4". The
  // folder is joined without a separator, so it has to end in one.
  for (int n = 1;; ++n) {
    const std::string path = folder + base + (n == 1 ? "" : "_" + std::to_string(n)) + "." + ext;
    std::error_code ec;
    // A transfer may not have created its file yet, so looking on the disk alone could hand out
    // the same name twice.
    const bool running = std::any_of(DownloadThreads.begin(), DownloadThreads.end(), [&](const Started& s) {
      auto t = s.Thread.lock();
      return t && !t->Finished() && s.Target == path;
    });
    bool held = false;
    for (int i = 0; i < rows.count() && !held; ++i)
      held = rows[i].Downloading && RowDownloadTarget(rows[i], folder) == path;
    if (!running && !held && !fs::exists(path, ec)) return path;
  }
}

// Fits the picture into 130 x 100 without distortion and centres it on black. A 1280 x 720 picture
// becomes 130 x 73 and is drawn 13 pixels from the top.
QImage TForm_download::RowThumbnail() const {
  if (!ThumbnailLoaded || ImageEn1.isNull()) return Image_video.copy();
  QImage row(130, 100, QImage::Format_RGB32);
  row.fill(Qt::black);
  QPainter p(&row);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QSize fit = ImageEn1.size().scaled(row.size(), Qt::KeepAspectRatio);
  p.drawImage(QRect(QPoint((130 - fit.width()) / 2, (100 - fit.height()) / 2), fit), ImageEn1);
  return row;
}

}  // namespace download
