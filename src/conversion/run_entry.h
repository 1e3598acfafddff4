#pragma once
#include <vector>

namespace conversion {

// One encoder task of the current run; its position in the RunTable equals
// the encoder's task index.
struct RunEntry {
  int ListIndex = 0;       // the item in the task list
  bool MergePart = false;  // converts one source of a merged item
  int PartIndex = 0;       // that source's index in MergeSources
  bool Started = false;    // the encoder reported progress for it
  bool Finished = false;   // it ended with its output complete
};

using RunTable = std::vector<RunEntry>;

}  // namespace conversion
