// The analysis dialog end to end: Qt WebEngine drives fake analysis services
// served on the loopback address, and the chosen quality becomes a task row.
#include "download/windows/download_dialog.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "download/link_check.h"
#include "settings/program_folder.h"
#include "settings/settings_store.h"
#include "support/fixtures.h"
#include "support/loopback_server.h"
#include "support/program_folder.h"
#include "support/recorded_messages.h"
#include "tasks/list_row_text.h"
#include "ui/vex_button.h"

using namespace download;
namespace fs = std::filesystem;

namespace {

using testsupport::FileBytes;

// PNG loses nothing, so a pixel painted Qt::red here can later be compared for exactly that
// colour.
std::string Png(QColor colour, QSize size) {
  QImage img(size, QImage::Format_RGB32);
  img.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, "PNG");
  return bytes.toStdString();
}

// The general service: a form whose submit lists the qualities of the
// address it was given, a little later, as the real services did.
const char* kSitePage = R"HTML(<html><head><title>Site analysis</title></head><body>
<form onsubmit="go(); return false;">
<input type=text name=url id=url> <input type=submit value=Analyse>
</form>
<div id=out></div>
<script>
function go() {
  var address = document.getElementById('url').value;
  if (!address || NO_LINKS) return;
  var v = encodeURIComponent(address), mark = '? DOWN' + 'LOAD ';  // the marker only in the result
  setTimeout(function () {
    document.getElementById('out').innerHTML =
      '<p><span>' + mark + 'FLV</span>: <b>320x240 low</b> <a href="/media/low.flv?v=' + v + '">? Download </a></p>' +
      '<p><span>' + mark + 'MP4</span>: <b>640x360 high</b> <a href="/media/high.mp4?v=' + v + '">? Download </a></p>' +
      INFO;
  }, 150);
}
</script></body></html>)HTML";

// The value brings its own single quotes because it replaces the bare word INFO inside a
// JavaScript expression; without them the page's script would not parse.
const char* kInfoBlock =
    R"('<div id="info" class="j"><img class="m" src="/thumb.png"><a href="/v/1">My Video: "Test" (2024)!</a></div>')";

// The YouTube service: the address goes in, a submit asks for the video's
// information document, which goes into the text area; the button then
// lists the links.
const char* kYouTubePage = R"HTML(<html><body>
<input type=text id=url><input type=submit value=Start onclick="start()">
<div id=step></div>
<textarea id=info></textarea>
<div id=out></div>
<script>
function start() {
  var m = /v=([A-Za-z0-9]+)/.exec(document.getElementById('url').value);
  if (!m) return;
  setTimeout(function () {
    document.getElementById('step').innerHTML =
      '<a href="http://' + location.host + '/get_video_info?video_id=' + m[1] + '">info</a>';
    if (!document.getElementById('convert')) {
      var b = document.createElement('input');
      b.type = 'button'; b.id = 'convert'; b.value = 'Convert'; b.onclick = convert;
      document.body.appendChild(b);
    }
  }, 100);
}
function convert() {
  if (document.getElementById('info').value.indexOf('token=secret') < 0 || NO_LINKS) return;
  setTimeout(function () {
    document.getElementById('out').innerHTML =
      '<a href="/media/yt720.mp4">Download   (mp4, 1280x720)</a> ' +
      '<a href="/missing.mp4">Download   (flv, 320x240)</a> ' +
      '<a href="/media/yt360.webm">Download   (webm, 640x360)</a> <a href="/about">About</a>';
  }, 100);
}
</script></body></html>)HTML";

