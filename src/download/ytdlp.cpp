/*
 * Runs yt-dlp as a child process, either to describe a page as JSON or to download one format of
 * it into a file. Both entry points refuse addresses that are not http or https, create a
 * YtDlpRun, test Ready, let Prepare build the command and then collect the output piece by piece
 * while RunChild works. The description becomes a sorted list of qualities without repeated
 * captions, and progress lines become byte counts. The parsing functions work on text alone and
 * start no process. The program override is the one piece of changeable state shared between
 * calls, and a mutex guards it.
 */
#include "download/ytdlp.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <tuple>

#include "download/child_process.h"
#include "download/http.h"

namespace download {
namespace fs = std::filesystem;
namespace {

// Guards the program override.
std::mutex program_mutex;
// Empty means that yt-dlp is searched for on the PATH.
std::string program_override;

// Gives an empty string when there is nothing to run. An override that is not an executable file
// also gives that; the PATH is not tried in its place.
QString Program() {
  std::lock_guard lock(program_mutex);
  if (program_override.empty()) return QStandardPaths::findExecutable("yt-dlp");
  const QFileInfo override(QString::fromStdString(program_override));
  return override.isFile() && override.isExecutable() ? override.absoluteFilePath() : QString();
}

// A page description beyond this is not one.
constexpr size_t kLargestAnswer = size_t(64) << 20;

// Looks at the scheme alone, in either case of letters; the rest of the address is not examined.
bool IsHttpAddress(const std::string& address) {
  const QString a = QString::fromStdString(address);
  return a.startsWith("http://", Qt::CaseInsensitive) || a.startsWith("https://", Qt::CaseInsensitive);
}

// What `program --version` prints, trimmed; empty when it cannot say.
std::string VersionOf(const QString& program) {
  // Starts a process and waits for it, up to 20 seconds.
  ChildRun run;
  run.Program = program;
  run.Arguments = {"--version"};
  run.Limit = std::chrono::seconds(20);
  std::string text;
  // The callback answers true just while the text is below 4096 bytes, far more than a version
  // needs.
  run.Output = [&](const std::string& piece) {
    text += piece;
    return text.size() < 4096;
  };
  const ChildOutcome outcome = RunChild(run);
  // A run that was cut off or failed counts as an unknown version, even if it printed something.
  if (!outcome.Exited || outcome.ExitCode != 0) return {};
  while (!text.empty() && std::isspace((unsigned char)text.back())) text.pop_back();
  return text;
}

bool CookieFileExists() {
  // With the error code, a path that cannot be examined counts as no cookie file instead of
  // throwing.
  std::error_code ec;
  return fs::is_regular_file(CookieFilePath(), ec);
}

// One run of yt-dlp: an empty home of its own, so neither the user's
// configuration nor plugins nor a netrc are read, and a copy of the cookie
// file, which yt-dlp rewrites when it ends. Versions that carry cookies over
// a redirect to another host get no cookies at all.
class YtDlpRun {
 public:
  // Test this before Prepare, which relies on both the folder and the program.
  bool Ready() const { return home_.isValid() && !program_.isEmpty(); }
  // There were cookies to pass, and this yt-dlp was too old to get them.
  bool CookiesWithheld() const { return withheld_; }

  // The common options go in front because callers end their arguments with "--" and the address.
  // Placed behind, they would be read as further addresses.
  ChildRun Prepare(QStringList arguments) {
    ChildRun run;
    run.Program = program_;
    QStringList common = {"--ignore-config", "--no-cache-dir", "--no-update", "--socket-timeout", "20"};
    const QString cookies = QString::fromStdString(CookieFilePath());
    const QString copy = home_.filePath("cookies.txt");
    if (CookieFileExists()) {
      // The version is asked for just when a cookie file exists, which saves a process start
      // otherwise. An unknown version is treated like an old one.
      if (!YtDlpKeepsCookiesToTheirHost(VersionOf(program_)))
        withheld_ = true;
      else if (QFile::copy(cookies, copy))
        common << "--cookies" << copy;
    }
    run.Arguments = common + arguments;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
      run.Environment.insert(name, home_.path());
    // Keeps Python from loading packages out of the user's own site directory; the variables
    // removed below could redirect its imports in the same way.
    run.Environment.insert("PYTHONNOUSERSITE", "1");
    for (const char* name : {"PYTHONPATH", "PYTHONHOME", "PYTHONSTARTUP"}) run.Environment.remove(name);
    return run;
  }

