#pragma once
// The encoder argument builder: turns one task item, whose output values
// came from its profile and the editing dialogs, into the input and output
// records of an encoder task (option strings in the ffmpeg tool's syntax,
// the output file name and the frame hook flags).
//
// Pure apart from the item fields it normalises (see BuildOutputOptions)
// and the file system look-up that picks a free output name. Main thread,
// one item at a time; nothing is reported: an extension the engine knows no
// format for simply leaves the related defaults unset, and the encoder
// reports the result when the task is added.
#include <string>
#include <vector>

#include "conversion/build_context.h"
#include "engine/encoder_types.h"
#include "tasks/tdvditem.h"

namespace conversion {

struct InputRecord {
  std::string FileName;  // the source path
  engine::TInputOptions Options;
};

// What a build adds to the run state besides the record.
struct OutputBuildNotes {
  int RequestedThreads = 0;   // to add to the run's RequestedThreads
  std::string MergePartFile;  // a merge part's path, for ListBox_merge
  std::string Error;          // why a build failed, when it is a fault to report
  // Inputs the engine generates for the task after the source (AddInput in
  // this order): a stream the container needs and the source lacks.
  std::vector<InputRecord> GeneratedInputs;
};

// Builds the output record of `item`. Returns false and leaves `output`
// untouched for an item without profile ("---") or already "Done", and when
// no output name is free (notes->Error says so).
// Writes into the item: OutWidth/OutHeight of -1 become the source size,
// VideoEncoder/AudioEncoder are normalised ("-1" and "Smart Fit" cleared,
// lower case). Run it before BuildInputOptions for the same item.
bool BuildOutputOptions(tasks::TDVDItem& item, const BuildContext& context, engine::TOutputOptions& output,
                        OutputBuildNotes* notes = nullptr);

// The input record of `item`: forced demuxer, "-vn" for audio files, and
// the trim start.
InputRecord BuildInputOptions(const tasks::TDVDItem& item, const BuildContext& context);

}  // namespace conversion