// Replaces every occurrence and goes on searching behind the inserted text, so a replacement that
// contains the searched word is not replaced again. The searched word must not be empty: it would
// match at each position and the loop would not end.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Joins the dialog to a loopback server, a task list and recorded messages. A test usually calls
// Analyse, which fills the quality boxes, then Download, which adds a row to the list and an entry
// to DownloadThreads, then WaitForDownloads. Refusals and errors arrive in messages.texts, which
// keeps growing until a test clears it.
class DownloadDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::ClearSkinCache();
    profile.Ext = ".mp4";
    media = FileBytes(testsupport::Fixture("av.mp4"));
    thumbnail = Png(Qt::red, {64, 48});
    server.Put("/media/low.flv", media);
    server.Put("/media/high.mp4", media);
    server.Put("/media/yt720.mp4", media);
    server.Put("/media/yt360.webm", media);
    server.Put("/thumb.png", thumbnail);
    server.Put("/get_video_info", "status=ok&token=secret&length=2");
    // The title holds an HTML entity on purpose. It is expected back as Cats___Dogs: the entity is
    // read as one & sign, and that sign and the spaces on both sides become one underscore each.
    // Left undecoded, the letters amp would show up in the title.
    server.Handle("/watch", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(
          "<html><head>\n<meta property=\"og:title\" content=\"Cats &amp; Dogs\">\n"
          "<meta property=\"og:image\" content=\"" +
              server.Url("/thumb.png") + "\">\n</head></html>",
          "text/html");
    });
    ServeSite(true, true);
    ServeYouTube(true);

    host = server.Endpoint().substr(7);  // 127.0.0.1:port
    // The YouTube host is the loopback server itself because that flow also reads the watch page.
    // The other two names need no server: the fake service only passes the address on as text
    // inside its links.
    Link(settings::links::kYouTubeHost, host);
    Link(settings::links::kVimeoHost, "vimeo.test");
    Link(settings::links::kMetacafeHost, "mc.test");
    Link(settings::links::kYouTubeAnalysisService, host + "/yt/");  // no scheme: http:// goes in front
    Link(settings::links::kSiteAnalysisService, server.Url("/site/analyse"));  // kept as it is

    hooks.Ui = &ui_thread;
    hooks.Repaint = [this] { ++repaints; };
    hooks.ProbeInputs = [this] {
      tasks::ProbeInput in;
      in.Profile = &profile;
      in.TaskCount = list.count();
      return in;
    };
    // The dialog gets pointers and callbacks into this fixture, not values of its own. That is why
    // a test can change max_tasks_index after the dialog is built and see the new limit at the
    // next download.
    AnalysisHost h;
    h.Tasks = &list;
    h.Hooks = hooks;
    h.HideLogo = [this] { logo_hidden = true; };
    h.MaxTasksIndex = [this] { return max_tasks_index; };
    dialog = std::make_unique<TForm_download>(h);
    // The fake pages write their results 100 or 150 ms after a click. The waits here and the
    // delays in the page scripts belong together: if a wait becomes too short for its page, the
    // links are looked for before they exist.
    AnalysisTiming fast;
    fast.YouTubeStart = 300;
    fast.GeneralStart = 200;
    fast.AfterSubmit = 250;
    fast.Poll = 50;
    fast.AfterPaste = 100;
    fast.AfterButton = 150;
    dialog->SetTiming(fast);
    dialog->show();
  }

  // The order counts. Handlers that loop on release must be let go first, or they would hold the
  // server when it shuts down. Then the dialog goes, then the download threads, and the last
  // events are run while the list and the other members still exist, since those are destroyed
  // only after this method.
  void TearDown() override {
    release = true;
    dialog.reset();
    TDownloadThread::StopAll();
    QCoreApplication::processEvents();
    ui::ClearSkinCache();
  }

  // Tests also call this after the dialog has been built, and the new value takes effect: the
  // service addresses are read when an analysis starts, not when the dialog is made.
  void Link(const char* key, const std::string& value) {
    settings::SettingsStore().ini().WriteText("Links", key, value);
  }

  // Both flags are worked into the page text: links = false turns NO_LINKS into true, so go()
  // returns before it lists anything, and info = false leaves an empty string where the video
  // block would be. A later call for the same path takes the place of the handler from SetUp. The
  // page is captured by value because the handler outlives this call.
  void ServeSite(bool links, bool info) {
    const std::string page =
        Replace(Replace(kSitePage, "NO_LINKS", links ? "false" : "true"), "INFO", info ? kInfoBlock : "''");
    server.Handle("/site/analyse", [page](const httplib::Request&, httplib::Response& res) {
      res.set_content(page, "text/html");
    });
  }
  // With links = false the page still offers its information document and its button, but
  // convert() returns without listing a link, so the analysis gets as far as the last step and
  // finds nothing.
  void ServeYouTube(bool links) {
    const std::string page = Replace(kYouTubePage, "NO_LINKS", links ? "false" : "true");
    server.Handle("/yt/", [page](const httplib::Request&, httplib::Response& res) {
      res.set_content(page, "text/html");
    });
  }

  // Types the address and analyses it; true when the analysis ended.
  bool Analyse(const std::string& address, int ms = 60000) {
    dialog->Edit1->setText(QString::fromStdString(address));
    // Analysing() has to be true by the time the click returns, or the wait below would end before
    // the work has begun. A refused address leaves it false, so the wait returns true at once and
    // the refusal is found in messages.texts.
    dialog->VexButton1Click();
    return QTest::qWaitFor([&] { return !dialog->Analysing(); }, ms);
  }
  // True means only that the start is over, not that a row was added or a file written: a refused
  // download also returns true. Callers therefore check messages.texts and list.count(). The
  // quality is an index into ComboBox1, in the same order as Qualities().
  bool Download(int quality) {
    dialog->ComboBox1->setCurrentIndex(quality);
    dialog->VexButton2Click();
    return QTest::qWaitFor([&] { return !dialog->Starting(); }, 20000);
  }
  std::vector<std::string> QualityTexts() {
    std::vector<std::string> out;
    for (int i = 0; i < dialog->ComboBox1->count(); ++i)
      out.push_back(dialog->ComboBox1->itemText(i).toStdString());
    return out;
  }
  // Each entry holds its thread weakly, so a thread that is already gone counts as finished. True
  // says nothing about success, since a failed download is finished too.
  bool WaitForDownloads() {
    return QTest::qWaitFor(
        [&] {
          for (auto& s : dialog->DownloadThreads)
            if (auto t = s.Thread.lock(); t && !t->Finished()) return false;
          return true;
        },
        30000);
  }
  // Nothing is put between the parts, so the program folder has to end in a slash. An empty name
  // gives the download folder itself, with its slash, which is what create_directories and
  // RetryDownload are passed.
  std::string DownloadFile(const std::string& name) {
    return settings::ProgramFolder() + "Download_Video/" + name;
  }

  // Members are destroyed in reverse order, so the dialog would go before the list, hooks and
  // profile it points at, and this folder goes last. Keep that order when adding a member.
  testsupport::ProgramFolderScope folder{testsupport::ProgramFolderScope::kNone};
  testsupport::RecordedMessages messages;
  std::atomic<bool> release{false};  // outlives the server whose handlers wait on it
  testsupport::LoopbackServer server;
  std::string host, media, thumbnail;
  // A QObject belongs to the thread that creates it, here the test's. Calls queued to it run only
  // while the test processes events, as qWaitFor and processEvents do.
  QObject ui_thread;
  profiles::TFormat profile;
  DownloadHooks hooks;
  tasks::TaskList list;
  int repaints = 0;
  bool logo_hidden = false;
  int max_tasks_index = 4;
  std::unique_ptr<TForm_download> dialog;
};

}  // namespace

