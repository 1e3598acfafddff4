#pragma once
// Preparing an item's chosen embedded subtitle before a run or a preview:
// the Matroska subtitle stream is extracted once, by the encoder, to an
// ASS file in the program's Subtitle folder and read into the item.
#include <string>

#include "engine/ff_encoder.h"
#include "tasks/tdvditem.h"

namespace conversion {

inline constexpr const char* kSubtitleLoadFailed = "Subtitle is load failed.";

// What the extraction shows the user; UI thread.
class SubtitleWaitView {
 public:
  virtual ~SubtitleWaitView() = default;
  virtual void ShowMessage(const std::string& text) = 0;
  // Shows the subtitle wait dialog modally until the encoder's batch ends
  // (its progress and end events are the dialog's while it shows).
  virtual void RunWaitDialog() = 0;
};

// The item's choice is an embedded stream of a Matroska source (neither
// "None" nor "Add subtitle").
bool ChoosesEmbeddedSubtitle(const tasks::TDVDItem& item);

// The item's choice is drawn into its frames: an embedded stream of a
// Matroska source, or the added file ("Add subtitle", the last entry).
bool BurnsSubtitle(const tasks::TDVDItem& item);

// "<work folder>Subtitle/<source file name>.<P>-<S>.<SubtitleIndex>.ass",
// P a key of the source's full path, S of its size and modification time:
// a source of the same name in another folder, or the same file changed,
// never reads another's extraction. The work folder is UserFolders::Work.
std::string ExtractedSubtitlePath(const std::string& program_folder, const tasks::TDVDItem& item);

// For an item that chooses an embedded stream: extracts it unless its file
// exists, then loads that file into the item. Any failure shows
// "Subtitle is load failed." and gives false. Other items: true at once.
// Uses (and clears) the encoder's task list; the encoder must be idle.
bool PrepareSubtitle(tasks::TDVDItem& item, engine::TFFEncoder& encoder, const std::string& program_folder,
                     SubtitleWaitView& view);

}  // namespace conversion
