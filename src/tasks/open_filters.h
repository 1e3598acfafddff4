/*
 * Holds a constant table of captions and file patterns for the add-files dialog, with an enum that
 * names three entries by position. The long audio and video lists are macros, so the compiler can
 * join them into captions and combined entries.
 */
#pragma once
// The filter list of the add-files dialog, in its order.
namespace tasks {

struct OpenFilter {
  const char* Caption;
  const char* Patterns;  // ";"-separated
};

// Only string literals join by standing side by side, so a constant would not do here. A piece may
// end inside a pattern, as "*." followed by "TTA" does.
#define Q_AUDIO_PATTERNS                                                                                    \
  "*.MP3;*.AAC;*.WAV;*.WMA;*.CDA;*.FLAC;*.M4A;*.MID;*.MKA;*.MP2;*.MPA;*.MPC;*.APE;*.OFR;*.OGG;*.RA;*.WV;*." \
  "TTA;*.AC3;*.DTS"
#define Q_VIDEO_PATTERNS                                                                                     \
  "*.AVI;*.AVM;*.ASF;*.WMV;*.AVS;*.FLV;*.SWF;*.MKV;*.MOV;*.3GP;*.MP4;*.MPG;*.MPEG;*.DAT;*.OGM;*.VOB;*.RM;*." \
  "RMVB;"                                                                                                    \
  "*.TS;*.TP;*.IFO;*.NSV;*.M2TS;*.MTS"

inline constexpr int kOpenFilterCount = 13;
// Entries 10, 11 and 12 are the ones AddFilter names, so inserting an entry before them means
// changing those numbers as well as kOpenFilterCount. A count larger than the list would leave
// entries with null pointers.
inline constexpr OpenFilter kOpenFilters[kOpenFilterCount] = {
    {"AVI *.avi;*.avm;*.avs", "*.avi;*.avm;*.avs"},
    {"MPEG *.mpg;*.mpeg;*.m1v;*.mp2;*.DAT", "*.mpg;*.mpeg;*.m1v;*.mp2;*.DAT"},
    {"Windows Media *.wmv;*.wm;*.asf", "*.wmv;*.wm;*.asf"},
    {"DVD *.vob", "*.vob"},
    {"MicroSoft TV *.dvr-ms", "*.dvr-ms"},
    {"RealMedia *.rm;*.rmvb", "*.rm;*.rmvb"},
    {"Flash Video *.flv;*.swf", "*.flv;*.swf"},
    {"QuickTime *.mov", "*.mov"},
    {"Other Video Files *.mp4;*.3gp;*.mkv;*.ogm;*.ts;*.tp;*.ifo;*.nsv;*.m2ts;*.mts",
     "*.mp4;*.3gp;*.mkv;*.ogm;*.ts;*.tp;*.ifo;*.nsv;*.m2ts;*.mts"},
    {"All Supported Audio Files  " Q_AUDIO_PATTERNS, Q_AUDIO_PATTERNS},
    {"All Supported Video Files  " Q_VIDEO_PATTERNS, Q_VIDEO_PATTERNS},
    {"All Supported Files  " Q_VIDEO_PATTERNS ";" Q_AUDIO_PATTERNS ";*.M1V",
     Q_VIDEO_PATTERNS ";" Q_AUDIO_PATTERNS ";*.M1V"},
    {"All Files *.*", "*.*"},
};

#undef Q_AUDIO_PATTERNS
#undef Q_VIDEO_PATTERNS

// The filter an add command chooses first, by its place in kOpenFilters
// counted from 1.
enum class AddFilter { Audios = 10, Videos = 11, AllSupported = 12 };

}  // namespace tasks
