/*
 * Turns the arguments of a conversion into a batch of tasks and an exit code. The arguments, the
 * subtitle, the profile and the output folder are settled first, and a failure there returns
 * before a file is probed. Each file is then probed into a list item, the list is planned into the
 * runner's tasks, and the call blocks until they end. Files dropped while probing or planning are
 * reported at once and counted in `refused`, which goes into the exit code while the remaining
 * files are still converted.
 */
#include "cli/convert_command.h"

#include <filesystem>
#include <set>

#include "cli/console_batch.h"
#include "cli/options_command.h"
#include "cli/profiles_command.h"
#include "cli/subtitles_command.h"
#include "conversion/batch_plan.h"
#include "engine/ff_encoder.h"
#include "settings/program_folder.h"
#include "settings/settings_store.h"

extern "C" {
#include <libavutil/log.h>
}

namespace cli {
namespace {

constexpr const char* kUsage =
    "usage: quintara-cli convert --profile P [--out DIR] [--tasks K] [--from T] [--to T] "
    "[--subtitle FILE] [--no-subtitles] [--json] [--skip-existing]\n"
    "  [--size WxH] [--rate FPS] [--vbitrate K] [--abitrate K] [--channels N] [--samplerate HZ] [--vcodec "
    "NAME]\n"
    "  [--acodec NAME] [--] FILE...\n";

}  // namespace

int RunConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  TaskArgs a;
  std::string error;
  if (!ParseTaskArgs(args, TaskArgRules{true, true, true, true, true, true, true}, a, error)) {
    err << error << "\n" << kUsage << kExitCodesText;
    return kExitBadArgs;
  }
  // The added subtitle of every file, as the row's "Add subtitle" gives it.
  tasks::TDVDItem subtitle;
  std::string subtitle_error;
  if (!a.Subtitle.empty() && !LoadCommandLineSubtitle(a.Subtitle, subtitle, &subtitle_error)) {
    err << SubtitleLoadFailedText(a.Subtitle, subtitle_error) << "\n";
    return kExitFailed;
  }
  // ProbeTask calls this on each item it accepts, after the section is stored. With an added
  // subtitle it selects the last entry of the item's subtitle list and hands over the events
  // loaded once above; an item whose list is empty keeps its own selection.
  auto choose = [&](tasks::TDVDItem& item) {
    a.Output.ApplyTo(item);
    item.KeepSubtitles = !a.NoSubtitles;  // the settings dialog's "Subtitle: Disable"
    if (a.Subtitle.empty() || item.Subtitles.empty()) return;
    item.SubtitleIndex = int(item.Subtitles.size()) - 1;
    item.SubtitleEvents = subtitle.SubtitleEvents;
  };
  av_log_set_level(AV_LOG_QUIET);  // failures arrive as the tasks' error texts
  profiles::ProfileCatalogue catalogue;
  if (!LoadProgramCatalogue(catalogue, err)) return kExitFailed;
  if (!ChooseProfile(catalogue, a, err)) return kExitBadArgs;
  // Has to come before the first probe: it replaces the encoder names in `a.Output` by the
  // profile's own spelling, and `choose` copies them from there into the items.
  if (!a.Output.FitEncoders(catalogue.Profiles[size_t(a.Profile)], error)) {
    err << error << "\n";
    return kExitBadArgs;
  }
  std::string out_dir = a.OutDir.empty() ? settings::SettingsStore().OutputDIR() : a.OutDir;
  std::error_code ec;
  std::filesystem::create_directories(out_dir, ec);
  // This test decides, not the error of the line above, so a folder that already exists is
  // accepted.
  if (!std::filesystem::is_directory(out_dir, ec)) {
    err << "cannot create the output folder " << out_dir << "\n";
    return kExitFailed;
  }

  // Declared before the runner, which keeps using the printer and the encoder: locals are
  // destroyed in reverse order, so the watch goes first, then the runner, then these two.
  ConsoleProgress progress(err, StyleFor(a.Json, err), &out);
  engine::TFFEncoder encoder;
  conversion::BatchRunner runner(encoder, &progress);
  InterruptWatch interrupts(runner);  // from here on a signal stops the batch

