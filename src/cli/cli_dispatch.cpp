/*
 * Picks the sub-command named by the first argument and runs it with the arguments that follow.
 * RunCli settles the general help and version requests first, then looks the name up in two
 * tables, the reading commands and the engine commands, and calls the function stored in the entry
 * it finds. Help that was asked for goes to `out` with kExitDone; the same text after a mistake
 * goes to `err` with kExitBadArgs. The exit status of a command that runs is passed on as it is.
 */
#include "cli/cli_dispatch.h"

#include <string>
#include <vector>

#include "cli/console_batch.h"
#include "cli/convert_command.h"
#include "cli/merge_command.h"
#include "cli/options_command.h"
#include "cli/reading_commands.h"
#include "engine/device_library.h"
#include "maintenance/installed_version.h"
#include "settings/program_folder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace cli {
namespace {

// Each entry holds the name, the usage text and the function to run. Usage prints two spaces
// before the text, so the second line of "convert" starts with ten spaces to stand under its
// "--profile".
constexpr Command kEngineCommands[] = {
    {"options",
     "options --profile P [--out DIR] [--from T] [--to T] FILE   the option strings built for FILE",
     &RunOptions},
    {"convert",
     "convert --profile P [--out DIR] [--tasks K] [--from T] [--to T] [--subtitle SRT/ASS] [--no-subtitles]\n"
     "          [--json] [--skip-existing] [OUTPUT OPTIONS] [--] FILE...\n"
     "                  convert the files",
     &RunConvert},
    {"merge", "merge --profile P [--out DIR] [--json] [--] FILE...   merge the files, in order, into one",
     &RunMerge},
};

constexpr const char* kOptionsText =
    "options:\n"
    "  --profile P     the output profile: its index, its name or its short name, in any letter case\n"
    "                  (\"quintara-cli profiles\" lists them)\n"
    "  --out DIR       the output folder; without it the one the window stores\n"
    "  --tasks K       convert at most K files at once\n"
    "  --from T, --to T  convert only the section between the times T (seconds or HH:MM:SS[.mmm])\n"
    "  --subtitle FILE burn the SRT or ASS file into every output; --no-subtitles: none of the source's\n"
    "  --json          the progress as one JSON object a line on stdout: \"progress\" (task, file, percent,\n"
    "                  eta_s), \"done\" (output), \"failed\" (reason), \"stopped\", then \"batch\" with the "
    "counts\n"
    "  --skip-existing convert: leave out a file whose output name exists in the output folder\n"
    "output options of convert, in place of the profile's, checked against the ranges a profile may hold:\n"
    "  --size WxH      frame size, each side 16 to 8192      --rate FPS        frames per second, 1 to 240\n"
    "  --vbitrate K    video kilobits per second             --abitrate K      audio kilobits per second\n"
    "  --quality Q     high, standard or small: a constant quality in place of a video bit rate\n"
    "  --channels N    1 to 8                                --samplerate HZ   8000 to 384000\n"
    "  --vcodec NAME, --acodec NAME   an encoder of the profile's lists (\"profiles --json\" shows them)\n"
    "  -h, --help      this text; \"quintara-cli help COMMAND\" or \"COMMAND --help\": the command's\n"
    "  --version       the program's version and the FFmpeg libraries'\n"
    "each option is given once; its value may not start with \"--\"; \"--\" ends the options\n";

// Names match exactly, letter case included, and the reading commands are searched first. Returns
// null for an unknown name; otherwise the pointer is to a table entry and needs no freeing.
const Command* Find(const std::string& name) {
  for (const Command& c : kReadingCommands)
    if (name == c.name) return &c;
  for (const Command& c : kEngineCommands)
    if (name == c.name) return &c;
  return nullptr;
}

// Decides by name which commands get the exit code text in their help. "options" shares the option
// text but is left out here, so CommandUsage tests for it separately.
bool Converts(const Command& c) {
  const std::string name = c.name;
  return name == "convert" || name == "merge";
}

void Usage(std::ostream& s) {
  s << "usage: quintara-cli COMMAND [OPTIONS] [FILE...]\ncommands:\n";
  for (const Command& c : kReadingCommands) s << "  " << c.usage << "\n";
  for (const Command& c : kEngineCommands) s << "  " << c.usage << "\n";
  s << kOptionsText << "convert and merge " << kExitCodesText;
}

void CommandUsage(const Command& c, std::ostream& s) {
  s << "usage: quintara-cli " << c.usage << "\n";
  if (Converts(c) || std::string(c.name) == "options") s << kOptionsText;
  if (Converts(c)) s << kExitCodesText;
}

// "--help" or "-h" among the options, that is, before a "--".
bool AsksForHelp(const std::vector<std::string>& args) {
  // The scan stops at "--" because what follows is file names: "convert --profile P -- -h"
  // converts a file called "-h", while "convert -h" prints the help.
  for (const std::string& a : args) {
    if (a == "--") return false;
    if (a == "--help" || a == "-h") return true;
  }
  return false;
}

void Version(std::ostream& out) {
  out << "quintara-cli " << maintenance::InstalledVersion(settings::ProgramFolder()) << "\n";
  struct Library {
    const char* name;
    unsigned version;
  };
  // The functions ask the libraries loaded at run time, not the headers this was built with. Each
  // number packs major, minor and micro as major * 65536 + minor * 256 + micro, so 0x3C1F66 prints
  // as 60.31.102.
  const Library libraries[] = {
      {"libavutil", avutil_version()},
      {"libavcodec", avcodec_version()},
      {"libavformat", avformat_version()},
      {"libavfilter", avfilter_version()},
      {"libavdevice", engine::DeviceLibraryVersion()},
      {"libswscale", swscale_version()},
      {"libswresample", swresample_version()},
  };
  for (const Library& l : libraries)
    out << l.name << ' ' << AV_VERSION_MAJOR(l.version) << '.' << AV_VERSION_MINOR(l.version) << '.'
        << AV_VERSION_MICRO(l.version) << "\n";
  out << "FFmpeg " << av_version_info() << "\n";
}

}  // namespace

