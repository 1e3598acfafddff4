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

constexpr QRgb kPlaceholderGrey = 0x9AA1AD;
constexpr int kScriptPatience = 5000;  // a script of a page torn down mid-way never answers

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

QPixmap BarFill() {
  QPixmap pm(2, 18);
  QPainter p(&pm);
  QLinearGradient g(0, 0, 0, 18);
  g.setColorAt(0, QColor(0xA9, 0xCD, 0xFA));
  g.setColorAt(1, QColor(0x6F, 0xA9, 0xF2));
  p.fillRect(pm.rect(), g);
  return pm;
}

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

bool IsWebAddress(const std::string& address) {
  const QString a = Q(address);
  return a.startsWith("http://", Qt::CaseInsensitive) || a.startsWith("https://", Qt::CaseInsensitive);
}

// `address` read against the page it was found on.
std::string Resolved(const std::string& page, const std::string& address) {
  if (address.empty()) return {};
  return QUrl(Q(page)).resolved(QUrl(Q(address))).toString().toStdString();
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
  connect(Edit1, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (placeholder_ && text != kPlaceholder) ShowPlaceholder(false);
  });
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
  Edit2 = new QLineEdit(this);
  Edit2->setObjectName("Edit2");
  Edit2->setGeometry(-100, -100, 20, 20);

  auto timer = [this](const char* name, int ms) {
    auto* t = new QTimer(this);
    t->setObjectName(name);
    t->setSingleShot(true);
    t->setInterval(ms);
    return t;
  };
  Timer1 = timer("Timer1", timing_.YouTubeStart);
  Timer2 = timer("Timer2", timing_.GeneralStart);
  step_ = timer("step", 0);
  watchdog_ = timer("watchdog", timing_.FirstLoad);
  connect(Timer1, &QTimer::timeout, this, &TForm_download::YouTubeFlow);
  connect(Timer2, &QTimer::timeout, this, &TForm_download::GeneralFlow);
  connect(step_, &QTimer::timeout, this, [this] {
    Step next = std::move(next_);
    next_ = nullptr;
    if (next) next();
  });
  connect(watchdog_, &QTimer::timeout, this, [this] {
    if (analysing_ && PageLoadCount == 0) Fail(0);
  });

  ShowPlaceholder(true);
  Edit2->setFocus();
}

TForm_download::~TForm_download() {
  Abandon();
  for (Worker& w : workers_) w.Thread.join();
  // The pages go before the profile they were made with.
  delete WebBrowser1;
  WebBrowser1 = nullptr;
}

int TForm_download::RunFor(QWidget* over) {
  if (placeholder_) Edit2->setFocus();
  return RunCentred(over);
}

std::string TForm_download::Address() const {
  if (placeholder_ && Edit1->text() == kPlaceholder) return {};
  return Edit1->text().trimmed().toStdString();
}

// ---- steps, scripts and workers of one analysis ----

unsigned TForm_download::Begin() {
  Abandon();
  stop_ = std::make_shared<std::atomic<bool>>(false);
  return ticket_;
}

void TForm_download::Abandon() {
  ++ticket_;
  if (stop_) *stop_ = true;
  step_->stop();
  next_ = nullptr;
  Timer1->stop();
  Timer2->stop();
  watchdog_->stop();
  if (WebBrowser1 && analysing_) WebBrowser1->stop();
  analysing_ = false;
  starting_ = false;
}

void TForm_download::Wait(int ms, Step then) {
  next_ = std::move(then);
  step_->start(std::max(ms, 0));
}

void TForm_download::Script(const QString& js, std::function<void(const QVariant&)> then) {
  const unsigned ticket = ticket_;
  auto answered = std::make_shared<bool>(false);
  auto answer = [self = QPointer<TForm_download>(this), ticket, answered, then](const QVariant& v) {
    if (*answered || !self || !self->Current(ticket)) return;
    *answered = true;
    then(v);
  };
  QTimer::singleShot(kScriptPatience, this, [answer] { answer(QVariant()); });
  Browser()->page()->runJavaScript(js, answer);
}

