/*
 * Turns plain settings values into a build context and then into the records of one encoder task,
 * which the caller hands to the encoder.
 */
#include "conversion/task_build.h"

#include "conversion/argument_builder.h"

namespace conversion {

BuildContext MakeBuildContext(const BuildSettings& s) {
  static const char* const kNorms[] = {"Auto", "PAL", "NTSC"};
  BuildContext c;
  c.OutputFolder = s.OutputFolder;
  c.CoreIndex = s.CoreIndex;
  c.VbrChecked = s.VbrChecked;
  c.VbrLevel = s.VbrLevel;
  // An index outside 0 to 2, such as -1, reads entry 0, "Auto".
  c.Norm = kNorms[s.NormIndex >= 0 && s.NormIndex < 3 ? s.NormIndex : 0];
  c.FirstAudioEncoderChosen = s.AudioEncoderIndex <= 0;
  c.ProgramFolder = s.ProgramFolder;
  c.TakenOutputs = s.TakenOutputs;
  return c;
}

bool BuildTask(tasks::TDVDItem& item, const BuildContext& context, BuiltTask& out) {
  OutputBuildNotes notes;
  // The output comes first: when it fails, the input fields of `out` stay untouched.
  if (!BuildOutputOptions(item, context, out.Output, &notes)) {
    out.Error = notes.Error;
    return false;
  }
  InputRecord input = BuildInputOptions(item, context);
  out.InputName = input.FileName;
  out.Input = input.Options;
  out.GeneratedInputs = notes.GeneratedInputs;
  out.ThreadCount = notes.RequestedThreads;
  return true;
}

bool AddGeneratedInputs(engine::TFFEncoder& encoder, int task, const std::vector<InputRecord>& inputs) {
  // Stops at the first refusal; inputs added before it stay in the task.
  for (const InputRecord& in : inputs)
    if (!encoder.AddInput(task, in.FileName, in.Options)) return false;
  return true;
}

}  // namespace conversion
