#pragma once
// The core of the add command: given the chosen files, probe and append
// each, then bring the list and the windows up to date.
#include <string>
#include <vector>

#include "engine/ff_decoder.h"
#include "tasks/source_probe.h"
#include "tasks/task_list.h"
#include "tasks/task_list_host.h"

namespace tasks {

// Adds one item per accepted file, in the given order. A file already in the
// list (same SourcePath, case-sensitive; also when chosen twice) and a
// rejected file are skipped without a report. The view's wait state brackets
// the loop (EndWait also on failure), and ProcessEvents runs between files.
// `input` gives the profile and the audio picture; its TaskCount is taken
// from the list for each file. When the list is not empty afterwards: the
// last item becomes current, the first is checked, and the view shows the
// filled list. Returns the number of items added. UI thread.
// Files the probe refused are listed in `refused`, when given, with why.
struct RefusedFile {
  std::string File;
  std::string Reason;
};
int AddSources(TaskList& list, engine::TFFDecoder& decoder, const std::vector<std::string>& files,
               const ProbeInput& input, TaskListHost& view, std::vector<RefusedFile>* refused = nullptr);

// The notice for files an add refused, or "" when it refused none:
// "2 files could not be added: a.mp4, b.mp4 (not a media file)."
std::string RefusedNotice(const std::vector<RefusedFile>& refused);

// Puts the items of an earlier session at the end of the list, as they were
// (checked states kept), and shows the filled list as AddSources does.
void AddRestoredItems(TaskList& list, std::vector<std::unique_ptr<TDVDItem>> items, TaskListHost& view);

}  // namespace tasks

namespace tasks {

// What dropping `paths` on the window adds, in order: a file as it is (the
// probe then refuses what is no media), a folder its files that the add
// command's "All Supported Files" filter shows, from every sub-folder, in
// name order (sub-folders among the files by their names). Paths that do
// not exist are left out.
std::vector<std::string> DroppedSources(const std::vector<std::string>& paths);
// True when `file`'s name matches the "All Supported Files" filter.
bool SupportedMediaName(const std::string& file);

}  // namespace tasks