template <class R>
void TForm_download::Work(std::function<R(const std::atomic<bool>&)> job, std::function<void(R)> then) {
  JoinFinishedWorkers();
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<bool>> stop = stop_;
  const unsigned ticket = ticket_;
  // The destructor joins every worker first, so `this` outlives the post.
  std::thread t([this, job = std::move(job), then = std::move(then), stop, done, ticket] {
    R result = job(*stop);
    QMetaObject::invokeMethod(
        this,
        [this, then, ticket, result = std::move(result)]() mutable {
          if (Current(ticket)) then(std::move(result));
        },
        Qt::QueuedConnection);
    *done = true;
  });
  workers_.push_back({std::move(t), std::move(done)});
}

void TForm_download::JoinFinishedWorkers() {
  std::erase_if(workers_, [](Worker& w) {
    if (!*w.Done) return false;
    w.Thread.join();
    return true;
  });
}

// ---- the window ----

void TForm_download::SetProgress(int progress, const char* caption) {
  AnalysisProgress = std::clamp(progress, 0, 100);
  if (caption) AnalysisCaption = caption;
  PaintBox1->update();
}

void TForm_download::PaintBar() {
  QPixmap bar = Image1.copy();
  QPainter p(&bar);
  // Halves round to the even neighbour.
  const int right = int(std::nearbyint(AnalysisProgress * 3.45));
  if (right > 1) p.drawPixmap(QRect(1, 1, right - 1, 18), Image2);
  QFont f("Arial");
  f.setPixelSize(14);
  p.setFont(f);
  p.setPen(QColor(ui::kText));
  p.drawText(QRect(2, 2, 341, 18), Qt::AlignCenter, Q(AnalysisCaption));
  p.end();
  QPainter(PaintBox1).drawPixmap(0, 0, bar);
}

void TForm_download::paintEvent(QPaintEvent* e) {
  ui::CardDialog::paintEvent(e);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(Edit1->hasFocus() ? ui::kAccent : 0xC9D0DC));
  p.setBrush(Edit1->isEnabled() ? QColor(Qt::white) : QColor(0xEE, 0xF0, 0xF4));
  p.drawRoundedRect(QRectF(Edit1->geometry().adjusted(-8, -2, 8, 2)).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

void TForm_download::ShowPlaceholder(bool shown) {
  placeholder_ = shown;
  QPalette pal = Edit1->palette();
  pal.setColor(QPalette::Text, shown ? QColor(kPlaceholderGrey) : QColor(Qt::black));
  Edit1->setPalette(pal);
  const QSignalBlocker quiet(Edit1);
  if (shown)
    Edit1->setText(kPlaceholder);
  else if (Edit1->text() == kPlaceholder)
    Edit1->clear();
}

bool TForm_download::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PaintBox1 && event->type() == QEvent::Paint) {
    PaintBar();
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
    if (t == QEvent::FocusOut && Edit1->text().isEmpty()) ShowPlaceholder(true);
    // The field's frame is the dialog's drawing.
    if (t == QEvent::FocusIn || t == QEvent::FocusOut || t == QEvent::EnabledChange) update();
  }
  return ui::CardDialog::eventFilter(watched, event);
}

void TForm_download::done(int r) {
  // Closing abandons a running analysis or download check; the results of
  // the last finished analysis stay for the next opening.
  const bool was_analysing = analysing_, was_starting = starting_;
  if (was_analysing || was_starting) {
    Abandon();
    if (was_analysing) {
      SetProgress(0, "Stop");
      VexButton1->setEnabled(true);
      Edit1->setEnabled(true);
    }
    if (was_starting) VexButton2->setEnabled(true);
  }
  ui::CardDialog::done(r);
}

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
  WebBrowser1->show();
  connect(page, &QWebEnginePage::loadStarted, this, [this] { load_started_ = true; });
  connect(page, &QWebEnginePage::loadFinished, this, &TForm_download::OnLoadFinished);
  return WebBrowser1;
}

// ---- starting an analysis ----

