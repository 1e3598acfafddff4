/*
 * Drops qualities whose links are dead and turns probe results and analyser errors into text for
 * the user. It relies on ProbeRemoteSize giving a negative size for a dead link and 0 for a live
 * one of unknown length.
 */
#include "download/link_check.h"

#include <regex>

#include "download/http.h"
#include "download/service_analysis.h"

namespace download {

std::vector<Quality> DropDeadLinks(std::vector<Quality> qualities, const std::atomic<bool>& stop) {
  std::vector<Quality> alive;
  for (Quality& q : qualities) {
    // A stop returns only the qualities handled so far, so the list may then be incomplete.
    if (stop) break;
    if (q.Link.empty()) {
      alive.push_back(std::move(q));
      continue;
    }
    const int64_t size = ProbeRemoteSize(q.Link, std::nullopt, &stop);
    if (size < 0) continue;
    q.Size = size;
    alive.push_back(std::move(q));
  }
  return alive;
}

std::string AnalysisFailureLine(const std::string& error) {
  static const std::regex http(R"(HTTP Error ([0-9]{3}))");
  // "HTTP Error 404: Not Found" yields "404". This test comes first, so a status wins over the
  // no-video phrases.
  std::smatch m;
  if (std::regex_search(error, m, http)) return "The page could not be read (HTTP " + m[1].str() + ").";
  if (error.find("Unsupported URL") != std::string::npos || error.find("no format") != std::string::npos ||
      error.find("No video") != std::string::npos)
    return kNoVideoLine;
  return {};
}

std::string ProbeRefusal(int64_t size, bool same_page_downloading) {
  if (size >= 0) return {};
  if (same_page_downloading) return kProbeRefused;
  return std::string(kAnalysisError) + "\n" + kDeadLinkLine;
}

}  // namespace download