TEST_F(DownloadDialogTest, StartsWithThePlaceholderAndNothingToDownload) {
  // The placeholder is real text in the field, so Address() has to turn it into an empty address;
  // otherwise it would be analysed like something the user typed.
  EXPECT_EQ(dialog->Edit1->text().toStdString(), kPlaceholder);
  EXPECT_EQ(dialog->Address(), "");
  EXPECT_FALSE(dialog->VexButton2->isEnabled());
  EXPECT_TRUE(dialog->ComboBox1->isHidden());
  EXPECT_TRUE(dialog->VexLabel2->isHidden());
  EXPECT_TRUE(dialog->ComboBox2->isHidden());
  EXPECT_EQ(dialog->size(), QSize(600, 425));
  // A click in the address clears the placeholder; leaving it empty brings it back.
  dialog->activateWindow();
  // A widget has the focus only in the active window, so hasFocus() below would fail without this
  // wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
  QTest::mouseClick(dialog->Edit1, Qt::LeftButton);
  EXPECT_TRUE(dialog->Edit1->hasFocus());
  EXPECT_EQ(dialog->Edit1->text(), "");
  EXPECT_EQ(dialog->Edit1->palette().color(QPalette::Text), QColor(Qt::black));
  dialog->Edit2->setFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog->Edit1->text().toStdString(), kPlaceholder);
  EXPECT_EQ(dialog->Address(), "");
}

TEST_F(DownloadDialogTest, GeneralFlowEndsWithQualitiesThumbnailAndTitle) {
  const std::string address = "https://vimeo.test/12345";
  ASSERT_TRUE(Analyse(address));
  // The text after << is evaluated only when the check fails, which means that there is at least
  // one message, so front() is not called on an empty vector.
  EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
  EXPECT_EQ(QualityTexts(), (std::vector<std::string>{"FLV, 320x240 low", "MP4, 640x360 high"}));
  ASSERT_EQ(dialog->Qualities().size(), 2u);
  // The page's href is relative and comes back absolute, resolved against the service. The v part
  // is the typed address after encodeURIComponent: a colon becomes %3A and a slash %2F.
  EXPECT_EQ(dialog->Qualities()[1].Link, server.Url("/media/high.mp4?v=https%3A%2F%2Fvimeo.test%2F12345"))
      << "the service was given the address";
  EXPECT_EQ(dialog->ComboBox2->itemText(0).toStdString(), dialog->Qualities()[0].Link);
  EXPECT_EQ(dialog->ComboBox1->currentIndex(), 0);
  // Each character that is not a letter or digit becomes one underscore, and runs are not
  // shortened: the colon, space and quote after Video give three, the closing bracket and
  // exclamation mark give the two at the end.
  EXPECT_EQ(dialog->VideoTitle, "My_Video___Test___2024__");
  EXPECT_TRUE(dialog->ThumbnailLoaded);
  EXPECT_EQ(dialog->Thumbnail().size(), QSize(64, 48));
  EXPECT_EQ(FileBytes(settings::ProgramFolder() + "VideoTemp.dat"), thumbnail);
  EXPECT_EQ(dialog->AnalysisProgress, 100);
  EXPECT_EQ(dialog->AnalysisCaption, "Finish.");
  EXPECT_EQ(dialog->Kind, SiteKind::General);
  EXPECT_TRUE(dialog->VexButton2->isEnabled());
  EXPECT_TRUE(dialog->VexButton1->isEnabled());
  EXPECT_TRUE(dialog->Edit1->isEnabled());
  EXPECT_FALSE(dialog->ComboBox1->isHidden());
  EXPECT_FALSE(dialog->VexLabel2->isHidden());
  EXPECT_TRUE(dialog->ComboBox2->isHidden());
  EXPECT_TRUE(dialog->Memo1->toPlainText().contains("INPUT")) << "the page's elements were walked";
}

