/*
 * Turns command-line words into checked task arguments, and those with a file into a probed item
 * or a fully built task. ParseTaskArgs reads the words and checks what can be judged without a
 * profile; ChooseProfile and FitEncoders then settle what depends on the catalogue. ProbeTask
 * makes the item, stores the section and applies the caller's choices, and PrepareTask goes on to
 * build the encoder options from it. Both report failure in the same way, with an empty Item and a
 * reason in Rejection. RunOptions prints the result of such a build without converting anything.
 */
#include "cli/options_command.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>

#include "cli/profiles_command.h"
#include "editing/trim_section.h"
#include "profiles/quality.h"
#include "profiles/value_ranges.h"
#include "settings/settings_store.h"
#include "tasks/output_settings_fill.h"
#include "tasks/quality_encoder.h"
#include "tasks/source_probe.h"
#include "tasks/text_helpers.h"

extern "C" {
#include <libavutil/log.h>
}

namespace cli {
namespace {

// The whole text has to be the number: "12x" fails because reading stops at the x, and a number
// too large for int fails through `ec`. A minus sign is accepted, so the caller checks the sign.
bool ReadInt(const std::string& text, int& value) {
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && p == text.data() + text.size() && !text.empty();
}

// Resolves "." and ".." by text alone, without following symbolic links. When the current folder
// cannot be read, the name is returned as given.
std::string Absolute(const std::string& file) {
  std::error_code ec;
  std::filesystem::path abs = std::filesystem::absolute(file, ec);
  return ec ? file : abs.lexically_normal().string();
}

bool ReadUnsigned(const char* b, const char* e, int64_t& v) {
  auto [p, ec] = std::from_chars(b, e, v);
  // from_chars accepts a leading minus, so without the sign test "-0" would pass as 0. `b != e`
  // comes first because an empty range has no character to look at.
  return ec == std::errc() && p == e && b != e && *b != '-' && *b != '+';
}

}  // namespace

// Accepts plain seconds or H:MM:SS, each with an optional fraction, and writes `us` only on
// success. "01:02:03.5" gives 3723 seconds and a fraction of 500000, so 3723500000.
bool ParseTimeArg(const std::string& text, int64_t& us) {
  // The fraction: up to six digits after one point.
  int64_t fraction = 0;
  size_t point = text.find('.');
  std::string whole = text.substr(0, point);
  if (point != std::string::npos) {
    const std::string digits = text.substr(point + 1);
    // "5." is refused here for its empty fraction; ".5" is refused further down for its empty
    // whole part.
    if (digits.empty() || digits.size() > 6 ||
        !ReadUnsigned(digits.data(), digits.data() + digits.size(), fraction))
      return false;
    // Scales by the number of digits written, not by the value, so leading zeros count: "050"
    // reads as 50 and is multiplied by ten three times, giving 50000 microseconds.
    for (size_t i = digits.size(); i < 6; ++i) fraction *= 10;
  }
  int64_t seconds = 0;
  if (whole.find(':') == std::string::npos) {
    if (!ReadUnsigned(whole.data(), whole.data() + whole.size(), seconds)) return false;
  } else {
    int64_t h = 0, m = 0, sec = 0;
    const size_t c1 = whole.find(':'), c2 = whole.find(':', c1 + 1);
    // Exactly two colons: "02:03" and "1:02:03:04" are both refused.
    if (c2 == std::string::npos || whole.find(':', c2 + 1) != std::string::npos) return false;
    const char* d = whole.data();
    // The distances of 3 demand two digits each for minutes and seconds; the hours may have one
    // digit or more. Plain seconds, handled above, may exceed 59.
    if (!ReadUnsigned(d, d + c1, h) || !ReadUnsigned(d + c1 + 1, d + c2, m) ||
        !ReadUnsigned(d + c2 + 1, d + whole.size(), sec) || c2 - c1 != 3 || whole.size() - c2 != 3 ||
        m >= 60 || sec >= 60)
      return false;
    seconds = (h * 60 + m) * 60 + sec;
  }
  // The 1 taken off leaves room for the fraction, so the sum below cannot pass INT64_MAX.
  if (seconds > INT64_MAX / 1000000 - 1) return false;
  us = seconds * 1000000 + fraction;
  return true;
}

namespace {

// What the settings dialog and the options dialog hold for a fresh item.
conversion::BuildSettings DefaultSettings(const profiles::TFormat& profile, tasks::TDVDItem& item,
                                          const std::string& out_dir) {
  // The fill works on a copy, so the catalogue's profile stays as loaded whatever the fill does to
  // it.
  profiles::TFormat shown = profile;
  tasks::OutputSettingsFill fill = tasks::FillOutputSettings(shown, item);
  conversion::BuildSettings s;
  s.NormIndex = fill.Norm.Selected;
  s.AudioEncoderIndex = fill.Audio_Encoder.Selected;
  settings::SettingsStore store;
  s.CoreIndex = store.CpuCore();
  // An empty folder means the stored one; RunOptions relies on this, as it passes its folder on
  // unresolved.
  s.OutputFolder = out_dir.empty() ? store.OutputDIR() : out_dir;
  return s;
}

// A whole number inside the range's Low..High, scaled: "128" kilobits.
bool InRange(const std::string& text, const profiles::ValueRange& range, int64_t scale, int64_t& value) {
  int64_t n = 0;
  // Comparing with High / scale before multiplying keeps a huge number from overflowing in the
  // next line.
  if (!ReadUnsigned(text.data(), text.data() + text.size(), n) || n > range.High / scale) return false;
  value = n * scale;
  return value >= range.Low && value <= range.High;
}

std::string RangeText(const profiles::ValueRange& range, int64_t scale) {
  // Rounds the low end up and the high end down, so that both numbers named are accepted: with a
  // scale of 1000, a low end of 1500 would read as 2, not 1.
  return std::to_string((range.Low + scale - 1) / scale) + " to " + std::to_string(range.High / scale);
}

bool ParseOutputChoice(const std::string& option, const std::string& v, OutputChoices& c,
                       std::string& error) {
  int64_t n = 0, m = 0;
  std::string expected;
  if (option == "--size") {
    // Splits at the first separator; a second one, as in "10x20x30", lands in the height and makes
    // it fail as a number. Width and height are stored together or not at all, which ApplyTo
    // depends on.
    const size_t x = v.find_first_of("xX*");
    if (x != std::string::npos && InRange(v.substr(0, x), profiles::kSizeRange, 1, n) &&
        InRange(v.substr(x + 1), profiles::kSizeRange, 1, m)) {
      c.Width = int(n), c.Height = int(m);
      return true;
    }
    expected = "WxH, each " + RangeText(profiles::kSizeRange, 1);
  } else if (option == "--rate") {
    // Frames per second with up to three decimals, as the range counts thousandths.
    const size_t point = v.find('.');
    std::string digits = v.substr(0, point), fraction = point == std::string::npos ? "" : v.substr(point + 1);
    if (fraction.size() <= 3 && (point == std::string::npos || !fraction.empty())) {
      // Padding to three digits turns the text into thousandths without rounding: "29.97" becomes
      // "29" + "970", read as 29970 and stored as 29.97. "25" becomes 25000, while "25." and a
      // fourth decimal were refused above.
      fraction.resize(3, '0');
      if (InRange(digits + fraction, profiles::kFrameRateRange, 1, n)) {
        c.FrameRate = double(n) / 1000.0;
        return true;
      }
    }
    expected = "frames per second, " + RangeText(profiles::kFrameRateRange, 1000);
  } else if (option == "--vbitrate" || option == "--abitrate") {
    const bool video = option == "--vbitrate";
    const profiles::ValueRange& range = video ? profiles::kVideoBitrateRange : profiles::kAudioBitrateRange;
    if (InRange(v, range, 1000, n)) {
      (video ? c.VideoBitrate : c.AudioBitrate) = n;
      return true;
    }
    expected = "kilobits per second, " + RangeText(range, 1000);
  } else if (option == "--channels") {
    if (InRange(v, profiles::kChannelsRange, 1, n)) {
      c.Channels = int(n);
      return true;
    }
    expected = RangeText(profiles::kChannelsRange, 1);
  } else if (option == "--samplerate") {
    if (InRange(v, profiles::kSampleRateRange, 1, n)) {
      c.SampleRate = n;
      return true;
    }
    expected = "Hz, " + RangeText(profiles::kSampleRateRange, 1);
  } else if (option == "--quality") {
    c.Quality = profiles::QualityOfWord(v);
    if (profiles::ValidQuality(c.Quality)) return true;
    expected = "high, standard or small";
  } else {
    (option == "--vcodec" ? c.VideoEncoder : c.AudioEncoder) = v;
    // Only --vcodec and --acodec get here. The name is taken unchecked because no profile is known
    // yet; FitEncoders checks it later.
    return true;
  }
  error = "bad value " + v + " for " + option + " (" + expected + ")";
  return false;
}

// The entry of a profile's encoder list that `name` spells, whatever the
// letter case; empty when none.
std::string ListEntry(const std::string& list, const std::string& name, std::string& choices) {
  std::string found;
  for (const std::string& e : tasks::SplitList(list)) {
    // These entries are not offered as encoder names, so they can be neither chosen nor listed in
    // the error text.
    if (e == "Smart Fit" || e == "-1" || e == "Default") continue;
    // Collected for the error message, which is why the loop runs on after a match. The caller
    // passes an empty string.
    choices += (choices.empty() ? "" : ", ") + e;
    if (found.empty() && e.size() == name.size() &&
        std::equal(e.begin(), e.end(), name.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        }))
      found = e;
  }
  return found;
}

}  // namespace

