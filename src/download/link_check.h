#pragma once
// What the analysis makes of the links it found and of a failed analysis:
// dead links are not offered, and a failure says what happened.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "download/page_analysis.h"

namespace download {

// Probes every quality with a direct link and keeps those that answer,
// each with the length the answer announced (0: unknown). Qualities that
// only yt-dlp fetches stay as they are. Blocks; any thread.
std::vector<Quality> DropDeadLinks(std::vector<Quality> qualities, const std::atomic<bool>& stop);

// The second line of the analysis error for what the analyser said
// ("The page could not be read (HTTP 404).", "No video was found on this
// page."); empty when it names nothing the user can act on.
std::string AnalysisFailureLine(const std::string& analyser_error);

inline constexpr const char* kNoVideoLine = "No video was found on this page.";
inline constexpr const char* kDeadLinkLine = "The video link does not answer.";

// The message the download button shows for a chosen link whose probe gave
// `size`; empty when the download goes ahead (a length of 0 downloads with
// an unknown size). The "already download" refusal is only for a link that
// does not answer while another quality of the same page downloads.
std::string ProbeRefusal(int64_t size, bool same_page_downloading);

}  // namespace download