TEST_F(DownloadDialogTest, GeneralFlowWithoutVideoBlockKeepsTheTitle) {
  ServeSite(true, false);
  dialog->VideoTitle = "Earlier";
  // The known host sits in the query of another link, with words on both sides. The entry is still
  // accepted for the general flow, so the field need not hold a bare address.
  ASSERT_TRUE(Analyse("see http://go.example/?u=http://mc.test/watch/99/ here"));
  // Without the video block the end is told in a message, while an analysis that finds the block
  // ends silently. Tests that switch the block off and then count messages have to clear this one
  // first.
  EXPECT_EQ(messages.texts, (std::vector<std::string>{"Finish."}));
  EXPECT_EQ(QualityTexts().size(), 2u);
  EXPECT_EQ(dialog->VideoTitle, "Earlier");
  EXPECT_FALSE(dialog->ThumbnailLoaded);
  EXPECT_EQ(dialog->AnalysisProgress, 100);
  EXPECT_TRUE(dialog->VexButton2->isEnabled());
}

TEST_F(DownloadDialogTest, YouTubeFlowEndsWithProbedQualitiesThumbnailAndTitle) {
  // convert() lists its links only when the text area contains the token from /get_video_info, so
  // finding qualities at all proves that the document was fetched and pasted before the button was
  // pressed.
  ASSERT_TRUE(Analyse("http://" + host + "/watch?v=abc123"));
  EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
  EXPECT_EQ(dialog->Kind, SiteKind::YouTube);
  // The link whose size does not answer is not offered.
  EXPECT_EQ(QualityTexts(), (std::vector<std::string>{"mp4, 1280x720", "webm, 640x360"}));
  // The webm is the third link on the page but the second entry here, because the dead flv before
  // it was dropped. Both boxes must drop the same entry, or a chosen text would lead to the wrong
  // link.
  EXPECT_EQ(dialog->ComboBox2->itemText(1).toStdString(), server.Url("/media/yt360.webm"));
  EXPECT_EQ(dialog->VideoTitle, "Cats___Dogs");
  EXPECT_TRUE(dialog->ThumbnailLoaded);
  EXPECT_EQ(dialog->AnalysisCaption, "Finish.");
  EXPECT_EQ(dialog->AnalysisProgress, 100);
  EXPECT_TRUE(dialog->VexButton2->isEnabled());
  EXPECT_TRUE(dialog->Memo3->toPlainText().contains("og:title")) << "the page itself was read";
}

TEST_F(DownloadDialogTest, NoLinksEndInTheError) {
  // The service found no video on the page: the second line says so.
  const std::string no_video = std::string(kAnalysisError) + "\n" + kNoVideoLine;
  ServeSite(false, true);
  ASSERT_TRUE(Analyse("https://vimeo.test/1"));
  EXPECT_EQ(messages.texts, (std::vector<std::string>{no_video}));
  EXPECT_EQ(dialog->AnalysisCaption, "Stop");
  // The general flow sets the bar back to 0 on this error; the YouTube flow further down ends with
  // the same message but a full bar.
  EXPECT_EQ(dialog->AnalysisProgress, 0);
  EXPECT_FALSE(dialog->VexButton2->isEnabled());
  EXPECT_TRUE(dialog->VexButton1->isEnabled());
  EXPECT_TRUE(dialog->Edit1->isEnabled());
  EXPECT_TRUE(dialog->ComboBox1->isHidden());

  messages.texts.clear();
  ServeYouTube(false);
  ASSERT_TRUE(Analyse("http://" + host + "/watch?v=abc123"));
  EXPECT_EQ(messages.texts, (std::vector<std::string>{no_video}));
  EXPECT_EQ(dialog->AnalysisProgress, 100) << "the link scan's error leaves the bar full";
  EXPECT_EQ(dialog->AnalysisCaption, "Stop");
}