// Checks the encoder and quality choices against the chosen profile. It has to run before ApplyTo,
// since it also rewrites the names that ApplyTo copies.
bool OutputChoices::FitEncoders(const profiles::TFormat& profile, std::string& error) {
  // `name` refers to the member itself, so the assignment at the end of the loop changes this
  // object.
  const struct {
    const char* option;
    std::string& name;
    const std::string& list;
  } encoders[] = {{"--vcodec", VideoEncoder, profile.VideoEnclist},
                  {"--acodec", AudioEncoder, profile.AudioEnclist}};
  for (const auto& e : encoders) {
    if (e.name.empty()) continue;
    std::string choices;
    const std::string entry = ListEntry(e.list, e.name, choices);
    if (entry.empty()) {
      error = "the profile " + profile.Name + " has no encoder " + e.name + " for " + e.option +
              (choices.empty() ? " (it offers none to choose)" : " (it offers " + choices + ")");
      return false;
    }
    // Takes the list's spelling in place of the user's, as the match ignores letter case.
    e.name = entry;
  }
  if (Quality && VideoBitrate) {
    error = "--quality and --vbitrate exclude each other";
    return false;
  }
  // Without --vcodec the profile's own encoder is the one that must support constant quality.
  const std::string& video = VideoEncoder.empty() ? profile.VideoEncoder : VideoEncoder;
  if (Quality && tasks::QualityEncoderFor(profile.Ext, video) == tasks::QualityEncoder::None) {
    error = "--quality: the video encoder " + video + " of " + profile.Name + " offers no constant quality";
    return false;
  }
  return true;
}

