#pragma once
// yt-dlp, the optional program that reads the pages no configured analysis
// service knows, and fetches the formats that need more than one plain
// request. It always runs as a child process from an argument vector, never
// through a shell; the page address comes after "--". The user's yt-dlp
// configuration, plugins, cache and update check stay out of it, and the
// cookie file reaches it as a private copy (yt-dlp writes its jar back).
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "download/page_analysis.h"

namespace download {

// The program is installed (found on PATH). Any thread.
bool YtDlpAvailable();

// The program run instead of "yt-dlp" from PATH; empty restores that.
// Tests point it at stand-ins. Set it before any analysis or fetch runs.
void SetYtDlpProgram(const std::string& program);

// Whether a yt-dlp of this `--version` keeps cookies from a cookie file to
// their own host across redirects (2023.07.06 and later). Older ones copy
// them into the headers of a redirect to another host, so they get none.
bool YtDlpKeepsCookiesToTheirHost(const std::string& version);

// Runs `yt-dlp -J` on `page` and turns its answer into the dialog's result.
// Blocks the calling thread (any thread) for at most `limit_seconds`, and
// ends the child at once when `stop` turns true. Only http and https
// addresses are handed over. Ok is false, with the reason in Error, when the
// program is missing, fails, answers something unreadable or offers nothing.
PageAnalysis AnalyseWithYtDlp(const std::string& page, const std::atomic<bool>& stop, int limit_seconds = 60);

// yt-dlp's -J document as the dialog's result: the title, the thumbnail and
// one quality per distinct text ("mp4, 1280x720", "m4a, audio"), those with
// both sound and picture first, then picture only, then sound only, the best
// of each first. A format that one plain http(s) request fetches gets a Link;
// the others (manifests, fragments, extra headers) only their YtDlpFormat.
PageAnalysis ParseYtDlpInfo(const std::string& json, const std::string& page);

struct YtDlpFetch {
  std::string Page;    // the analysed address
  std::string Format;  // yt-dlp's format id
  std::string Path;    // the file written, replaced when it exists
  // Called on the fetching thread with the bytes so far and the total
  // (0 while unknown).
  std::function<void(int64_t, int64_t)> Progress;
  const std::atomic<bool>* Stop = nullptr;  // ends the child: SIGTERM, then SIGKILL
};

// Fetches one format of the page through yt-dlp. True when yt-dlp ended
// well, no stop was asked for and the file holds bytes. Blocks; any thread.
bool FetchWithYtDlp(const YtDlpFetch& fetch);

// One progress line of the fetch: the bytes so far and the total (the exact
// total, else yt-dlp's estimate, else 0). Nothing for other lines.
struct YtDlpProgress {
  int64_t Done = 0;
  int64_t Total = 0;
};
std::optional<YtDlpProgress> ParseYtDlpProgress(const std::string& line);

}  // namespace download
