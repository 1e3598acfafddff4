/*
 * Turns file names into task items and brings the view up to date. DroppedSources expands dropped
 * folders into a flat list of names, AddSources probes each name and appends what the probe
 * accepts, and RefusedNotice words the rest for the user. Restored items skip the probe but end in
 * the same ShowFilledList step, which needs a list that is not empty.
 */
#include "tasks/add_sources.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "tasks/open_filters.h"
#include "tasks/text_helpers.h"

namespace tasks {
namespace {

// Ties EndWait to the end of a scope, so the wait state also ends when a probe or an event handler
// throws.
class WaitScope {
 public:
  explicit WaitScope(TaskListHost& view) : view_(view) { view_.BeginWait(); }
  ~WaitScope() {
    // An exception that leaves a destructor ends the program, so a failing EndWait is swallowed
    // here.
    try {
      view_.EndWait();
    } catch (...) {
    }
  }
  // A copy would call EndWait a second time for one BeginWait.
  WaitScope(const WaitScope&) = delete;
  WaitScope& operator=(const WaitScope&) = delete;

 private:
  TaskListHost& view_;
};

}  // namespace

namespace {

// The last item becomes current and the view shows the filled list.
void ShowFilledList(TaskList& list, TaskListHost& view) {
  view.ShowLogo(false);
  // Must come before the calls below that work on list.Current(), which is dereferenced without a
  // test.
  list.CurrentTask = list.count() - 1;
  view.RepaintList();
  view.SetPreviewDuration(ClockText(list.Current()->Duration));
  view.ClosePlayerFile();
  view.SetListCommandsEnabled(true);
  view.LoadOutputSettings(*list.Current());
}

}  // namespace

int AddSources(TaskList& list, engine::TFFDecoder& decoder, const std::vector<std::string>& files,
               const ProbeInput& input, TaskListHost& view, std::vector<RefusedFile>* refused) {
  int added = 0;
  {
    // The inner block ends the wait state before the filled list is shown.
    WaitScope wait(view);
    for (const std::string& file : files) {
      view.ProcessEvents();
      // Asked anew for each file, after the earlier ones were appended, so a name given twice is
      // caught the second time. It does not count as refused.
      if (list.HasSource(file)) continue;
      ProbeInput in = input;
      in.TaskCount = list.count();
      ProbeOutcome outcome = Probe(decoder, file, in);
      if (!outcome.Item) {
        if (refused) refused->push_back({file, outcome.Rejection});
        continue;
      }
      list.Append(std::move(outcome.Item));
      ++added;
    }
  }
  // Tests the list, not `added`: when all files were refused but older items exist, the view is
  // still refreshed and the last item becomes current.
  if (list.empty()) return added;
  list[0].Checked = true;
  ShowFilledList(list, view);
  return added;
}

namespace {

// The probe's reason as a user reads it; the engine's own words otherwise.
std::string ReadableReason(const std::string& why) {
  // The first match wins, and the search minds letter case.
  auto has = [&](const char* s) { return why.find(s) != std::string::npos; };
  if (has("Invalid data") || has("no media") || has("not a media")) return "not a media file";
  if (has("No such file")) return "the file does not exist";
  if (has("Permission denied")) return "the file cannot be read";
  if (has("first picture")) return "its pictures cannot be decoded";
  return why;
}

}  // namespace

std::string RefusedNotice(const std::vector<RefusedFile>& refused) {
  if (refused.empty()) return {};
  // One refused "/v/a.txt" with the reason "Invalid data found" gives "1 file could not be added:
  // a.txt (not a media file)."
  std::string text =
      std::to_string(refused.size()) + (refused.size() == 1 ? " file" : " files") + " could not be added: ";
  for (size_t i = 0; i < refused.size(); ++i) {
    if (i) text += ", ";
    text += std::filesystem::path(refused[i].File).filename().string();
    const std::string reason = ReadableReason(refused[i].Reason);
    if (!reason.empty()) text += " (" + reason + ")";
  }
  return text + ".";
}

void AddRestoredItems(TaskList& list, std::vector<std::unique_ptr<TDVDItem>> items, TaskListHost& view) {
  for (auto& item : items) list.Append(std::move(item));
  if (!list.empty()) ShowFilledList(list, view);
}

namespace {

namespace fs = std::filesystem;

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// plain char can hold for bytes above 127.
std::string LowerText(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// Built once, at the first call, from the filter's pattern text: "*.avi;*.MP4" becomes ".avi" and
// ".mp4".
const std::set<std::string>& SupportedExtensions() {
  static const std::set<std::string> extensions = [] {
    std::set<std::string> out;
    std::string patterns = kOpenFilters[int(AddFilter::AllSupported) - 1].Patterns;
    size_t start = 0;
    while (start <= patterns.size()) {
      size_t end = patterns.find(';', start);
      std::string p = patterns.substr(start, end == std::string::npos ? std::string::npos : end - start);
      // Keeps the dot, as path::extension() does in SupportedMediaName. The empty piece after a
      // closing ";" fails the "*." test and is dropped.
      if (p.rfind("*.", 0) == 0) out.insert(LowerText(p.substr(1)));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return out;
  }();
  return extensions;
}

void AddFolder(const fs::path& folder, std::vector<std::string>& out, int depth) {
  // A link loop cannot send the walk round for ever.
  if (depth > 64) return;
  std::error_code ec;
  // Collected before use because directory_iterator gives entries in no fixed order. A folder that
  // cannot be opened yields none.
  std::vector<fs::directory_entry> entries;
  for (const auto& e : fs::directory_iterator(folder, fs::directory_options::skip_permission_denied, ec))
    entries.push_back(e);
  // Name order as a file manager shows it: letter case aside.
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    std::string x = a.path().filename().string(), y = b.path().filename().string();
    std::string lx = LowerText(x), ly = LowerText(y);
    // Names equal but for case fall back to the exact text, so "A.avi" comes before "a.avi" and
    // the order stays the same from run to run.
    return lx != ly ? lx < ly : x < y;
  });
  for (const auto& e : entries) {
    // is_directory follows links, so a link to a folder is walked too; the depth limit is what
    // ends a loop.
    if (e.is_directory(ec))
      AddFolder(e.path(), out, depth + 1);
    else if (e.is_regular_file(ec) && SupportedMediaName(e.path().string()))
      out.push_back(e.path().string());
  }
}

}  // namespace

bool SupportedMediaName(const std::string& file) {
  return SupportedExtensions().count(LowerText(fs::path(file).extension().string())) > 0;
}

// A folder dropped together with one of its own files can list that file twice; AddSources skips
// the repeat when both paths are spelled alike.
std::vector<std::string> DroppedSources(const std::vector<std::string>& paths) {
  std::vector<std::string> out;
  for (const std::string& p : paths) {
    std::error_code ec;
    if (fs::is_directory(p, ec))
      AddFolder(p, out, 0);
    else if (fs::is_regular_file(p, ec))
      out.push_back(p);
  }
  return out;
}

}  // namespace tasks