 private:
  // Looked up once, so the version test and the run use the same program even if the override
  // changes in between.
  QString program_ = Program();
  // The folder is deleted with this object, the cookie copy included, so a YtDlpRun has to live
  // until RunChild has returned.
  QTemporaryDir home_;
  bool withheld_ = false;
};

// The last "ERROR:" line yt-dlp printed, else its last line.
std::string Reason(const std::string& error_output) {
  std::string last, last_error;
  size_t start = 0;
  while (start < error_output.size()) {
    // A last line without a line break makes find return npos, which min turns into the end of the
    // text. start then passes the end and the loop stops.
    size_t end = std::min(error_output.find('\n', start), error_output.size());
    std::string line = error_output.substr(start, end - start);
    // Chooses which of the two variables receives the line. For "ERROR: a" followed by "done",
    // last_error holds the first and is returned although it is not the final line.
    if (!line.empty()) (line.rfind("ERROR:", 0) == 0 ? last_error : last) = line;
    start = end + 1;
  }
  if (!last_error.empty()) return last_error;
  return last.empty() ? "no reason given" : last;
}

// A missing key or a value that is not a string gives an empty string.
std::string Text(const QJsonObject& o, const char* key) { return o.value(key).toString().toStdString(); }

// A count from outside: nothing below 0 or beyond what 64 bits hold.
int64_t Count(double d) { return d > 0 ? int64_t(std::min(d, 9.0e18)) : 0; }

// A missing key, null or a number written as a string gives 0, which the callers treat as unknown.
int64_t Number(const QJsonObject& o, const char* key) {
  const QJsonValue v = o.value(key);
  return v.isDouble() ? Count(v.toDouble()) : 0;
}

// Headers yt-dlp adds to every format; they ask nothing of the server.
bool PlainHeader(const QString& name, const QString& value, const std::string& page) {
  // The names are in lower case because the header's name is lowered before the lookup.
  static const std::set<QString> plain = {"user-agent",      "accept",         "accept-language",
                                          "accept-encoding", "accept-charset", "sec-fetch-mode"};
  if (plain.count(name.toLower())) return true;
  // The generic extractor names the page itself as the referrer.
  return name.compare("Referer", Qt::CaseInsensitive) == 0 && value.toStdString() == page;
}

// One plain GET of the format's address gives the whole file.
bool DirectLink(const QJsonObject& f, const std::string& page) {
  const std::string protocol = Text(f, "protocol");
  if ((protocol != "http" && protocol != "https") || !IsHttpAddress(Text(f, "url"))) return false;
  if (f.contains("fragments") || !f.value("cookies").toString().isEmpty()) return false;
  const QJsonObject headers = f.value("http_headers").toObject();
  // One header beyond the plain ones is enough to refuse: a simple GET would not send it and the
  // server might answer differently.
  for (auto it = headers.begin(); it != headers.end(); ++it)
    if (!PlainHeader(it.key(), it.value().toString(), page)) return false;
  return true;
}

// The values are the sort order in ParseYtDlpInfo: complete files first, then picture alone, then
// sound alone.
enum Kind { kBoth = 0, kPictureOnly = 1, kSoundOnly = 2 };

// Q is what the caller gets in the end; the other fields serve the sorting, with 0 for unknown.
struct Candidate {
  Quality Q;
  Kind K = kBoth;
  int64_t Height = 0, Width = 0, Rate = 0;
};

// The extension becomes part of the file name: letters, digits and "_" only.
bool SafeExtension(const std::string& ext) {
  // The empty test is needed because all_of is true for an empty range. The cast matters too:
  // isalnum is undefined for negative char values.
  return !ext.empty() && ext.size() <= 16 && std::all_of(ext.begin(), ext.end(), [](char c) {
    return std::isalnum((unsigned char)c) || c == '_';
  });
}

// Returns nothing for a format that cannot be offered: no id, an unusable extension, mhtml, DRM,
// or neither picture nor sound.
std::optional<Candidate> ReadFormat(const QJsonObject& f, const std::string& page) {
  Candidate c;
  c.Q.YtDlpFormat = Text(f, "format_id");
  const std::string ext = Text(f, "ext");
  const std::string vcodec = Text(f, "vcodec"), acodec = Text(f, "acodec");
  if (c.Q.YtDlpFormat.empty() || !SafeExtension(ext) || ext == "mhtml" || f.value("has_drm").toBool())
    return {};
  if (vcodec == "none" && acodec == "none") return {};  // pictures such as storyboards
  // Just the word "none" rules a track out. With "none" for the picture and "opus" for the sound
  // it is sound alone; with both fields missing it counts as complete.
  c.K = vcodec == "none" ? kSoundOnly : acodec == "none" ? kPictureOnly : kBoth;
  c.Width = Number(f, "width");
  c.Height = Number(f, "height");
  c.Rate = std::max(Number(f, "tbr"), Number(f, "abr"));
  // The exact size wins over the estimate, and 0 remains if neither is given.
  c.Q.Size = Number(f, "filesize") > 0 ? Number(f, "filesize") : Number(f, "filesize_approx");
  // This caption is also what ParseYtDlpInfo recognises duplicates by, so changing its wording
  // changes which formats are merged. An example is "mp4, 1920x1080 (video only)".
  c.Q.Text = ext;
  if (c.K == kSoundOnly)
    c.Q.Text += ", audio";
  else if (c.Width > 0 && c.Height > 0)
    c.Q.Text += ", " + std::to_string(c.Width) + "x" + std::to_string(c.Height);
  else if (c.Height > 0)
    c.Q.Text += ", " + std::to_string(c.Height) + "p";
  if (c.K == kPictureOnly) c.Q.Text += " (video only)";
  // An empty Link marks a format that a single plain GET does not deliver.
  if (DirectLink(f, page)) c.Q.Link = Text(f, "url");
  return c;
}

// A playlist page stands for its first video.
QJsonObject Video(const QJsonObject& info) {
  // Takes the first entry that has formats or an address of its own, skipping nulls. If none has,
  // the empty object leads to the "no format" error in ParseYtDlpInfo.
  if (info.value("_type").toString() != "playlist") return info;
  for (const QJsonValue& e : info.value("entries").toArray())
    if (e.isObject() && (e.toObject().contains("formats") || e.toObject().contains("url")))
      return e.toObject();
  return {};
}

std::string Thumbnail(const QJsonObject& video) {
  std::string url = Text(video, "thumbnail");
  const QJsonArray all = video.value("thumbnails").toArray();
  // yt-dlp lists its thumbnails worst first.
  if (url.empty() && !all.isEmpty()) url = Text(all.last().toObject(), "url");
  return IsHttpAddress(url) ? url : std::string();
}

}  // namespace

bool YtDlpAvailable() { return !Program().isEmpty(); }

bool YtDlpKeepsCookiesToTheirHost(const std::string& version) {
  // "YYYY.MM.DD", perhaps followed by ".N" or a suffix.
  int y = 0, m = 0, d = 0;
  // What follows the day is ignored. An empty or differently shaped version answers false, so
  // cookies are then held back.
  if (std::sscanf(version.c_str(), "%4d.%2d.%2d", &y, &m, &d) != 3) return false;
  // Compares year, month and day as numbers in that order: 2023.07.06 passes, 2023.03.04 does not.
  return std::tuple(y, m, d) >= std::tuple(2023, 7, 6);
}

// An empty string returns to the PATH search. A YtDlpRun that already exists keeps the program it
// found.
void SetYtDlpProgram(const std::string& program) {
  std::lock_guard lock(program_mutex);
  program_override = program;
}

PageAnalysis ParseYtDlpInfo(const std::string& json, const std::string& page) {
  PageAnalysis out;
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) {
    out.Error = "yt-dlp answered something that is not a page description";
    return out;
  }
  const QJsonObject video = Video(doc.object());
  out.Title = Text(video, "title");
  out.ThumbnailUrl = Thumbnail(video);
  QJsonArray formats = video.value("formats").toArray();
  // A page with a single file may describe it in the video object itself, which is then read as
  // its own format.
  if (formats.isEmpty() && video.contains("url")) formats.append(video);
  std::vector<Candidate> found;
  for (const QJsonValue& f : formats)
    if (auto c = f.isObject() ? ReadFormat(f.toObject(), page) : std::nullopt) found.push_back(std::move(*c));
  // Negated numbers put the larger first, and Count keeps them within a range that can be negated.
  // At equal size a format with a direct link precedes one without, ahead of the rate; remaining
  // ties keep yt-dlp's order.
  std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
    return std::tuple(a.K, -a.Height, -a.Width, a.Q.Link.empty(), -a.Rate) <
           std::tuple(b.K, -b.Height, -b.Width, b.Q.Link.empty(), -b.Rate);
  });
  // The first of each caption wins, which after the sort is the preferred one. Of two "mp4,
  // 1920x1080" entries, one linked at rate 3000 and one unlinked at 5000, the linked one stays.
  std::set<std::string> seen;
  for (Candidate& c : found)
    if (seen.insert(c.Q.Text).second) out.Qualities.push_back(std::move(c.Q));
  out.Ok = !out.Qualities.empty();
  if (!out.Ok) out.Error = "yt-dlp found no format to download on the page";
  return out;
}

