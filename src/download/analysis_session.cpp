/*
 * Analyses one address at a time as a chain of short steps, where the answer of a script, a wait
 * or a worker starts the next step. Start picks the chain: the YouTube flow, the general flow or
 * the fallback analyser. It ends in Finish or Fail, or is cut off by Close or a newer Begin. The
 * steps share links, qualities and address on the session's thread, while worker jobs get copies.
 * Wait, Script and Work drop whatever belongs to an abandoned ticket.
 */
#include "download/analysis_session.h"

#include <QFile>
#include <QUrl>
#include <algorithm>

#include "download/http.h"
#include "download/link_check.h"
#include "download/service_scripts.h"
#include "settings/settings_store.h"
#include "settings/user_folders.h"

namespace download {
namespace {

bool IsWebAddress(const std::string& address) {
  const QString a = QString::fromStdString(address);
  return a.startsWith("http://", Qt::CaseInsensitive) || a.startsWith("https://", Qt::CaseInsensitive);
}

// `address` read against the page it was found on.
std::string Resolved(const std::string& page, const std::string& address) {
  // An empty reference would resolve to the page itself, and the page would then be fetched as a
  // picture; FetchThumbnail takes an empty address as no picture.
  if (address.empty()) return {};
  return QUrl(QString::fromStdString(page))
      .resolved(QUrl(QString::fromStdString(address)))
      .toString()
      .toStdString();
}

}  // namespace

AnalysisSession::AnalysisSession(PageDriver& driver, AnalysisView& view) : driver_(driver), view_(view) {}

AnalysisSession::~AnalysisSession() { Abandon(); }

// ---- steps, scripts and workers of one analysis ----

void AnalysisSession::Begin() {
  // The order matters: the old flag is raised first and then replaced by a new one. Setting the
  // old one back to false would let workers that still hold it carry on.
  Abandon();
  stop_ = std::make_shared<std::atomic<bool>>(false);
}

void AnalysisSession::Abandon() {
  // Callbacks already handed to the driver can't be taken back; the new ticket makes them fail
  // their test in Current instead.
  ++ticket_;
  if (stop_) *stop_ = true;
  if (analysing_) driver_.StopLoading();
  analysing_ = false;
  starting_ = false;
}

void AnalysisSession::Wait(int ms, Step then) {
  const unsigned ticket = ticket_;
  // The ticket is the one of the moment of asking, not of firing, so a wait from an abandoned
  // analysis does nothing. Negative waits count as 0.
  driver_.After(std::max(ms, 0), [this, ticket, then = std::move(then)] {
    if (Current(ticket)) then();
  });
}

void AnalysisSession::Script(const QString& js, std::function<void(const QVariant&)> then) {
  const unsigned ticket = ticket_;
  driver_.RunScript(js, [this, ticket, then = std::move(then)](const QVariant& v) {
    if (Current(ticket)) then(v);
  });
}

// Needs a Begin before it, since the job reads the flag that Begin makes. The result is shared by
// both callbacks: the job fills it on the worker thread and `then` takes it afterwards on the
// session's thread. The job keeps its own hold on the flag, so a Begin that replaces stop_ leaves
// it valid and raised.
template <class R>
void AnalysisSession::Work(std::function<R(const std::atomic<bool>&)> job, std::function<void(R)> then) {
  std::shared_ptr<std::atomic<bool>> stop = stop_;
  auto result = std::make_shared<R>();
  const unsigned ticket = ticket_;
  driver_.Work([job = std::move(job), stop, result] { *result = job(*stop); },
               [this, ticket, then = std::move(then), result] {
                 if (Current(ticket)) then(std::move(*result));
               });
}

void AnalysisSession::SetProgress(int progress, const char* caption) {
  progress_ = std::clamp(progress, 0, 100);
  if (caption) caption_ = caption;
  view_.ShowProgress(progress_, caption_);
}

// ---- starting ----

void AnalysisSession::Start(const std::string& address) {
  Abandon();
  qualities_.clear();
  links_.clear();
  page_loads_ = 0;
  thumbnail_loaded_ = false;
  view_.AnalysisStarted();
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
    view_.ShowNotice(kInvalidUrl);
    view_.AnalysisEnded(false);
    return;
  }
  Begin();
  analysing_ = true;
  kind_ = kind;
  address_ = address;
  SetProgress(0, "Analyzing...");
  load_started_ = false;
  loaded_ok_ = false;
  driver_.Load(service);
  // This wait is still current when the page came in time; the count is then above 0 and it does
  // nothing.
  Wait(timing_.FirstLoad, [this] {
    if (page_loads_ == 0) Fail(0);
  });
}

void AnalysisSession::OnLoadFinished(bool ok) {
  // A load the previous analysis left running ends before this one starts.
  if (!analysing_ || !load_started_ || kind_ == SiteKind::None) return;
  // Only the first finished load starts a flow. Later ones, such as those a submitted form can
  // cause, just raise the count; a second flow beside the first would share its members.
  if (++page_loads_ > 1) return;
  loaded_ok_ = ok;
  if (kind_ == SiteKind::General) return Wait(timing_.GeneralStart, [this] { GeneralFlow(); });
  // The wait runs while the address is being filled in, and YouTubeFlow later only submits. The
  // general flow fills and submits in one go.
  Wait(timing_.YouTubeStart, [this] { YouTubeFlow(); });
  // The address goes into the service's field as a paste would put it there.
  Script(scripts::WalkFillSubmit(address_, true, false), [](const QVariant&) {});
}

