/*
 * Gets the text of an embedded subtitle stream into the item before its frames are encoded or
 * shown. PrepareSubtitle runs the encoder once to write the stream to a file and then reads that
 * file, so a later call for the same source name and index goes straight to the reading. The
 * caller must hand over an idle encoder, because its task list is emptied for the extraction.
 */
#include "conversion/subtitle_preparation.h"

#include <filesystem>

#include "conversion/subtitle_reader.h"

namespace conversion {
namespace {

const std::string* ChosenEntry(const tasks::TDVDItem& item) {
  if (item.SubtitleIndex < 0 || size_t(item.SubtitleIndex) >= item.Subtitles.size()) return nullptr;
  return &item.Subtitles[size_t(item.SubtitleIndex)];
}

}  // namespace

bool ChoosesEmbeddedSubtitle(const tasks::TDVDItem& item) {
  const std::string* entry = ChosenEntry(item);
  return item.SourceExt == "MKV" && entry && *entry != "None" && *entry != "Add subtitle";
}

bool BurnsSubtitle(const tasks::TDVDItem& item) {
  const int last = int(item.Subtitles.size()) - 1;
  // Index 0 is not drawn. With three entries, a source that is not MKV draws only index 2, while
  // an MKV source draws 1 or 2.
  return item.SubtitleIndex > 0 && ((item.SourceExt == "MKV") || item.SubtitleIndex == last);
}

std::string ExtractedSubtitlePath(const std::string& program_folder, const tasks::TDVDItem& item) {
  const std::string name = std::filesystem::path(item.SourcePath).filename().string();
  // The folder is joined as plain text, so it must end with a separator: "/p/", "a.mkv" and index
  // 2 give "/p/Subtitle/a.mkv2.ass".
  return program_folder + "Subtitle/" + name + std::to_string(item.SubtitleIndex) + ".ass";
}

bool PrepareSubtitle(tasks::TDVDItem& item, engine::TFFEncoder& encoder, const std::string& program_folder,
                     SubtitleWaitView& view) {
  if (!ChoosesEmbeddedSubtitle(item)) return true;
  auto fail = [&view] {
    view.ShowMessage(kSubtitleLoadFailed);
    return false;
  };
  const std::string path = ExtractedSubtitlePath(program_folder, item);
  std::error_code ec;
  // With the error code, exists does not throw; a failed query counts as no file.
  if (!std::filesystem::exists(path, ec)) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    const std::string& entry = *ChosenEntry(item);
    // The stream number follows the first comma: an entry ending in ",3" gives "-map 0:3".
    const size_t comma = entry.find(',');
    const std::string stream = comma == std::string::npos ? std::string() : entry.substr(comma + 1);
    if (!encoder.ClearTasks()) return fail();
    const int task = encoder.AddTask(item.SourcePath, {});
    if (task < 0) return fail();
    engine::TOutputOptions out;
    out.FileName = path;
    out.Options = " -c:v ass -map 0:" + stream;
    if (!encoder.SetOutput(task, out)) {
      // The task is already in the list here, so it is taken out again before failing.
      encoder.RemoveTask(task);
      return fail();
    }
    if (!encoder.StartTask(5)) return fail();
    view.RunWaitDialog();
    encoder.Wait();
  }
  // A stream that could not be extracted (a picture subtitle, a broken
  // file) leaves no file behind: the run must not go on as if it had one.
  if (!LoadSubtitleFile(path, item)) return fail();
  item.SubtitleCursor = 0;
  return true;
}

}  // namespace conversion
