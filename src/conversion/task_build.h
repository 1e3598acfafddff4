#pragma once
// One way from the state of the windows to an encoder task's records, for
// the main window's run and for quintara-cli alike.
#include <set>
#include <string>

#include "conversion/argument_builder.h"
#include "conversion/build_context.h"
#include "engine/encoder_types.h"
#include "engine/ff_encoder.h"
#include "tasks/tdvditem.h"

namespace conversion {

// The controls the argument builder reads, as their owners hold them.
struct BuildSettings {
  std::string OutputFolder;                             // main window Edit1
  int CoreIndex = 0;                                    // options dialog ComboBox4
  bool VbrChecked = false;                              // output settings VBR_CHECK
  std::string VbrLevel = "Highest";                     // output settings Vbr_value
  int NormIndex = 0;                                    // output settings Norm: 0 "Auto", 1 "PAL", 2 "NTSC"
  int AudioEncoderIndex = 0;                            // output settings Audio_Encoder
  std::string ProgramFolder;                            // empty: settings::ProgramFolder()
  const std::set<std::string>* TakenOutputs = nullptr;  // not owned
};

BuildContext MakeBuildContext(const BuildSettings& settings);

// The records of one encoder task.
struct BuiltTask {
  std::string InputName;
  engine::TInputOptions Input;
  engine::TOutputOptions Output;
  std::vector<InputRecord> GeneratedInputs;  // added after the source, in order
  int ThreadCount = 1;                       // encoder threads the options ask for
  std::string Error;                         // set when a build fails for a reason worth telling
};

// BuildOutputOptions, then BuildInputOptions, for `item`; false when there
// is nothing to build (no profile, or already done) and when no output name
// is free (out.Error says so).
bool BuildTask(tasks::TDVDItem& item, const BuildContext& context, BuiltTask& out);

// Adds a built task's generated inputs to encoder task `task` (after
// AddTask, before SetOutput); false, with the encoder's error, when one
// cannot be added.
bool AddGeneratedInputs(engine::TFFEncoder& encoder, int task, const std::vector<InputRecord>& inputs);

}  // namespace conversion