void TForm_download::ResetForAnalysis() {
  Abandon();
  ComboBox1->clear();
  ComboBox2->clear();
  qualities_.clear();
  VexButton2->setEnabled(false);
  VexButton1->setEnabled(false);
  Edit1->setEnabled(false);
  ComboBox1->hide();
  VexLabel2->hide();
  PageLoadCount = 0;
  ThumbnailLoaded = false;
}

void TForm_download::VexButton1Click() {
  ResetForAnalysis();
  const std::string address = Address();
  const settings::SettingsStore store;
  hosts_ = ConfiguredSiteHosts(store);
  const SiteKind kind = SiteKindOf(address, hosts_);
  namespace l = settings::links;
  const std::string service =
      kind == SiteKind::None
          ? std::string()
          : ServicePageUrl(
                store.Link(kind == SiteKind::YouTube ? l::kYouTubeAnalysisService : l::kSiteAnalysisService));
  if (service.empty()) {
    if (fallback_ && IsWebAddress(address)) return StartFallback(address);
    ui::ShowMessage(ui::TForm_Tips::kNotice, kInvalidUrl);
    VexButton1->setEnabled(true);
    Edit1->setEnabled(true);
    return;
  }
  Begin();
  analysing_ = true;
  Kind = kind;
  address_ = address;
  SetProgress(0, "Analyzing...");
  load_started_ = false;
  loaded_ok_ = false;
  Browser()->load(QUrl(Q(service)));
  watchdog_->start(timing_.FirstLoad);
}

void TForm_download::OnLoadFinished(bool ok) {
  // A load the previous analysis left running ends before this one starts.
  if (!analysing_ || !load_started_ || Kind == SiteKind::None) return;
  if (++PageLoadCount > 1) return;
  watchdog_->stop();
  loaded_ok_ = ok;
  if (Kind == SiteKind::General) {
    Timer2->start(timing_.GeneralStart);
    return;
  }
  Timer1->start(timing_.YouTubeStart);
  // The address goes into the service's field as a paste would put it there.
  Script(scripts::WalkFillSubmit(address_, true, false), [](const QVariant&) {});
}

// ---- the general flow ----

void TForm_download::GeneralFlow() {
  Timer2->stop();
  Memo3->clear();
  Script(scripts::HasDocument(), [this](const QVariant& has) {
    if (!loaded_ok_ || !has.toBool()) return Fail(0);
    SetProgress(15);
    Script(scripts::WalkFillSubmit(address_, true, true), [this](const QVariant& tags) {
      Memo1->setPlainText(tags.toStringList().join('\n'));
      SetProgress(30);
      ComboBox2->clear();
      GeneralPoll(0);
    });
  });
}

void TForm_download::GeneralPoll(int poll) {
  Script(scripts::Links(), [this, poll](const QVariant& value) {
    for (const PageLink& link : LinksFrom(value))
      if (link.Text.find("? Download ") != std::string::npos) ComboBox2->addItem(Q(link.Address));
    if (ComboBox2->count() > 0) return GeneralQualities();
    if (poll + 1 >= 30) return Fail(0, kNoVideoLine);
    Wait(timing_.Poll, [this, poll] { GeneralPoll(poll + 1); });
  });
}

void TForm_download::GeneralQualities() {
  SetProgress(50);
  ComboBox1->clear();
  Script(scripts::Markup(), [this](const QVariant& value) {
    const QVariantMap page = value.toMap();
    const std::string markup = page.value("markup").toString().toStdString();
    const std::string url = page.value("url").toString().toStdString();
    for (const std::string& text : GeneralQualityTexts(markup)) {
      const int i = int(qualities_.size());
      Quality q;
      q.Text = text;
      if (i < ComboBox2->count()) q.Link = ComboBox2->itemText(i).toStdString();
      qualities_.push_back(q);
      ComboBox1->addItem(Q(text));
    }
    if (qualities_.empty()) return Fail(0, kNoVideoLine);
    ComboBox1->setCurrentIndex(0);
    SetProgress(60);
    const InfoBlock info = GeneralInfoBlock(markup);
    if (!info.Found) {
      // No video block: the qualities stand, the title stays as it was.
      Abandon();
      ShowQualities();
      ui::ShowMessage(ui::TForm_Tips::kNotice, "Finish.");
      return;
    }
    FetchThumbnail(Resolved(url, info.Thumbnail), [this, title = info.Title] {
      VideoTitle = SanitisedTitle(title);
      Finish();
    });
  });
}