// Blocks the calling thread until the child ends, the stop flag is raised or the limit passes.
PageAnalysis AnalyseWithYtDlp(const std::string& page, const std::atomic<bool>& stop, int limit_seconds) {
  PageAnalysis fail;
  if (!IsHttpAddress(page)) {
    fail.Error = "only http and https addresses are analysed";
    return fail;
  }
  YtDlpRun ytdlp;
  if (!ytdlp.Ready()) {
    fail.Error = "yt-dlp is not installed";
    return fail;
  }
  ChildRun run = ytdlp.Prepare({"-J", "--no-playlist", "--no-warnings", "--", QString::fromStdString(page)});
  // Known just after Prepare has run. It is copied to the successful result below, because
  // ParseYtDlpInfo starts from a fresh one.
  fail.CookiesWithheld = ytdlp.CookiesWithheld();
  run.Stop = &stop;
  run.Limit = std::chrono::seconds(limit_seconds);
  std::string json;
  run.Output = [&](const std::string& piece) {
    json += piece;
    return json.size() <= kLargestAnswer;
  };
  const ChildOutcome outcome = RunChild(run);
  // The size is tested ahead of Stopped, so that an answer refused for its length is reported as
  // that and not as a stop by the user.
  if (!outcome.Started)
    fail.Error = "yt-dlp could not be started";
  else if (json.size() > kLargestAnswer)
    fail.Error = "yt-dlp answered more than a page description holds";
  else if (outcome.Stopped)
    fail.Error = "stopped";
  else if (outcome.TimedOut)
    fail.Error = "yt-dlp took longer than " + std::to_string(limit_seconds) + " s";
  else if (outcome.ExitCode != 0)
    fail.Error = "yt-dlp could not read the page: " + Reason(outcome.ErrorTail);
  else {
    PageAnalysis read = ParseYtDlpInfo(json, page);
    read.CookiesWithheld = fail.CookiesWithheld;
    return read;
  }
  return fail;
}

