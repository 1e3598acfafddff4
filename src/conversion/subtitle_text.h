#pragma once
// Text helpers of the subtitle reader: the file's bytes as UTF-8 lines,
// clock texts and comma-separated fields.
#include <cstdint>
#include <string>
#include <vector>

namespace conversion {

// Files larger than this are not read as subtitles (a subtitle file of a
// feature film is well under 1 MB).
constexpr int64_t kMaxSubtitleFileBytes = 64 * 1024 * 1024;

// Reads `file` into UTF-8 lines. UTF-16 LE (FF FE) and BE (FE FF) are
// converted; a UTF-8 byte-order mark is skipped; bytes that are not valid
// UTF-8 are read as GBK when they decode as GBK without errors, else as
// Windows-1252. Lines end at CR LF, LF or CR; a last line without a break
// counts when it is not empty. False when the file cannot be read, is no
// regular file (a folder, a FIFO, a device: refused at once, never waited
// on) or is larger than kMaxSubtitleFileBytes; then `reason`, when given,
// says which.
bool ReadUnicodeFile(const std::string& file, std::vector<std::string>& lines, std::string* reason = nullptr);

// The same rules on bytes already in memory.
std::vector<std::string> DecodeSubtitleText(const std::string& bytes);

// "H:MM:SS.ss" (hours, minutes, seconds with a "." decimal point) to
// microseconds; -1 when the text has 7 characters or fewer, does not have
// exactly three parts, or a part is not an unsigned decimal number.
int64_t ParseClockText(const std::string& text);

// Field n of a comma-separated text (n = 0: before the first comma); with
// `to_end`, from that field to the end of the text. Empty past the end.
std::string CommaField(const std::string& text, int n, bool to_end = false);

// The number of commas in `text`.
int CommaCount(const std::string& text);

// `text` without leading and trailing blanks and tabs.
std::string TrimBlanks(const std::string& text);

}  // namespace conversion