int RunCli(int argc, char** argv, std::ostream& out, std::ostream& err) {
  if (argc < 2) {
    Usage(err);
    return kExitBadArgs;
  }
  const std::string name = argv[1];
  // With argc at least 2 this range is valid, and it is empty when the command stands alone.
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (name == "--help" || name == "-h" || (name == "help" && args.empty())) {
    Usage(out);
    return kExitDone;
  }
  // "--version" followed by anything else is not accepted here; it falls through to the lookup and
  // ends as an unknown option.
  if (name == "--version" && args.empty()) {
    Version(out);
    return kExitDone;
  }
  if (name == "help") {
    // "help" alone was answered above, so here it has one argument or more. Two or more leave the
    // pointer null, and the message then tells that case from an unknown name.
    const Command* c = args.size() == 1 ? Find(args[0]) : nullptr;
    if (!c) {
      err << (args.size() == 1 ? "unknown command: " + args[0] : std::string("help takes one command"))
          << "\n";
      Usage(err);
      return kExitBadArgs;
    }
    CommandUsage(*c, out);
    return kExitDone;
  }
  const Command* c = Find(name);
  if (!c) {
    // rfind with position 0 tests only the start of the name, so "-x" is called an option and "x"
    // a command.
    err << (name.rfind("-", 0) == 0 ? "unknown option: " : "unknown command: ") << name << "\n";
    Usage(err);
    return kExitBadArgs;
  }
  // Help is checked before the command sees its arguments, so "merge --help" works without the
  // profile and files a merge needs.
  if (AsksForHelp(args)) {
    CommandUsage(*c, out);
    return kExitDone;
  }
  return c->run(args, out, err);
}

}  // namespace cli
