#include "cli/options_command.h"

#include <charconv>
#include <filesystem>

#include "cli/profiles_command.h"
#include "settings/settings_store.h"
#include "tasks/output_settings_fill.h"
#include "tasks/source_probe.h"

extern "C" {
#include <libavutil/log.h>
}

namespace cli {
namespace {

bool ReadInt(const std::string& text, int& value) {
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && p == text.data() + text.size() && !text.empty();
}

std::string Absolute(const std::string& file) {
  std::error_code ec;
  std::filesystem::path abs = std::filesystem::absolute(file, ec);
  return ec ? file : abs.lexically_normal().string();
}

}  // namespace

// What the settings dialog and the options dialog hold for a fresh item.
conversion::BuildContext DefaultContext(const profiles::TFormat& profile, tasks::TDVDItem& item,
                                        const std::string& out_dir) {
  profiles::TFormat shown = profile;
  tasks::OutputSettingsFill fill = tasks::FillOutputSettings(shown, item);
  conversion::BuildContext ctx;
  if (fill.Norm.Selected >= 0) ctx.Norm = fill.Norm.Items[size_t(fill.Norm.Selected)];
  ctx.FirstAudioEncoderChosen = fill.Audio_Encoder.Selected <= 0;
  settings::SettingsStore store;
  ctx.CoreIndex = store.CpuCore();
  ctx.OutputFolder = out_dir.empty() ? store.OutputDIR() : out_dir;
  return ctx;
}

bool ParseTaskArgs(const std::vector<std::string>& args, bool allow_tasks, TaskArgs& out, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool takes_value = a == "--profile" || a == "--out" || (allow_tasks && a == "--tasks");
    if (!takes_value) {
      if (a.rfind("--", 0) == 0) {
        error = "unknown option " + a;
        return false;
      }
      out.Files.push_back(a);
      continue;
    }
    if (i + 1 >= args.size()) {
      error = a + " needs a value";
      return false;
    }
    const std::string& v = args[++i];
    int n = 0;
    if (a == "--out") {
      out.OutDir = v;
    } else if (!ReadInt(v, n) || (a == "--tasks" && n < 1) || n < 0) {
      error = "bad value " + v + " for " + a;
      return false;
    } else if (a == "--profile") {
      out.Profile = n;
    } else {
      out.Tasks = n;
    }
  }
  if (out.Profile < 0) error = "--profile N is required";
  else if (out.Files.empty()) error = "no file given";
  return error.empty();
}

PreparedTask PrepareTask(engine::TFFDecoder& decoder, profiles::ProfileCatalogue& catalogue, int profile,
                         const std::string& file, int task_count, const std::string& out_dir,
                         const std::set<std::string>* taken, const std::function<void(tasks::TDVDItem&)>& choose) {
  PreparedTask t;
  catalogue.CurrentProfile = profile;
  tasks::ProbeInput in;
  in.Profile = &catalogue.Profiles.at(size_t(profile));
  in.ProfileIndex = profile;
  in.TaskCount = task_count;
  tasks::ProbeOutcome probed = tasks::Probe(decoder, Absolute(file), in);
  if (!probed.Item) {
    t.Rejection = probed.Rejection.empty() ? "not a media file" : probed.Rejection;
    return t;
  }
  t.Item = std::move(probed.Item);
  if (choose) choose(*t.Item);
  conversion::BuildContext ctx = DefaultContext(*in.Profile, *t.Item, out_dir);
  ctx.ForcedInputFormat = decoder.ForcedFormatName();
  ctx.TakenOutputs = taken;
  conversion::OutputBuildNotes notes;
  if (!conversion::BuildOutputOptions(*t.Item, ctx, t.Output, &notes)) {
    t.Rejection = "nothing to build for this item";
    t.Item.reset();
    return t;
  }
  t.Input = conversion::BuildInputOptions(*t.Item, ctx);
  t.RequestedThreads = notes.RequestedThreads;
  return t;
}

int RunOptions(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  TaskArgs a;
  std::string error;
  if (!ParseTaskArgs(args, false, a, error) || a.Files.size() != 1) {
    err << (error.empty() ? "one file expected" : error)
        << "\nusage: quintara-cli options --profile N [--out DIR] FILE\n";
    return 2;
  }
  av_log_set_level(AV_LOG_QUIET);
  profiles::ProfileCatalogue catalogue;
  if (!LoadProgramCatalogue(catalogue, err)) return 1;
  if (!catalogue.Valid(a.Profile)) {
    err << "no profile " << a.Profile << " (the catalogue has " << catalogue.Profiles.size() << ")\n";
    return 2;
  }
  engine::TFFDecoder decoder;
  PreparedTask t = PrepareTask(decoder, catalogue, a.Profile, a.Files[0], 0, a.OutDir, nullptr);
  if (!t.Item) {
    err << a.Files[0] << ": " << t.Rejection << "\n";
    return 1;
  }
  out << "input_options=" << t.Input.Options.Options << "\n"
      << "output_options=" << t.Output.Options << "\n"
      << "output_file=" << t.Output.FileName << "\n";
  out.flush();
  return 0;
}

}  // namespace cli
