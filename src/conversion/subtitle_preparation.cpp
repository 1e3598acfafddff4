#include "conversion/subtitle_preparation.h"

#include <sys/stat.h>

#include <cstdio>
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

namespace {

uint64_t Fnv1a(const std::string& bytes, uint64_t h = 14695981039346656037ull) {
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

std::string Hex8(uint64_t v) {
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08x", unsigned(v ^ (v >> 32)));
  return buf;
}

// "<source file name>.<path key>": what every extraction of this source's
// streams begins with, whatever the source's state.
std::string SourceStem(const tasks::TDVDItem& item) {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(item.SourcePath, ec);
  if (ec) path = item.SourcePath;
  return std::filesystem::path(item.SourcePath).filename().string() + "." +
         Hex8(Fnv1a(path.lexically_normal().string()));
}

// The source's size and modification time: a source edited or replaced
// under its name gets another key, and so a new extraction.
std::string StateKey(const tasks::TDVDItem& item) {
  struct stat st {};
  if (stat(item.SourcePath.c_str(), &st) != 0) return "00000000";
  return Hex8(Fnv1a(std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
                    std::to_string(st.st_mtim.tv_nsec)));
}

std::string Suffix(const tasks::TDVDItem& item) { return "." + std::to_string(item.SubtitleIndex) + ".ass"; }

// Extractions of the same source stream made before the source changed.
void RemoveOutdatedExtractions(const std::string& path, const tasks::TDVDItem& item) {
  namespace fs = std::filesystem;
  const std::string stem = SourceStem(item) + "-", suffix = Suffix(item);
  const std::string current = fs::path(path).filename().string();
  std::error_code ec;
  for (fs::directory_iterator it(fs::path(path).parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name != current && name.size() == current.size() && name.rfind(stem, 0) == 0 &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      std::error_code e2;
      fs::remove(it->path(), e2);
    }
  }
}

}  // namespace

std::string ExtractedSubtitlePath(const std::string& program_folder, const tasks::TDVDItem& item) {
  return program_folder + "Subtitle/" + SourceStem(item) + "-" + StateKey(item) + Suffix(item);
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
  if (!std::filesystem::exists(path, ec)) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    RemoveOutdatedExtractions(path, item);
    const std::string& entry = *ChosenEntry(item);
    const size_t comma = entry.find(',');
    const std::string stream = comma == std::string::npos ? std::string() : entry.substr(comma + 1);
    if (!encoder.ClearTasks()) return fail();
    const int task = encoder.AddTask(item.SourcePath, {});
    if (task < 0) return fail();
    engine::TOutputOptions out;
    out.FileName = path;
    out.Options = " -c:v ass -map 0:" + stream;
    if (!encoder.SetOutput(task, out)) {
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