AnalysisSession::Running AnalysisSession::Close() {
  const Running was{analysing_, starting_};
  if (!was.Analysis && !was.SizeCheck) return was;
  Abandon();
  // A cancelled size check ends silently: its `then` is never called, and the caller learns of it
  // from the returned value.
  if (was.Analysis) {
    SetProgress(0, "Stop");
    view_.AnalysisEnded(false);
  }
  return was;
}

// ---- the general flow ----

void AnalysisSession::GeneralFlow() {
  fetched_.clear();
  view_.TextsChanged();
  Script(scripts::HasDocument(), [this](const QVariant& has) {
    if (!loaded_ok_ || !has.toBool()) return Fail(0);
    SetProgress(15);
    Script(scripts::WalkFillSubmit(address_, true, true), [this](const QVariant& tags) {
      tags_ = tags.toStringList().join('\n').toStdString();
      view_.TextsChanged();
      SetProgress(30);
      links_.clear();
      GeneralPoll(0);
    });
  });
}

// Reads the links up to 30 times, so with the default 500 ms the waits add up to 14.5 seconds
// before it gives up. The first poll that finds a link ends the polling, so links_ holds the finds
// of a single poll.
void AnalysisSession::GeneralPoll(int poll) {
  Script(scripts::Links(), [this, poll](const QVariant& value) {
    for (const PageLink& link : LinksFrom(value))
      if (link.Text.find("? Download ") != std::string::npos) links_.push_back(link.Address);
    if (!links_.empty()) return GeneralQualities();
    if (poll + 1 >= 30) return Fail(0, kNoVideoLine);
    Wait(timing_.Poll, [this, poll] { GeneralPoll(poll + 1); });
  });
}

void AnalysisSession::GeneralQualities() {
  SetProgress(50);
  Script(scripts::Markup(), [this](const QVariant& value) {
    const QVariantMap page = value.toMap();
    const std::string markup = page.value("markup").toString().toStdString();
    const std::string url = page.value("url").toString().toStdString();
    std::vector<Quality> found;
    // Texts and links are paired by position: with three texts and two links the third quality
    // keeps an empty link.
    for (const std::string& text : GeneralQualityTexts(markup)) {
      Quality q;
      q.Text = text;
      if (found.size() < links_.size()) q.Link = links_[found.size()];
      found.push_back(q);
    }
    if (found.empty()) return Fail(0, kNoVideoLine);
    qualities_ = std::move(found);
    SetProgress(60);
    const InfoBlock info = GeneralInfoBlock(markup);
    if (!info.Found) {
      // No video block: the qualities stand, the title stays as it was.
      Finish();
      view_.ShowNotice("Finish.");
      return;
    }
    FetchThumbnail(Resolved(url, info.Thumbnail), [this, title = info.Title] { FinishWithTitle(title); });
  });
}

// ---- the YouTube flow ----

void AnalysisSession::YouTubeFlow() {
  fetched_.clear();
  view_.TextsChanged();
  Script(scripts::HasDocument(), [this](const QVariant& has) {
    if (!loaded_ok_ || !has.toBool()) return Fail(0);
    SetProgress(15);
    Script(scripts::WalkFillSubmit(address_, false, true), [this](const QVariant&) {
      SetProgress(30);
      Wait(timing_.AfterSubmit, [this] { YouTubePoll(0); });
    });
  });
}

void AnalysisSession::YouTubePoll(int poll) {
  Script(scripts::Links(), [this, poll](const QVariant& value) {
    const std::string marker = VideoInfoMarker(hosts_.YouTube);
    for (const PageLink& link : LinksFrom(value))
      if (link.Address.find(marker) != std::string::npos) return YouTubeInfo(link.Address);
    // Unlike the general flow this does not fail after its last poll, the 20th. It goes straight
    // to the button, without the information document.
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

void AnalysisSession::YouTubeInfo(const std::string& link) {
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
          // The pieces "ab" and "cd" are shown as two lines but go into the page as "abcd". After
          // a failed fetch the page gets an empty text and the flow goes on.
          fetched_ += (fetched_.empty() ? "" : "\n") + c;
          text += c;
        }
        view_.TextsChanged();
        // The chunks joined: the text without its line breaks.
        std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
        Script(scripts::FillTextArea(text), [this](const QVariant&) {
          SetProgress(50);
          YouTubeAttempt(0, 0);
        });
      });
}