// ---- the YouTube flow ----

void TForm_download::YouTubeFlow() {
  Timer1->stop();
  Memo3->clear();
  Script(scripts::HasDocument(), [this](const QVariant& has) {
    if (!loaded_ok_ || !has.toBool()) return Fail(0);
    SetProgress(15);
    Script(scripts::WalkFillSubmit(address_, false, true), [this](const QVariant&) {
      SetProgress(30);
      Wait(timing_.AfterSubmit, [this] { YouTubePoll(0); });
    });
  });
}

void TForm_download::YouTubePoll(int poll) {
  Script(scripts::Links(), [this, poll](const QVariant& value) {
    const std::string marker = VideoInfoMarker(hosts_.YouTube);
    for (const PageLink& link : LinksFrom(value))
      if (link.Address.find(marker) != std::string::npos) return YouTubeInfo(link.Address);
    if (poll + 1 >= 20) return YouTubeAttempt(0, 0);
    // Hand the address over again and submit once more.
    Wait(timing_.Poll, [this, poll] {
      Script(scripts::WalkFillSubmit(address_, true, false), [this, poll](const QVariant&) {
        Wait(timing_.AfterPaste, [this, poll] {
          Script(scripts::WalkFillSubmit(address_, false, true),
                 [this, poll](const QVariant&) { YouTubePoll(poll + 1); });
        });
      });
    });
  });
}

void TForm_download::YouTubeInfo(const std::string& link) {
  SetProgress(40);
  using Chunks = std::vector<std::string>;
  Work<Chunks>(
      [link](const std::atomic<bool>& stop) {
        Chunks chunks;
        FetchOptions o;
        o.Stop = &stop;
        o.Chunk = [&chunks](std::string_view c) { chunks.emplace_back(c); };
        if (FetchUrlText(link, o).empty()) chunks.clear();
        return chunks;
      },
      [this](Chunks chunks) {
        std::string text;
        for (const std::string& c : chunks) {
          Memo3->appendPlainText(QString::fromUtf8(c.data(), qsizetype(c.size())));
          text += c;
        }
        // The memo's lines joined: the text without its line breaks.
        std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
        Script(scripts::FillTextArea(text), [this](const QVariant&) {
          SetProgress(50);
          YouTubeAttempt(0, 0);
        });
      });
}

void TForm_download::YouTubeAttempt(int attempt, int wait) {
  Script(scripts::ClickButton(), [this, attempt, wait](const QVariant& clicked) {
    if (!clicked.toBool() && wait + 1 < 10)
      return Wait(timing_.Poll, [this, attempt, wait] { YouTubeAttempt(attempt, wait + 1); });
    Wait(timing_.AfterButton, [this, attempt] {
      SetProgress(60);
      ComboBox1->clear();
      ComboBox2->clear();
      qualities_.clear();
      YouTubeScan(attempt, 0);
    });
  });
}

void TForm_download::YouTubeScan(int attempt, int poll) {
  Script(scripts::Links(), [this, attempt, poll](const QVariant& value) {
    std::vector<Quality> candidates;
    for (const PageLink& link : LinksFrom(value))
      if (auto text = YouTubeQualityText(link.Text)) candidates.push_back({*text, link.Address, "", 0});
    auto next = [this, attempt, poll](std::vector<Quality> offered) {
      if (!offered.empty()) {
        qualities_ = std::move(offered);
        for (const Quality& q : qualities_) {
          ComboBox1->addItem(Q(q.Text));
          ComboBox2->addItem(Q(q.Link));
        }
        ComboBox1->setCurrentIndex(0);
        SetProgress(80);
        return YouTubePage();
      }
      if (poll + 1 < 30) return Wait(timing_.Poll, [this, attempt, poll] { YouTubeScan(attempt, poll + 1); });
      if (attempt == 0) return YouTubeAttempt(1, 0);
      Fail(100, kNoVideoLine);
    };
    if (candidates.empty()) return next({});
    // A link is offered only when its size answers.
    Work<std::vector<Quality>>(
        [candidates](const std::atomic<bool>& stop) {
          std::vector<Quality> offered;
          for (const Quality& q : candidates) {
            if (stop) break;
            if (ProbeRemoteSize(q.Link, std::nullopt, &stop) >= 0) offered.push_back(q);
          }
          return offered;
        },
        next);
  });
}