// Overwrites just the values that were given on the command line; the rest keep what probing put
// into the item.
void OutputChoices::ApplyTo(tasks::TDVDItem& item) const {
  if (Width) item.OutWidth = *Width, item.OutHeight = *Height;
  if (FrameRate) item.FrameRate = *FrameRate;
  // A requested bitrate also switches off a quality the item may hold. FitEncoders refuses both
  // options together, so the next line does not undo this.
  if (VideoBitrate) item.VideoBitrate = *VideoBitrate, item.Quality = profiles::kQualityNone;
  if (Quality) item.Quality = Quality;
  if (AudioBitrate) item.AudioBitrate = *AudioBitrate;
  if (SampleRate) item.SampleRate = *SampleRate;
  if (Channels) item.Channels = *Channels;
  if (!VideoEncoder.empty()) item.VideoEncoder = VideoEncoder;
  if (!AudioEncoder.empty()) item.AudioEncoder = AudioEncoder;
}

conversion::BuildContext DefaultContext(const profiles::TFormat& profile, tasks::TDVDItem& item,
                                        const std::string& out_dir) {
  return conversion::MakeBuildContext(DefaultSettings(profile, item, out_dir));
}

// `out` and `error` must come in fresh: files are appended, and a text already in `error` would
// make the final test fail. Reading stops at the first bad argument, while the checks spanning
// several options wait until the end.
bool ParseTaskArgs(const std::vector<std::string>& args, const TaskArgRules& rules, TaskArgs& out,
                   std::string& error) {
  std::set<std::string> seen;
  bool options_ended = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A single dash does not make an option, so "-a.mp4" is a file. After "--" even names
    // beginning with two dashes are files.
    if (options_ended || a.rfind("--", 0) != 0) {
      out.Files.push_back(a);
      continue;
    }
    if (a == "--") {
      options_ended = true;
      continue;
    }
    // The switches: no value.
    const struct {
      const char* name;
      bool allowed;
      bool& value;
    } switches[] = {{"--no-subtitles", rules.NoSubtitles, out.NoSubtitles},
                    {"--json", rules.Json, out.Json},
                    {"--skip-existing", rules.SkipExisting, out.SkipExisting}};
    bool was_switch = false;
    for (const auto& s : switches) {
      // A switch that the command does not allow is passed over here and ends as an unknown option
      // below.
      if (a != s.name || !s.allowed) continue;
      if (!seen.insert(a).second) {
        error = a + " given twice";
        return false;
      }
      s.value = was_switch = true;
    }
    if (was_switch) continue;
    const bool output = a == "--size" || a == "--rate" || a == "--vbitrate" || a == "--abitrate" ||
                        a == "--channels" || a == "--samplerate" || a == "--vcodec" || a == "--acodec" ||
                        a == "--quality";
    const bool known = a == "--profile" || a == "--out" || a == "--from" || a == "--to" || a == "--tasks" ||
                       a == "--subtitle" || output;
    if (!known) {
      error = "unknown option " + a;
      return false;
    }
    // Options that exist but do not belong to the calling command get a message of their own.
    if ((a == "--tasks" && !rules.Tasks) || ((a == "--from" || a == "--to") && !rules.Section) ||
        (a == "--subtitle" && !rules.Subtitle) || (output && !rules.Output)) {
      error = "unknown option " + a + " for this command";
      return false;
    }
    if (!seen.insert(a).second) {
      error = a + " given twice";
      return false;
    }
    // A value that looks like an option is one forgotten value, not a name.
    if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
      error = a + " needs a value";
      return false;
    }
    // Moves the index past the value, so the loop does not take it for a file.
    const std::string& v = args[++i];
    int n = 0;
    int64_t t = 0;
    if (output) {
      if (!ParseOutputChoice(a, v, out.Output, error)) return false;
    } else if (a == "--out") {
      out.OutDir = v;
    } else if (a == "--subtitle") {
      out.Subtitle = v;
    } else if (a == "--profile") {
      // Kept as text, since a number or name can be resolved only once the catalogue is loaded;
      // ChooseProfile does that.
      out.ProfileArg = v;
    } else if (a == "--from" || a == "--to") {
      if (!ParseTimeArg(v, t)) {
        error = "bad time " + v + " for " + a + " (seconds or HH:MM:SS[.mmm])";
        return false;
      }
      (a == "--from" ? out.From : out.To) = t;
    } else if (!ReadInt(v, n) || (a == "--tasks" && n < 1) || n < 0) {
      // Only --tasks reaches this test. "-1" gets past the check for a forgotten value, having one
      // dash, and is refused here for being below 1.
      error = "bad value " + v + " for " + a;
      return false;
    } else {
      out.Tasks = n;
    }
  }
  // Equal times are refused too, as the section would be empty. A section with one end given is
  // checked in ProbeTask, where the duration is known.
  if (out.From && out.To && *out.From >= *out.To)
    error = "--from must be earlier than --to";
  else if (out.ProfileArg.empty())
    error = "--profile N|NAME is required";
  else if (out.Files.empty())
    error = "no file given";
  return error.empty();
}

