#pragma once
// One conversion task: its inputs, its output and the pipeline that joins
// them. Run() builds the stages (demuxers, decoders, filters, encoders,
// muxer), runs them on threads of their own, waits for them and then
// renames the temporary output to its target name, or removes it.
#include <memory>
#include <string>
#include <vector>

#include "engine/transcode_context.h"
#include "engine/transcode_input.h"

namespace engine {

struct TranscodeResult {
  bool finished = false;
  bool failed = false;
  std::string error;
  std::string file_name;  // where a finished output was put (see PlaceFinishedOutput)
  int64_t written_us = -1, expected_us = -1, dropped_packets = 0;
};

class TranscodeTask {
 public:
  // The inputs are owned by the caller and outlive Run().
  TranscodeTask(int task, std::vector<TranscodeInput*> inputs, const TOutputOptions& output,
                const TParsedOptions& options, IEncoderEvents* events, EncoderPriority* priority,
                int thread_budget);
  ~TranscodeTask();
  // The batch's pause gate; set before Run.
  void SetPauseGate(PauseGate* gate) { ctx_.pause = gate; }
  // Runs on the calling thread until the task ends.
  TranscodeResult Run();
  // Any thread: asks the running task to end as soon as possible.
  void Stop();

 private:
  struct Pipeline;
  bool Build(Pipeline& p, const std::string& temp_name);
  bool SelectStreams(Pipeline& p, std::vector<std::pair<int, int>>& picked);
  bool AddStream(Pipeline& p, int input, int stream);
  bool AddCover(Pipeline& p);
  static void MarkLoneStreamsDefault(Pipeline& p);
  // The first input's container tags and chapters (cut to the section).
  bool KeepSourceDetails(AVFormatContext* oc);
  int64_t ExpectedDurationUs() const;
  // The section the task asks for: -t, else the inputs' length past -ss;
  // -1 when no input announces a length.
  int64_t AskedDurationUs() const;
  void Execute(Pipeline& p);

  TranscodeContext ctx_;
  std::vector<TranscodeInput*> inputs_;
  TOutputOptions output_;
  TParsedOptions options_;
};

}  // namespace engine