// `attempt` is the round, 0 or 1; `wait` counts the clicks of that round. After the tenth click
// without success it goes on as if the button had been pressed, and the scan decides.
void AnalysisSession::YouTubeAttempt(int attempt, int wait) {
  Script(scripts::ClickButton(), [this, attempt, wait](const QVariant& clicked) {
    if (!clicked.toBool() && wait + 1 < 10)
      return Wait(timing_.Poll, [this, attempt, wait] { YouTubeAttempt(attempt, wait + 1); });
    Wait(timing_.AfterButton, [this, attempt] {
      SetProgress(60);
      qualities_.clear();
      YouTubeScan(attempt, 0);
    });
  });
}

void AnalysisSession::YouTubeScan(int attempt, int poll) {
  Script(scripts::Links(), [this, attempt, poll](const QVariant& value) {
    std::vector<Quality> candidates;
    for (const PageLink& link : LinksFrom(value))
      if (auto text = YouTubeQualityText(link.Text)) candidates.push_back({*text, link.Address, "", 0});
    // The common end of a scan, with or without candidates. After 30 empty scans the button is
    // pressed again for a second round; 60 empty scans in all end the analysis, with the bar at
    // 100 and not at 0.
    auto next = [this, attempt, poll](std::vector<Quality> offered) {
      if (!offered.empty()) {
        qualities_ = std::move(offered);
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
            // A size of 0 is still an answer; only a negative one drops the link.
            if (ProbeRemoteSize(q.Link, std::nullopt, &stop) >= 0) offered.push_back(q);
          }
          return offered;
        },
        next);
  });
}

// Fetches the video's own page, not the service's, for the title and picture in its meta tags. Its
// text replaces the information document in fetched_.
void AnalysisSession::YouTubePage() {
  Work<std::string>(
      [page = address_](const std::atomic<bool>& stop) {
        FetchOptions o;
        o.Stop = &stop;
        return FetchUrlText(page, o);
      },
      [this](std::string text) {
        fetched_ = text;
        view_.TextsChanged();
        const std::vector<std::string> lines = TextLines(text);
        const std::string title = MetaContent(lines, kOgTitle);
        FetchThumbnail(Resolved(address_, MetaContent(lines, kOgImage)),
                       [this, title] { FinishWithTitle(title); });
      });
}

// ---- the fallback analyser ----

void AnalysisSession::StartFallback(const std::string& address) {
  Begin();
  analysing_ = true;
  kind_ = SiteKind::None;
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
        // Start does not reset this flag, so the notice comes once per session object, and before
        // any failure is reported.
        if (a.CookiesWithheld && !cookie_notice_shown_) {
          cookie_notice_shown_ = true;
          view_.ShowNotice(kCookiesWithheld);
        }
        if (!a.Ok) return Fail(0, AnalysisFailureLine(a.Error));
        if (a.Qualities.empty()) return Fail(0, kNoVideoLine);
        SetProgress(50);
        qualities_ = std::move(a.Qualities);
        FetchThumbnail(Resolved(address_, a.ThumbnailUrl),
                       [this, title = a.Title] { FinishWithTitle(title); });
      });
}

// ---- endings ----

void AnalysisSession::FetchThumbnail(const std::string& address, Step then) {
  // `then` follows whatever happens to the picture, so a missing or unreadable one never fails the
  // analysis. With an empty address it runs at once, inside this call.
  thumbnail_loaded_ = false;
  if (address.empty()) return then();
  Work<std::string>(
      [address](const std::atomic<bool>& stop) {
        FetchOptions o;
        o.Stop = &stop;
        return FetchUrlText(address, o);
      },
      [this, then](std::string bytes) {
        if (bytes.empty()) return then();
        QFile temp(QString::fromStdString(settings::Folders().Work + "VideoTemp.dat"));
        if (temp.open(QIODevice::WriteOnly | QIODevice::Truncate))
          temp.write(bytes.data(), qint64(bytes.size()));
        QImage picture;
        // On a failed decode thumbnail_ keeps the earlier picture; only the flag tells that it is
        // not this page's.
        if (picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()))) {
          thumbnail_ = picture;
          thumbnail_loaded_ = true;
        }
        then();
      });
}

void AnalysisSession::FinishWithTitle(const std::string& title) {
  view_.TitleFound(SanitisedTitle(title));
  Finish();
}

void AnalysisSession::Finish() {
  // The ticket is closed before the view hears of the end, so Analysing() is already false in its
  // handlers.
  Abandon();
  SetProgress(100, "Finish.");
  view_.AnalysisEnded(true);
}

void AnalysisSession::Fail(int progress, const std::string& line) {
  Abandon();
  SetProgress(progress, "Stop");
  view_.ShowNotice(kAnalysisError + (line.empty() ? "" : "\n" + line));
  view_.AnalysisEnded(false);
}

// ---- the size check before a download ----

void AnalysisSession::CheckSize(const Quality& quality, std::function<void(int64_t)> then) {
  Begin();
  starting_ = true;
  Work<int64_t>([link = quality.Link](
                    const std::atomic<bool>& stop) { return ProbeRemoteSize(link, std::nullopt, &stop); },
                [this, then = std::move(then)](int64_t size) {
                  // First, so that `then` may begin new work that is not abandoned right after.
                  Abandon();
                  then(size);
                });
}

}  // namespace download
