/*
 * Joins several files into one output in two runs of the same runner: first the parts that need
 * converting, then a single join task. The sources become one merged list item, from which the
 * planner makes the part tasks. The outcomes of the parts are copied into the run table, the
 * runner is cleared, and the join is added from that table. Unlike a plain conversion, one
 * rejected source ends the whole command, since the output would lack a piece.
 */
#include "cli/merge_command.h"

#include <unistd.h>

#include <filesystem>

#include "cli/console_batch.h"
#include "cli/options_command.h"
#include "cli/profiles_command.h"
#include "conversion/batch_plan.h"
#include "conversion/merge_run.h"
#include "conversion/merged_items.h"
#include "conversion/silent_track.h"
#include "engine/ff_encoder.h"
#include "settings/settings_store.h"

extern "C" {
#include <libavutil/log.h>
}

namespace fs = std::filesystem;

namespace cli {
namespace {

constexpr const char* kUsage = "usage: quintara-cli merge --profile P [--out DIR] [--json] [--] FILE...\n";

// A hidden folder beside the output holding "MergeVideo/", so the parts
// need room where the merged file goes; removed with its parts at the end.
class WorkFolder {
 public:
  // mkdtemp replaces the X's inside `pattern` itself. On failure `path_` stays empty, which is how
  // the caller learns of it and why the destructor tests it before deleting.
  explicit WorkFolder(const std::string& out_dir) {
    std::string pattern = (fs::path(out_dir) / ".quintara-merge-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
    std::error_code ec;
    if (!path_.empty()) fs::create_directories(path_ + "/MergeVideo", ec);
  }
  ~WorkFolder() {
    // The error code overload keeps a failed removal from throwing out of a destructor.
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

int RunMerge(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  TaskArgs a;
  std::string error;
  // Every source is joined whole: a section would be one rule for many files.
  const bool parsed = ParseTaskArgs(args, TaskArgRules{false, false, false, false, true}, a, error);
  if (parsed && a.Files.size() < 2) error = "a merge needs two or more files";
  // Covers both cases: ParseTaskArgs fails exactly when it has set `error`, and the count check
  // sets it after a good parse.
  if (!error.empty()) {
    err << error << "\n" << kUsage << kExitCodesText;
    return kExitBadArgs;
  }
  av_log_set_level(AV_LOG_QUIET);
  profiles::ProfileCatalogue catalogue;
  if (!LoadProgramCatalogue(catalogue, err)) return kExitFailed;
  if (!ChooseProfile(catalogue, a, err)) return kExitBadArgs;
  const std::string out_dir = a.OutDir.empty() ? settings::SettingsStore().OutputDIR() : a.OutDir;
  std::error_code ec;
  fs::create_directories(out_dir, ec);
  if (!fs::is_directory(out_dir, ec)) {
    err << "cannot create the output folder " << out_dir << "\n";
    return kExitFailed;
  }

  engine::TFFDecoder decoder;
  std::vector<std::unique_ptr<tasks::TDVDItem>> sources;
  std::vector<std::string> labels;
  for (const std::string& file : a.Files) {
    // Only the item is kept from the result, but the trial build behind it finds a source that
    // cannot be built before anything is converted.
    PreparedTask t = PrepareTask(decoder, catalogue, a.Profile, file, int(sources.size()), out_dir, nullptr);
    if (!t.Item) {
      err << file << ": " << t.Rejection << std::endl;
      return kExitFailed;
    }
    t.Item->Checked = true;
    sources.push_back(std::move(t.Item));
    labels.push_back(file);
  }
  // Created after the sources are accepted, so a rejected file leaves no folder to clear. Being
  // declared before the runner, it is destroyed after it, when no task uses the parts any more.
  WorkFolder work(out_dir);
  if (work.path().empty()) {
    err << "cannot create a work folder in " << out_dir << "\n";
    return kExitFailed;
  }
  tasks::TaskList list;
  // The merged item takes over the sources; from here they are reached through
  // `list[0].MergeSources`.
  list.Append(conversion::MakeMergedItem(0, std::move(sources), catalogue.Profiles[size_t(a.Profile)],
                                         a.Profile, QImage()));

  ConsoleProgress progress(err, StyleFor(a.Json, err), &out);
  engine::TFFEncoder encoder;
  conversion::BatchRunner runner(encoder, &progress);
  InterruptWatch interrupts(runner);  // from here on a signal stops the batch
  auto failed = [&] {
    const int code = interrupts.Interrupted() ? kExitInterrupted : kExitFailed;
    progress.Summary(code);
    return code;
  };
  conversion::SilentTrackWriter silent;
  conversion::MergeRun merge(list, encoder, silent);
  conversion::BuildContext ctx =
      DefaultContext(catalogue.Profiles[size_t(a.Profile)], *list[0].MergeSources[0], out_dir);
  // Must be set before SetContext, whose lambda holds its own copy of `ctx` and would miss a later
  // change.
  ctx.ProgramFolder = work.path();
  merge.SetContext([ctx] { return ctx; });
  bool rejected = false;
  // A refusal during planning arrives here as text, not through PlanBatch's own message callback,
  // which is left empty below.
  merge.SetNotice([&](const std::string& text) {
    err << text << std::endl;
    rejected = true;
  });
  merge.SetMergePending(true);

  conversion::RunTable table =
      conversion::PlanBatch(list, runner, nullptr, &merge, [](int, const std::string&) {});
  if (rejected) return kExitFailed;
  std::vector<conversion::TaskOutcome> outcomes;
  // Sources joined as they are leave no parts to convert.
  if (!table.empty()) {
    progress.Name(labels, false);  // the parts are temporary files: not named
    // One run slot per part up to ten: 3 parts run 3 at once, 12 parts run 10.
    if (!RunToEnd(runner, std::min(10, int(table.size())), err)) return failed();
    for (size_t i = 0; i < table.size(); ++i) {
      outcomes.push_back(runner.Outcome(int(i)));
      // AddJoinTasks gets the table and not the outcomes, so the result of each part has to be
      // noted in it.
      table[i].Finished = outcomes.back().Finished();
    }
  }
  // The outcomes have to be read before this. Clearing lets the join be task 0, as Name and
  // Outcome(0) below expect.
  runner.Clear();
  // Parts that finished short of their source do not stop the merge; their outcomes stay in the
  // vector, so the final code can still report them.
  if ((!outcomes.empty() && ExitCodeOf(outcomes, 0) == kExitFailed) || merge.AddJoinTasks(table) != 1)
    return failed();
  progress.Name({list[0].OutputName});
  if (!RunToEnd(runner, 1, err)) return failed();
  const conversion::TaskOutcome joined = runner.Outcome(0);
  if (joined.Finished() && !a.Json) out << joined.Output << "\n";
  out.flush();
  outcomes.push_back(joined);
  const int code = interrupts.Interrupted() ? kExitInterrupted : ExitCodeOf(outcomes, 0);
  progress.Summary(code);
  return code;
}

}  // namespace cli