void TForm_download::YouTubePage() {
  Work<std::string>(
      [page = address_](const std::atomic<bool>& stop) {
        FetchOptions o;
        o.Stop = &stop;
        return FetchUrlText(page, o);
      },
      [this](std::string text) {
        Memo3->setPlainText(QString::fromUtf8(text.data(), qsizetype(text.size())));
        const std::vector<std::string> lines = TextLines(text);
        const std::string title = MetaContent(lines, kOgTitle);
        FetchThumbnail(Resolved(address_, MetaContent(lines, kOgImage)), [this, title] {
          VideoTitle = SanitisedTitle(title);
          Finish();
        });
      });
}

// ---- the fallback analyser ----

void TForm_download::StartFallback(const std::string& address) {
  Begin();
  analysing_ = true;
  Kind = SiteKind::None;
  address_ = address;
  SetProgress(15, "Analyzing...");
  Work<PageAnalysis>(
      [analyse = fallback_, address](const std::atomic<bool>& stop) {
        try {
          PageAnalysis a = analyse(address, stop);
          if (a.Ok) a.Qualities = DropDeadLinks(std::move(a.Qualities), stop);
          return a;
        } catch (...) {
          return PageAnalysis{};
        }
      },
      [this](PageAnalysis a) {
        if (a.CookiesWithheld && !cookie_notice_shown_) {
          cookie_notice_shown_ = true;
          ui::ShowMessage(ui::TForm_Tips::kNotice, kCookiesWithheld);
        }
        if (!a.Ok) return Fail(0, AnalysisFailureLine(a.Error));
        if (a.Qualities.empty()) return Fail(0, kNoVideoLine);
        SetProgress(50);
        qualities_ = std::move(a.Qualities);
        for (const Quality& q : qualities_) {
          ComboBox1->addItem(Q(q.Text));
          ComboBox2->addItem(Q(q.Link));
        }
        ComboBox1->setCurrentIndex(0);
        FetchThumbnail(Resolved(address_, a.ThumbnailUrl), [this, title = a.Title] {
          VideoTitle = SanitisedTitle(title);
          Finish();
        });
      });
}

// ---- endings ----

void TForm_download::FetchThumbnail(const std::string& address, Step then) {
  ThumbnailLoaded = false;
  if (address.empty()) return then();
  Work<std::string>(
      [address](const std::atomic<bool>& stop) {
        FetchOptions o;
        o.Stop = &stop;
        return FetchUrlText(address, o);
      },
      [this, then](std::string bytes) {
        if (bytes.empty()) return then();
        QFile temp(Q(settings::Folders().Work + "VideoTemp.dat"));
        if (temp.open(QIODevice::WriteOnly | QIODevice::Truncate))
          temp.write(bytes.data(), qint64(bytes.size()));
        QImage picture;
        if (picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()))) {
          ImageEn1 = picture;
          ThumbnailLoaded = true;
        }
        then();
      });
}

void TForm_download::ShowQualities() {
  VexButton2->setEnabled(true);
  VexButton1->setEnabled(true);
  Edit1->setEnabled(true);
  ComboBox1->show();
  VexLabel2->show();
  SetProgress(100, "Finish.");
}

void TForm_download::Finish() {
  Abandon();
  ShowQualities();
}

void TForm_download::Fail(int progress, const std::string& line) {
  Abandon();
  VexButton2->setEnabled(false);
  SetProgress(progress, "Stop");
  ui::ShowMessage(ui::TForm_Tips::kNotice, Q(kAnalysisError + (line.empty() ? "" : "\n" + line)));
  VexButton1->setEnabled(true);
  Edit1->setEnabled(true);
}