// Leaves -1 or another negative number in `args.Profile` on failure; callers must stop then,
// because they use it as an index.
bool ChooseProfile(const profiles::ProfileCatalogue& catalogue, TaskArgs& args, std::ostream& err) {
  std::string error;
  args.Profile = FindProfile(catalogue, args.ProfileArg, error);
  if (args.Profile < 0) err << error << "\n";
  return args.Profile >= 0;
}

PreparedTask ProbeTask(engine::TFFDecoder& decoder, profiles::ProfileCatalogue& catalogue, int profile,
                       const std::string& file, int task_count, std::optional<int64_t> from,
                       std::optional<int64_t> to, const std::function<void(tasks::TDVDItem&)>& choose) {
  PreparedTask t;
  // Changes the shared catalogue: the probed profile stays its current one after the call.
  catalogue.CurrentProfile = profile;
  tasks::ProbeInput in;
  in.Profile = &catalogue.Profiles.at(size_t(profile));
  in.ProfileIndex = profile;
  in.TaskCount = task_count;
  in.WithThumbnail = false;  // no row shows it here
  tasks::ProbeOutcome probed = tasks::Probe(decoder, Absolute(file), in);
  if (!probed.Item) {
    t.Rejection = probed.Rejection.empty() ? "not a media file" : probed.Rejection;
    return t;
  }
  t.Item = std::move(probed.Item);
  if (from || to) {
    editing::TrimState section;
    section.ClipStart = from.value_or(0);
    // An end not given is the file's own. For a 60 second file, --from 70 alone makes a section
    // from 70 to 60, which the next test refuses; an end exactly at the duration passes.
    section.ClipEnd = to.value_or(t.Item->Duration);
    if (section.ClipEnd > t.Item->Duration || section.ClipStart >= section.ClipEnd) {
      t.Rejection = "the section " + tasks::ClockText(section.ClipStart) + " to " +
                    tasks::ClockText(section.ClipEnd) + " is not inside the file (" +
                    tasks::ClockText(t.Item->Duration) + ")";
      // Comes after the message, which still reads the duration from the item.
      t.Item.reset();
      return t;
    }
    editing::StoreSection(*t.Item, section);
  }
  // Runs last, so the caller's choices override both the probed values and the profile's.
  if (choose) choose(*t.Item);
  return t;
}