  // The files as the window's list would hold them, each probed as added.
  engine::TFFDecoder decoder;
  tasks::TaskList list;
  std::vector<std::string> files;  // the argument of each list item
  std::set<std::string> sources;
  int refused = 0, skipped = 0;
  const profiles::TFormat& profile = catalogue.Profiles[size_t(a.Profile)];
  // With files A, B, C and B's output present, A is probed with number 0, B with 1, and C with 1
  // listed + 1 skipped = 2. A refused file uses up no number.
  for (const std::string& file : a.Files) {
    // A skipped file keeps its number, so that a run again over the same
    // files names each output as the first run did.
    PreparedTask t =
        ProbeTask(decoder, catalogue, a.Profile, file, list.count() + skipped, a.From, a.To, choose);
    // Remembers the path even of a file skipped further down, so naming that file a second time
    // counts as refused, not as skipped again.
    if (t.Item && !sources.insert(t.Item->SourcePath).second)
      t.Rejection = "already in the list", t.Item.reset();
    if (!t.Item) {
      err << file << ": " << t.Rejection << std::endl;
      progress.Refused(file, t.Rejection);
      ++refused;
      continue;
    }
    if (a.SkipExisting) {
      const std::string existing = settings::WithSlash(out_dir) +
                                   std::filesystem::path(t.Item->OutputNameW).stem().string() + profile.Ext;
      if (std::filesystem::exists(existing, ec)) {
        err << file << ": skipped, " << existing << " exists" << std::endl;
        progress.Skipped(file, existing);
        ++skipped;
        continue;
      }
    }
    t.Item->Checked = true;
    list.Append(std::move(t.Item));
    // Kept in step with the list: `files[i]` is the argument behind `list[i]`, which the planning
    // messages and the labels below depend on.
    files.push_back(file);
  }
  std::set<std::string> taken;
  auto build = [&](int i, conversion::BuiltTask& built) {
    conversion::BuildContext ctx = DefaultContext(profile, list[i], out_dir);
    ctx.TakenOutputs = &taken;
    if (!conversion::BuildTask(list[i], ctx, built)) return false;
    // Entered only after a successful build, so each later build sees the names given out so far
    // and a failed one reserves nothing.
    taken.insert(built.Output.FileName);
    return true;
  };
  const conversion::RunTable table =
      conversion::PlanBatch(list, runner, build, nullptr, [&](int i, const std::string& message) {
        err << files[size_t(i)] << ": " << message << std::endl;
        progress.Refused(files[size_t(i)], message);
        ++refused;
      });
  // Every return from here on goes through this, so the JSON output ends with the counts and the
  // code.
  auto finish = [&](int code) {
    progress.Summary(code);
    return code;
  };
  if (table.empty()) {
    if (skipped > 0 && refused == 0) return finish(kExitDone);  // every output is there already
    err << "no task to convert\n";
    return finish(kExitFailed);
  }
  std::vector<std::string> labels;
  // Labels follow the table and not the list, because tasks are numbered by table position and an
  // item that failed to build has shifted the later ones.
  for (const conversion::RunEntry& e : table) labels.push_back(files[size_t(e.ListIndex)]);
  progress.Name(labels);
  if (!RunToEnd(runner, a.Tasks.value_or(0), err))
    return finish(interrupts.Interrupted() ? kExitInterrupted : kExitFailed);
  std::vector<conversion::TaskOutcome> outcomes;
  for (size_t task = 0; task < table.size(); ++task) {
    outcomes.push_back(runner.Outcome(int(task)));
    // As JSON the "done" lines name the outputs.
    if (outcomes.back().Finished() && !a.Json) out << outcomes.back().Output << "\n";
  }
  out.flush();
  // An interrupt decides the code before the outcomes are looked at.
  return finish(interrupts.Interrupted() ? kExitInterrupted : ExitCodeOf(outcomes, refused));
}

}  // namespace cli
