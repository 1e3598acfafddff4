#pragma once
// "options": the option strings the argument builder makes for a file, and
// the pieces that "convert" shares with it (arguments, probing, building).
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "conversion/argument_builder.h"
#include "conversion/task_build.h"
#include "engine/ff_decoder.h"
#include "profiles/profile_catalogue.h"
#include "tasks/tdvditem.h"

namespace cli {

// Output values for one run in place of the profile's: --size WxH,
// --rate FPS, --vbitrate K, --abitrate K (kilobits), --channels N,
// --samplerate HZ, --vcodec NAME, --acodec NAME. Unset: the profile's.
struct OutputChoices {
  std::optional<int> Width, Height;
  std::optional<double> FrameRate;
  std::optional<int64_t> VideoBitrate, AudioBitrate, SampleRate;  // bits per second, Hz
  std::optional<int> Channels;
  int Quality = 0;  // --quality high|standard|small (profiles/quality.h); 0 none
  std::string VideoEncoder, AudioEncoder;

  // Checks the encoders against the profile's lists, taking the list's
  // spelling, and that the video encoder offers a quality asked for; false
  // with the reason and the choices in `error`.
  bool FitEncoders(const profiles::TFormat& profile, std::string& error);
  // Writes the values into a probed item, as the settings dialog would.
  void ApplyTo(tasks::TDVDItem& item) const;
};

// The arguments of "options", "convert" and "merge".
struct TaskArgs {
  std::string ProfileArg;           // --profile N|NAME (required)
  int Profile = -1;                 // the profile it names, set by ChooseProfile
  std::string OutDir;               // --out DIR; empty: the stored output folder
  std::optional<int> Tasks;         // --tasks K
  std::optional<int64_t> From, To;  // --from T, --to T: the section, microseconds
  std::string Subtitle;             // --subtitle FILE
  bool NoSubtitles = false;         // --no-subtitles
  bool Json = false;                // --json: the progress as JSON lines on stdout
  bool SkipExisting = false;        // --skip-existing
  OutputChoices Output;
  std::vector<std::string> Files;
};

// The options a command takes beside --profile and --out.
struct TaskArgRules {
  bool Tasks = false;         // --tasks
  bool Section = true;        // --from, --to
  bool Subtitle = false;      // --subtitle
  bool NoSubtitles = false;   // --no-subtitles
  bool Json = false;          // --json
  bool SkipExisting = false;  // --skip-existing
  bool Output = false;        // the OutputChoices options
};

// A time argument: seconds ("12.5") or "HH:MM:SS" with optional ".mmm"
// (minutes and seconds below 60). False for anything else or a negative time.
bool ParseTimeArg(const std::string& text, int64_t& us);

// Parses `args`; false with a message in `error` for an unknown or repeated
// option, a missing value (a value may not start with "--") or a bad one.
// "--" ends the options: every argument after it is a file.
bool ParseTaskArgs(const std::vector<std::string>& args, const TaskArgRules& rules, TaskArgs& out,
                   std::string& error);

// Sets `args.Profile` to the profile `args.ProfileArg` names; false with
// the reason on `err` when it names none or more than one.
bool ChooseProfile(const profiles::ProfileCatalogue& catalogue, TaskArgs& args, std::ostream& err);

// The builder's context for `item` as the settings dialog and the options
// dialog hold it for a fresh item (VBR off, the profile's norm, the stored
// core number), writing to `out_dir` (empty: the stored output folder).
conversion::BuildContext DefaultContext(const profiles::TFormat& profile, tasks::TDVDItem& item,
                                        const std::string& out_dir);

// One file made ready for the encoder with the application's default
// settings: VBR off, the profile's norm, the settings dialog's selection
// for the item, the stored core number.
struct PreparedTask {
  std::unique_ptr<tasks::TDVDItem> Item;  // null when the file was rejected
  std::string Rejection;
  conversion::InputRecord Input;
  engine::TOutputOptions Output;
  std::vector<conversion::InputRecord> GeneratedInputs;
  int RequestedThreads = 0;
};

// Probes `file` (made absolute) as the add command does with profile
// `profile` current, but without the row's thumbnail, and applies the
// section from..to and `choose` as PrepareTask does, without building:
// Input, Output and RequestedThreads stay empty.
PreparedTask ProbeTask(engine::TFFDecoder& decoder, profiles::ProfileCatalogue& catalogue, int profile,
                       const std::string& file, int task_count, std::optional<int64_t> from = std::nullopt,
                       std::optional<int64_t> to = std::nullopt,
                       const std::function<void(tasks::TDVDItem&)>& choose = {});

// Probes `file` (made absolute) as the add command does with profile
// `profile` current, applies the section from..to as the trim dialog's OK
// does (a missing end is the file's; an end past the file rejects it), then
// builds its records. `task_count` numbers the output name; `taken` holds
// outputs of earlier files of the same run; `choose`, when set, changes the
// probed item before it is built (the row's choices, such as an added
// subtitle).
PreparedTask PrepareTask(engine::TFFDecoder& decoder, profiles::ProfileCatalogue& catalogue, int profile,
                         const std::string& file, int task_count, const std::string& out_dir,
                         const std::set<std::string>* taken, std::optional<int64_t> from = std::nullopt,
                         std::optional<int64_t> to = std::nullopt,
                         const std::function<void(tasks::TDVDItem&)>& choose = {});

// "options --profile N [--out DIR] FILE": writes input_options=, output_options=
// and output_file= lines. Returns 0, 1 when the file is rejected, 2 for bad
// arguments.
int RunOptions(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace cli
