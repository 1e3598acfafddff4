#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "tasks/tdvditem.h"

namespace cli {

// "subtitles FILE": the events the subtitle reader takes from an SRT or
// ASS file, one JSON line each (start and end in microseconds, style, font
// face, size, colour, text). Returns 1 with "Subtitle is load failed.",
// the file and the reason when the file gives no events, 2 for bad
// arguments.
int RunSubtitles(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Loads `file` for burning in from the command line: the fonts the drawing
// needs come with a (window-less) GUI application, made here once.
// On failure `reason` says why.
bool LoadCommandLineSubtitle(const std::string& file, tasks::TDVDItem& item, std::string* reason = nullptr);

// "Subtitle is load failed. FILE: REASON", the command line's message.
std::string SubtitleLoadFailedText(const std::string& file, const std::string& reason);

}  // namespace cli