TEST_F(DownloadDialogTest, AServiceThatDoesNotAnswerEndsInTheError) {
  Link(settings::links::kSiteAnalysisService, "http://127.0.0.1:1/nothing");
  ASSERT_TRUE(Analyse("https://vimeo.test/1"));
  // Only the bare error is expected, without the line about a missing video: the service was never
  // reached, so nothing is known about the page.
  EXPECT_EQ(messages.texts, (std::vector<std::string>{kAnalysisError}));
  EXPECT_EQ(dialog->AnalysisCaption, "Stop");
}

TEST_F(DownloadDialogTest, UnknownAddressesAreInvalid) {
  // Each entry fails for its own reason: a host that is not in the settings, a known host without
  // a scheme, no text at all, and a known host in capitals, as the comparison respects case.
  for (const char* address : {"http://other.example/watch?v=1", "vimeo.test/1", "", "https://VIMEO.test/1"}) {
    messages.texts.clear();
    ASSERT_TRUE(Analyse(address));
    EXPECT_EQ(messages.texts, (std::vector<std::string>{kInvalidUrl})) << address;
    EXPECT_TRUE(dialog->VexButton1->isEnabled());
    EXPECT_TRUE(dialog->Edit1->isEnabled());
    EXPECT_FALSE(dialog->VexButton2->isEnabled());
  }
  // A site without its service is not analysed either.
  Link(settings::links::kSiteAnalysisService, "");
  messages.texts.clear();
  ASSERT_TRUE(Analyse("https://vimeo.test/1"));
  EXPECT_EQ(messages.texts, (std::vector<std::string>{kInvalidUrl}));
}

TEST_F(DownloadDialogTest, ClosingAbandonsTheAnalysisAndANewOneStartsClean) {
  dialog->Edit1->setText("https://vimeo.test/1");
  dialog->VexButton1Click();
  ASSERT_TRUE(dialog->Analysing());
  // Gives the analysis time to get under way, so that closing has pending work to abandon.
  QTest::qWait(100);
  dialog->reject();
  EXPECT_FALSE(dialog->Analysing());
  EXPECT_EQ(dialog->AnalysisCaption, "Stop");
  EXPECT_TRUE(dialog->VexButton1->isEnabled());
  QTest::qWait(1500);  // whatever the abandoned analysis had pending stays silent
  EXPECT_TRUE(messages.texts.empty());
  EXPECT_EQ(dialog->ComboBox1->count(), 0);

  dialog->show();
  // The same dialog object is used again, so exactly two qualities also show that the abandoned
  // run left none behind.
  ASSERT_TRUE(Analyse("https://vimeo.test/2"));
  EXPECT_TRUE(messages.texts.empty());
  EXPECT_EQ(QualityTexts().size(), 2u);
}

TEST_F(DownloadDialogTest, DownloadAddsARowAndTheFileBecomesASource) {
  ASSERT_TRUE(Analyse("https://vimeo.test/12345"));
  list.Append(std::make_unique<tasks::TDVDItem>());  // a row already there
  ASSERT_TRUE(Download(1));
  EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
  EXPECT_FALSE(dialog->isVisible()) << "the dialog closes";
  ASSERT_EQ(list.count(), 2);
  EXPECT_EQ(list.CurrentTask, 1);
  EXPECT_TRUE(logo_hidden);
  tasks::TDVDItem& row = list[1];
  EXPECT_EQ(row.DownloadLink, dialog->Qualities()[1].Link);
  EXPECT_EQ(row.SourcePage, "https://vimeo.test/12345");
  EXPECT_EQ(row.SourceSizeText, std::to_string(media.size()));
  // A 64x48 image grows by at most 130/64, about 2.03, before it fills the width, which makes it
  // roughly 97 high. The centre is sampled because a proportional fit leaves a strip of the 100
  // rows uncovered.
  EXPECT_EQ(row.Thumbnail.size(), QSize(130, 100));
  EXPECT_EQ(row.Thumbnail.pixelColor(65, 50), QColor(Qt::red)) << "the fetched thumbnail, fitted";
  EXPECT_FALSE(row.DownloadThread.expired());
  ASSERT_EQ(dialog->DownloadThreads.size(), 1u);
  // The name is the cleaned title, the number of the chosen quality and the quality's type. Row
  // and quality are both 1 here; the failed row test below tells them apart, where quality 0 goes
  // into the second row and is still called Clip0.
  EXPECT_EQ(dialog->DownloadThreads[0].Target, DownloadFile("My_Video___Test___2024__1.MP4"));

  ASSERT_TRUE(WaitForDownloads());
  // A finished thread may still have calls queued for this one, so they are run before the row is
  // checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(FileBytes(DownloadFile("My_Video___Test___2024__1.MP4")), media);
  EXPECT_FALSE(row.Downloading);
  EXPECT_EQ(row.SourcePath, DownloadFile("My_Video___Test___2024__1.MP4"));
  EXPECT_GE(repaints, 1);
}