std::optional<YtDlpProgress> ParseYtDlpProgress(const std::string& line) {
  static const std::string marker = "[quintara] ";
  // Lines without the marker at their very start are other output and give no progress.
  if (line.rfind(marker, 0) != 0) return {};
  const char* p = line.c_str() + marker.size();
  // The fields are bytes done, total and estimated total. After the marker, "1024 NA 4096.5" gives
  // 1024 done and, as the total is unknown, 4096 from the estimate.
  double values[3] = {0, 0, 0};
  for (double& v : values) {
    char* end = nullptr;
    const double d = std::strtod(p, &end);
    if (end != p) v = double(Count(d));  // "NA" stays 0
    // Where no number was read, end equals p, and the loops below step over the word to the next
    // field. Missing fields stay 0.
    p = end;
    while (*p && *p != ' ') ++p;
    while (*p == ' ') ++p;
  }
  return YtDlpProgress{int64_t(values[0]), int64_t(values[1] > 0 ? values[1] : values[2])};
}

bool FetchWithYtDlp(const YtDlpFetch& f) {
  if (!IsHttpAddress(f.Page) || f.Format.empty()) return false;
  YtDlpRun ytdlp;
  if (!ytdlp.Ready()) return false;
  std::error_code ec;
  // An old file must go first, or the size test at the end could take it for the new download.
  fs::remove(f.Path, ec);
  // -o takes a template: a "%" of the path is written "%%".
  const QString output = QString::fromStdString(fs::absolute(f.Path).string()).replace("%", "%%");
  // The template has to print the marker and the three fields in the order ParseYtDlpProgress
  // reads them. With --newline each update ends in a line break, which the splitting below depends
  // on.
  ChildRun run =
      ytdlp.Prepare({"-f", QString::fromStdString(f.Format), "--no-playlist", "--no-warnings", "--newline",
                     "--no-part", "--no-continue", "--force-overwrites", "--no-mtime", "--progress-template",
                     "download:[quintara] %(progress.downloaded_bytes)s %(progress.total_bytes)s "
                     "%(progress.total_bytes_estimate)s",
                     "-o", output, "--", QString::fromStdString(f.Page)});
  run.Stop = f.Stop;
  std::string pending;
  run.Output = [&](const std::string& piece) {
    // A piece may end in the middle of a line. The unfinished rest waits here for the next piece
    // and is parsed once its line break arrives.
    pending += piece;
    size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
      if (auto p = ParseYtDlpProgress(pending.substr(0, end)); p && f.Progress) f.Progress(p->Done, p->Total);
      pending.erase(0, end + 1);
    }
    return pending.size() < 65536;  // progress comes in short lines
  };
  const ChildOutcome outcome = RunChild(run);
  // The flag is read again because it may have been raised after the child had already finished.
  const bool stopped = outcome.Stopped || (f.Stop && f.Stop->load());
  // file_size is reached just after a clean exit. On failure it returns the largest value, which
  // is above 0, so the error code has to be tested as well.
  return !stopped && outcome.Exited && outcome.ExitCode == 0 && fs::file_size(f.Path, ec) > 0 && !ec;
}

}  // namespace download
