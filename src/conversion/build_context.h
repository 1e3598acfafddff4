#pragma once
// The values the argument builder reads from other windows, gathered by the
// caller into one plain record so that the builder needs no window.
#include <set>
#include <string>

namespace conversion {

struct BuildContext {
  // Output settings dialog.
  bool VbrChecked = false;              // VBR_CHECK
  std::string VbrLevel = "Highest";     // Vbr_value: "Highest", "Medium", "Lowest"
  std::string Norm = "Auto";            // Norm: "Auto", "PAL", "NTSC"
  bool FirstAudioEncoderChosen = true;  // Audio_Encoder's first entry is selected

  // Options dialog: the core number list's index (entry i means i + 1
  // threads), and the processor count that sets the list's length (0: this
  // machine's). A stored index outside the list counts as its nearest end.
  int CoreIndex = 0;
  int Processors = 0;

  // Main window: the output folder box (Edit1), with or without its "/".
  std::string OutputFolder;

  // Merge parts: the program folder holding "MergeVideo/" (empty means
  // settings::ProgramFolder()) and the part number p of "Merge_Temp<g>-<p>".
  std::string ProgramFolder;
  int MergePartNumber = 0;

  // Output paths already given to tasks of this run but not yet written;
  // they count as existing files when the output name is chosen, so two
  // tasks never share a target. Not owned; may be null.
  const std::set<std::string>* TakenOutputs = nullptr;
};

}  // namespace conversion