// ---- starting a download ----

void TForm_download::VexButton2Click() {
  if (analysing_ || starting_) return;
  std::erase_if(DownloadThreads, [](const Started& s) {
    auto t = s.Thread.lock();
    return !t || t->Finished();
  });
  const int limit = host_.MaxTasksIndex ? host_.MaxTasksIndex() : settings::SettingsStore().DownloadThread();
  if (int(DownloadThreads.size()) > limit) {
    ui::ShowMessage(ui::TForm_Tips::kNotice, kMaxTasks);
    return;
  }
  const int index = ComboBox1->currentIndex();
  if (index < 0 || index >= int(qualities_.size())) return;
  ComboBox2->setCurrentIndex(index);
  const Quality quality = qualities_[size_t(index)];
  // yt-dlp fetches what has no direct link; its size is what it announced.
  if (quality.Link.empty() && !quality.YtDlpFormat.empty())
    return StartDownload(index, quality.Size, quality);
  Begin();
  starting_ = true;
  VexButton2->setEnabled(false);
  Work<int64_t>([link = quality.Link](
                    const std::atomic<bool>& stop) { return ProbeRemoteSize(link, std::nullopt, &stop); },
                [this, index, quality](int64_t size) {
                  Abandon();
                  VexButton2->setEnabled(true);
                  const std::string refusal = ProbeRefusal(size, PageDownloading(Address()));
                  if (!refusal.empty()) {
                    ui::ShowMessage(ui::TForm_Tips::kNotice, Q(refusal));
                    return;
                  }
                  StartDownload(index, size, quality);
                });
}

void TForm_download::StartDownload(int index, int64_t expected, const Quality& quality) {
  const std::string page = Address();
  const std::string link = quality.Key(page);
  const std::string folder = DownloadFolder();
  if (!QDir().mkpath(Q(folder))) {
    ui::ShowMessage(ui::TForm_Tips::kNotice, kNoDownloadFolder);
    return;
  }
  tasks::TaskList& list = *host_.Tasks;
  for (int i = 0; i < list.count(); ++i)
    if (list[i].DownloadLink == link) {
      ui::ShowMessage(ui::TForm_Tips::kNotice, kDuplicateLink);
      return;
    }
  auto item = std::make_unique<tasks::TDVDItem>();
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
  list.CurrentTask = list.count();

  TDownloadThread::Request r;
  r.Item = item.get();
  r.Expected = expected;
  r.Page = page;
  r.Target = FreeTarget(item->OutputName, item->SourceExt);
  // The row names the file as it will be written, suffix and all.
  item->OutputName = fs::path(r.Target).stem().string();
  r.Link = quality.Link;
  r.YtDlpFormat = quality.Link.empty() ? quality.YtDlpFormat : std::string();
  const std::string target = r.Target;
  std::shared_ptr<TDownloadThread> thread = TDownloadThread::Start(std::move(r), host_.Hooks);
  DownloadThreads.push_back({thread, target});
  item->DownloadThread = thread;
  list.Append(std::move(item));
  if (host_.Hooks.Repaint) host_.Hooks.Repaint();
  accept();
}

bool TForm_download::PageDownloading(const std::string& page) const {
  const tasks::TaskList& list = *host_.Tasks;
  for (int i = 0; i < list.count(); ++i)
    if (list[i].Downloading && list[i].SourcePage == page && !list[i].DownloadThread.expired()) return true;
  return false;
}

// The target name, unless a file or a running download has it already: a
// download never replaces a file the list may hold as a source.
std::string TForm_download::FreeTarget(const std::string& base, const std::string& ext) const {
  const std::string folder = DownloadFolder();
  for (int n = 1;; ++n) {
    const std::string path = folder + base + (n == 1 ? "" : "_" + std::to_string(n)) + "." + ext;
    std::error_code ec;
    const bool running = std::any_of(DownloadThreads.begin(), DownloadThreads.end(), [&](const Started& s) {
      auto t = s.Thread.lock();
      return t && !t->Finished() && s.Target == path;
    });
    if (!running && !fs::exists(path, ec)) return path;
  }
}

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