TEST_F(DownloadDialogTest, NewRowFieldsAndTheDefaultThumbnail) {
  ServeSite(true, false);
  dialog->VideoTitle = "Clip";
  ASSERT_TRUE(Analyse("https://vimeo.test/7"));
  // Removes the "Finish." left by an analysis without the video block.
  messages.texts.clear();
  ASSERT_TRUE(Download(0));
  ASSERT_EQ(list.count(), 1);
  const tasks::TDVDItem& row = list[0];
  EXPECT_EQ(row.OutputName, "Clip0");
  EXPECT_EQ(row.SourceExt, "FLV");
  // The path stays empty while the file is on its way and is filled in once the download has
  // ended, as the test above sees.
  EXPECT_TRUE(row.SourcePath.empty());
  EXPECT_FALSE(row.Checked);
  EXPECT_TRUE(row.Downloading);
  EXPECT_EQ(row.DownloadPercent, 0);
  EXPECT_EQ(row.Thumbnail, dialog->Image_video) << "no thumbnail was fetched";
  EXPECT_EQ(dialog->DownloadThreads[0].Target, DownloadFile("Clip0.FLV"));
}

namespace {
// Plays a running download for a row. The row keeps only a weak pointer, so the test must hold the
// shared one for as long as the row should count as busy.
struct NeverEnds : tasks::DownloadControl {
  void Terminate() override {}
};
}  // namespace

TEST_F(DownloadDialogTest, DownloadRefusals) {
  ASSERT_TRUE(Analyse("https://vimeo.test/12345"));

  // The same link again, even once its download has finished.
  ASSERT_TRUE(Download(0));
  ASSERT_TRUE(WaitForDownloads());
  ASSERT_TRUE(messages.texts.empty());
  ASSERT_TRUE(Download(0));
  EXPECT_EQ(messages.texts, (std::vector<std::string>{kDuplicateLink}));
  EXPECT_EQ(list.count(), 1);

  // A link that does not answer is a dead link, and the "already download"
  // refusal is for one that does not answer while the page's other quality
  // still downloads.
  server.Handle("/media/high.mp4", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
  messages.texts.clear();
  ASSERT_TRUE(Download(1));
  EXPECT_EQ(messages.texts, (std::vector<std::string>{std::string(kAnalysisError) + "\n" + kDeadLinkLine}));
  EXPECT_EQ(list.count(), 1);
  // The link answers 404 exactly as before. The only change is a row with a live download, and
  // that alone turns the dead link message into kProbeRefused.
  list[0].Downloading = true;
  auto running = std::make_shared<NeverEnds>();
  list[0].DownloadThread = running;
  messages.texts.clear();
  ASSERT_TRUE(Download(1));
  EXPECT_EQ(messages.texts, (std::vector<std::string>{kProbeRefused}));
  EXPECT_EQ(list.count(), 1);

  // An answer without a length downloads with an unknown size.
  server.Handle("/media/high.mp4", [this](const httplib::Request&, httplib::Response& res) {
    // The provider is called again with a growing offset: the first call sends the whole file, the
    // next one finds the offset at its end and closes the stream. Chunked sending announces no
    // length, so the probe learns no size.
    res.set_chunked_content_provider("video/mp4", [this](size_t offset, httplib::DataSink& sink) {
      if (offset < media.size()) return sink.write(media.data() + offset, media.size() - offset);
      sink.done();
      return true;
    });
  });
  messages.texts.clear();
  ASSERT_TRUE(Download(1));
  EXPECT_TRUE(messages.texts.empty());
  ASSERT_EQ(list.count(), 2);
  ASSERT_TRUE(WaitForDownloads());
  EXPECT_FALSE(list[1].Downloading) << list[1].DownloadStatus;
}

TEST_F(DownloadDialogTest, MaxTasksAndTheFolderRefuseADownload) {
  server.Handle("/media/low.flv", [this](const httplib::Request&, httplib::Response& res) {
    // Promises 1048576 bytes, sends three and then waits, which keeps the download running for as
    // long as the test needs it. Once release is set, returning false breaks the answer off, so
    // this download ends without its full length.
    res.set_content_provider(1 << 20, "video/x-flv", [this](size_t offset, size_t, httplib::DataSink& sink) {
      if (offset == 0) return sink.write("FLV", 3);
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return false;
    });
  });
  ASSERT_TRUE(Analyse("https://vimeo.test/12345"));
  max_tasks_index = 0;  // one download at a time
  ASSERT_TRUE(Download(0));
  ASSERT_EQ(list.count(), 1);
  ASSERT_TRUE(Download(1));
  EXPECT_EQ(messages.texts, (std::vector<std::string>{kMaxTasks}));
  release = true;
  ASSERT_TRUE(WaitForDownloads());

  // With the download done, the limit lets the next one through; a file in
  // the folder's place stops it.
  fs::remove_all(settings::ProgramFolder() + "Download_Video");
  // The first download has created the folder, so it had to be removed before a plain file could
  // take its name. The temporary stream is closed at the end of this statement, so the file is
  // there before the next click.
  std::ofstream(settings::ProgramFolder() + "Download_Video") << "a file";
  messages.texts.clear();
  ASSERT_TRUE(Download(1));
  EXPECT_EQ(messages.texts, (std::vector<std::string>{kNoDownloadFolder}));
  // The refusal comes before a row is added, so the count is still that of the first download.
  EXPECT_EQ(list.count(), 1);
}

TEST_F(DownloadDialogTest, ADownloadNeverReplacesAFile) {
  ServeSite(true, false);
  dialog->VideoTitle = "Clip";
  ASSERT_TRUE(Analyse("https://vimeo.test/7"));
  // An ofstream does not create folders. Without this line the earlier file would not be written
  // and there would be no name to avoid.
  fs::create_directories(DownloadFile(""));
  std::ofstream(DownloadFile("Clip0.FLV")) << "an earlier download";
  ASSERT_TRUE(Download(0));
  // The row names the file it writes.
  EXPECT_EQ(tasks::DownloadTextsOf(list[list.count() - 1]).FileName, "Download Filename:Clip0_2.FLV");
  ASSERT_TRUE(WaitForDownloads());
  EXPECT_EQ(FileBytes(DownloadFile("Clip0.FLV")), "an earlier download");
  EXPECT_EQ(FileBytes(DownloadFile("Clip0_2.FLV")), media);
}

// A failed row may be retried into its file: a new download takes another
// name, and the retried download counts against the limit like any other.
TEST_F(DownloadDialogTest, AFailedRowKeepsItsNameAndARetryCountsAgainstTheLimit) {
  server.Handle("/media/stalled.flv", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(1 << 20, "video/x-flv", [this](size_t offset, size_t, httplib::DataSink& sink) {
      if (offset == 0) return sink.write("FLV", 3);
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return false;
    });
  });
  ServeSite(true, false);
  dialog->VideoTitle = "Clip";
  ASSERT_TRUE(Analyse("https://vimeo.test/7"));
  auto failed = std::make_unique<tasks::TDVDItem>();
  // A failed row has both flags set. Its OutputName and SourceExt reserve Clip0.FLV although no
  // such file is on the disk, and its link differs from the one downloaded next, so the duplicate
  // check does not step in.
  failed->Downloading = failed->DownloadFailed = true;
  failed->OutputName = "Clip0";
  failed->SourceExt = "FLV";
  failed->DownloadLink = server.Url("/media/stalled.flv");
  failed->SourcePage = "https://vimeo.test/6";
  tasks::TDVDItem& row = list.Append(std::move(failed));
  ASSERT_TRUE(Download(0));
  EXPECT_EQ(tasks::DownloadTextsOf(list[list.count() - 1]).FileName, "Download Filename:Clip0_2.FLV");
  ASSERT_TRUE(WaitForDownloads());

  // The retried link stalls until release is set, so this download is still running when the limit
  // is tested below. TearDown lets it go.
  ASSERT_TRUE(RetryDownload(row, DownloadFile(""), hooks));
  max_tasks_index = 0;  // one download at a time: the retried one
  messages.texts.clear();
  ASSERT_TRUE(Download(1));
  EXPECT_EQ(messages.texts, (std::vector<std::string>{kMaxTasks}));
  EXPECT_EQ(list.count(), 2);
}

