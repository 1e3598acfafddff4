#pragma once
// The SRT and ASS reader: a subtitle file becomes the task item's list of
// timed events (TMySub) with their fonts, sorted by start time.
#include <string>
#include <vector>

#include "tasks/tdvditem.h"

namespace conversion {

// Replaces the item's SubtitleEvents by the events of `file` (an ".srt"
// name, in any letter case, is read as SRT, anything else as ASS) and sets
// its SubtitleCursor to 0. True when events were read; for ASS, when the
// file had its "[Script Info]", styles and events sections. On failure
// `reason`, when given, says why in words for the user. Main thread; the
// work is bounded by the file's size.
bool LoadSubtitleFile(const std::string& file, tasks::TDVDItem& item, std::string* reason = nullptr);

// The readers on lines already decoded (UTF-8, without line breaks); each
// appends to `events` in file order.
bool ReadAssLines(const std::vector<std::string>& lines, std::vector<tasks::TMySub>& events);
bool ReadSrtLines(const std::vector<std::string>& lines, std::vector<tasks::TMySub>& events);

// The font of SRT text and of ASS events without a known style.
tasks::TMySub DefaultSubtitleEvent();

}  // namespace conversion