PreparedTask PrepareTask(engine::TFFDecoder& decoder, profiles::ProfileCatalogue& catalogue, int profile,
                         const std::string& file, int task_count, const std::string& out_dir,
                         const std::set<std::string>* taken, std::optional<int64_t> from,
                         std::optional<int64_t> to, const std::function<void(tasks::TDVDItem&)>& choose) {
  PreparedTask t = ProbeTask(decoder, catalogue, profile, file, task_count, from, to, choose);
  if (!t.Item) return t;
  // Computed after ProbeTask has applied the choices, because the fill reads the item.
  conversion::BuildSettings s = DefaultSettings(catalogue.Profiles.at(size_t(profile)), *t.Item, out_dir);
  // Borrowed, not copied here, so the set has to outlive the build; null is passed when no names
  // are reserved.
  s.TakenOutputs = taken;
  conversion::BuiltTask built;
  if (!conversion::BuildTask(*t.Item, conversion::MakeBuildContext(s), built)) {
    t.Rejection = built.Error.empty() ? "nothing to build for this item" : built.Error;
    // Dropping the item marks the failure, so callers need to test nothing but Item.
    t.Item.reset();
    return t;
  }
  t.Output = built.Output;
  t.Input = {built.InputName, built.Input};
  t.GeneratedInputs = built.GeneratedInputs;
  t.RequestedThreads = built.ThreadCount;
  return t;
}

int RunOptions(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  TaskArgs a;
  std::string error;
  // A good parse with two files leaves `error` empty, which is why the message below supplies its
  // own text for that case.
  if (!ParseTaskArgs(args, TaskArgRules{}, a, error) || a.Files.size() != 1) {
    err << (error.empty() ? "one file expected" : error)
        << "\nusage: quintara-cli options --profile P [--out DIR] [--from T] [--to T] FILE\n";
    return 2;
  }
  av_log_set_level(AV_LOG_QUIET);
  profiles::ProfileCatalogue catalogue;
  if (!LoadProgramCatalogue(catalogue, err)) return 1;
  if (!ChooseProfile(catalogue, a, err)) return 2;
  engine::TFFDecoder decoder;
  PreparedTask t = PrepareTask(decoder, catalogue, a.Profile, a.Files[0], 0, a.OutDir, nullptr, a.From, a.To);
  if (!t.Item) {
    err << a.Files[0] << ": " << t.Rejection << "\n";
    return 1;
  }
  out << "input_options=" << t.Input.Options.Options << "\n";
  for (const conversion::InputRecord& g : t.GeneratedInputs)
    out << "generated_input=" << g.Options.Options << " -i " << g.FileName << "\n";
  out << "output_options=" << t.Output.Options << "\n"
      << "output_file=" << t.Output.FileName << "\n";
  out.flush();
  return 0;
}

}  // namespace cli