TEST_F(DownloadDialogTest, FallbackAnalyserFillsTheDialog) {
  std::string asked;
  dialog->SetFallbackAnalyser([&](const std::string& page, const std::atomic<bool>&) {
    asked = page;
    PageAnalysis a;
    a.Ok = true;
    a.Title = "A title / with: signs";
    a.ThumbnailUrl = "/thumb.png";
    // The two entries cover both kinds: one has a direct link and no known size, the other has no
    // link, only the format 243 and a size given by the analyser.
    a.Qualities.push_back({"mp4, 1280x720", server.Url("/media/high.mp4"), "22", 0});
    a.Qualities.push_back({"webm, 640x360", "", "243", 123456});
    return a;
  });
  const std::string page = server.Url("/videos/42");
  ASSERT_TRUE(Analyse(page));
  EXPECT_TRUE(messages.texts.empty());
  EXPECT_EQ(asked, page);
  EXPECT_EQ(QualityTexts(), (std::vector<std::string>{"mp4, 1280x720", "webm, 640x360"}));
  EXPECT_EQ(dialog->ComboBox2->itemText(0).toStdString(), server.Url("/media/high.mp4"));
  // Space, slash and space become three underscores, colon and space become two.
  EXPECT_EQ(dialog->VideoTitle, "A_title___with__signs");
  EXPECT_TRUE(dialog->ThumbnailLoaded) << "a thumbnail address is read against the page";
  EXPECT_EQ(dialog->AnalysisCaption, "Finish.");
  EXPECT_TRUE(dialog->WebBrowser1 == nullptr) << "no service page was needed";

  // A quality only yt-dlp fetches is neither probed nor linked directly.
  server.Handle("/videos/42", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
  ASSERT_TRUE(Download(1));
  EXPECT_TRUE(messages.texts.empty());
  ASSERT_EQ(list.count(), 1);
  // The row's link packs the format and the page into one text, since there is no direct address
  // to store. The size beside it is the one the analyser gave.
  EXPECT_EQ(list[0].DownloadLink, "yt-dlp:243:" + page);
  EXPECT_EQ(list[0].SourceSizeText, "123456");
  EXPECT_EQ(list[0].SourceExt, "webm");
  ASSERT_TRUE(WaitForDownloads());

  // A page the analyser cannot read ends in the error, with what happened
  // on a second line when the analyser says; an address that is no web
  // address is not offered to it.
  struct Failure {
    std::string error, message;
    std::vector<Quality> qualities;
  } failures[] = {
      {"", kAnalysisError, {}},
      {"yt-dlp could not read the page: ERROR: [generic] Unable to download webpage: HTTP Error 404: Not "
       "Found",
       std::string(kAnalysisError) + "\nThe page could not be read (HTTP 404).",
       {}},
      {"yt-dlp could not read the page: ERROR: Unsupported URL: x",
       std::string(kAnalysisError) + "\n" + kNoVideoLine,
       {}},
      // Every offered link is dead: nothing is offered.
      {"", std::string(kAnalysisError) + "\n" + kNoVideoLine, {{"mp4, 1x1", server.Url("/gone.mp4"), "", 0}}},
  };
  // The download above has closed the dialog, so it is shown again for the next analyses.
  dialog->show();
  for (const Failure& f : failures) {
    dialog->SetFallbackAnalyser([&f](const std::string&, const std::atomic<bool>&) {
      PageAnalysis a;
      a.Error = f.error;
      a.Qualities = f.qualities;
      // An analysis counts as good here as soon as it has qualities. In the last case it is good,
      // but its only link is dead, and the user reads that there is no video; the first case fails
      // without a reason and gets the bare error.
      a.Ok = !f.qualities.empty();
      return a;
    });
    messages.texts.clear();
    ASSERT_TRUE(Analyse(server.Url("/videos/43")));
    EXPECT_EQ(messages.texts, (std::vector<std::string>{f.message})) << f.error;
    EXPECT_EQ(dialog->AnalysisCaption, "Stop");
  }
  messages.texts.clear();
  ASSERT_TRUE(Analyse("just words"));
  EXPECT_EQ(messages.texts, (std::vector<std::string>{kInvalidUrl}));
}

TEST_F(DownloadDialogTest, WithheldCookiesAreToldOnce) {
  dialog->SetFallbackAnalyser([&](const std::string&, const std::atomic<bool>&) {
    PageAnalysis a;
    a.Ok = true;
    a.CookiesWithheld = true;
    a.Qualities.push_back({"webm, 640x360", "", "243", 123456});
    return a;
  });
  ASSERT_TRUE(Analyse(server.Url("/videos/1")));
  ASSERT_TRUE(Analyse(server.Url("/videos/2")));
  // Both analyses report withheld cookies, yet one message is expected: the dialog remembers
  // across pages that it has told the user.
  EXPECT_EQ(messages.texts, std::vector<std::string>{kCookiesWithheld});
  EXPECT_EQ(dialog->AnalysisCaption, "Finish.");
}

TEST_F(DownloadDialogTest, FallbackIsStoppedWhenTheDialogCloses) {
  std::atomic<bool> saw_stop{false};
  // The analyser loops until the stop flag is raised, yet the click below returns, so it runs on a
  // thread of its own. That is why saw_stop is atomic.
  dialog->SetFallbackAnalyser([&](const std::string&, const std::atomic<bool>& stop) {
    while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    saw_stop = true;
    return PageAnalysis{};
  });
  dialog->Edit1->setText(QString::fromStdString(server.Url("/videos/1")));
  dialog->VexButton1Click();
  ASSERT_TRUE(dialog->Analysing());
  // The analyser cannot finish before the stop, so these values of a running analysis hold still
  // while they are checked.
  EXPECT_EQ(dialog->AnalysisProgress, 15);
  EXPECT_EQ(dialog->AnalysisCaption, "Analyzing...");
  dialog->reject();
  // The analyser writes to saw_stop, a local of this test, so the test has to see that write
  // before it returns.
  EXPECT_TRUE(QTest::qWaitFor([&] { return saw_stop.load(); }, 5000));
  QTest::qWait(100);
  EXPECT_TRUE(messages.texts.empty()) << "an abandoned analysis reports nothing";
}
