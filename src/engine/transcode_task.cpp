/*
 * Runs one conversion from its inputs to a TranscodeResult. Run() writes to a temporary file,
 * either through JoinInputs or through a Pipeline that Build() assembles and Execute() drives with
 * threads, and puts the file in place only when nothing failed and nobody stopped the task.
 * Packets go from a demuxer through its routes to a decoding stage's queue, or on to the muxer
 * when a stream is copied. The parts share ctx_, whose stop flag and error decide the outcome.
 */
#include "engine/transcode_task.h"

#include <filesystem>
#include <thread>

#include "engine/encoder_formats.h"
#include "engine/number_text.h"
#include "engine/temporary_output.h"
#include "engine/transcode_join.h"
#include "engine/transcode_metadata.h"
#include "engine/transcode_pipeline.h"

namespace engine {

TranscodeTask::TranscodeTask(int task, std::vector<TranscodeInput*> inputs, const TOutputOptions& output,
                             const TParsedOptions& options, IEncoderEvents* events, EncoderPriority* priority,
                             int thread_budget)
    : inputs_(std::move(inputs)), output_(output), options_(options) {
  ctx_.task = task;
  ctx_.events = events;
  ctx_.priority = priority;
  ctx_.thread_budget = thread_budget;
}

// The inputs belong to the caller and may outlive the task, so their pointer to the flag inside
// ctx_, set by Run(), is cleared before ctx_ goes away.
TranscodeTask::~TranscodeTask() {
  for (TranscodeInput* in : inputs_) in->SetStopFlag(nullptr);
}

// user_stop is set before the flag that ends the work: if Run() saw the stop alone, it would
// report an output that was not completed instead of "stopped".
void TranscodeTask::Stop() {
  ctx_.user_stop = true;
  ctx_.stop.Set();
}

// Joined inputs add up, so 10 s and 20 s give 30 s. Otherwise the longest remainder past both -ss
// values counts: 60 s with 10 s and 5 s skipped gives 45 s, and a -t of 30 s cuts that to 30 s.
// Inputs of unknown length are passed over, and a total that stays unknown is returned as 0, not
// -1.
int64_t TranscodeTask::ExpectedDurationUs() const {
  int64_t total = -1;
  for (TranscodeInput* in : inputs_) {
    int64_t d = in->DurationUs();
    if (d < 0) continue;
    const int64_t ss = in->Options().start_us.value_or(0) + options_.start_us.value_or(0);
    if (options_.join)
      total = (total < 0 ? 0 : total) + d;
    else
      total = std::max(total, std::max<int64_t>(0, d - ss));
  }
  if (!options_.join && options_.duration_us >= 0)
    total = total < 0 ? options_.duration_us : std::min(total, options_.duration_us);
  return total < 0 ? 0 : total;
}

// Unlike ExpectedDurationUs(), this returns a positive -t even beyond the source's end: 90 s asked
// of a 60 s file stays 90 s. A length that works out as zero is reported as -1, like an unknown
// one.
int64_t TranscodeTask::AskedDurationUs() const {
  bool announced = false;
  for (TranscodeInput* in : inputs_) announced = announced || in->DurationUs() >= 0;
  // A source that announces no length gives nothing to measure against:
  // -t then holds the probe's estimate at best.
  if (!announced) return -1;
  if (!options_.join && options_.duration_us > 0) return options_.duration_us;
  const int64_t expected = ExpectedDurationUs();
  return expected > 0 ? expected : -1;
}

TranscodeResult TranscodeTask::Run() {
  PriorityScope scope(ctx_.priority);
  CNumericScope numbers;
  for (TranscodeInput* in : inputs_) in->SetStopFlag(&ctx_.stop.Flag());
  std::string error;
  for (TranscodeInput* in : inputs_) in->MarkStart();
  // Stays -1 for a joined output and when Build() fails before it creates the muxer.
  int64_t written = -1;
  const std::string temp = CreateTemporaryOutput(output_.FileName, error);
  if (temp.empty()) {
    ctx_.Fail("output", error);
  } else if (options_.join) {
    JoinInputs(ctx_, inputs_, options_, output_.FileName, temp, ExpectedDurationUs());
  } else {
    Pipeline p;
    if (Build(p, temp))
      Execute(p);
    else
      ctx_.stop.Set();
    // Completion and written length are read here because the muxer is destroyed with the pipeline
    // just below.
    const bool complete = p.mux && p.mux->Completed() && !ctx_.stop;
    if (p.mux) written = p.mux->WrittenUs();
    p = Pipeline();  // closes the file before it is renamed
    if (!complete && !ctx_.Failed() && !ctx_.user_stop) ctx_.Fail("muxer", "the output was not completed");
  }
  TranscodeResult r;
  r.file_name = output_.FileName;
  // The conditions short-circuit, so after a stop or an error the target name is not touched.
  const bool placed = !ctx_.stop && !ctx_.Failed() && PlaceFinishedOutput(temp, r.file_name, error);
  if (!placed && !ctx_.Failed() && !ctx_.user_stop)
    ctx_.Fail("output", error.empty() ? "the output was not completed" : error);
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing; its result is ignored, as the
  // outcome is already settled.
  if (!placed && !temp.empty()) std::filesystem::remove(temp, ec);
  // A user's stop outranks an error: the result is then neither failed nor finished, and its text
  // is "stopped" even if ctx_ holds an error.
  r.failed = ctx_.Failed() && !ctx_.user_stop;
  r.finished = !ctx_.Failed() && !ctx_.user_stop;
  r.error = ctx_.user_stop ? "stopped" : ctx_.Error();
  r.written_us = written;
  r.expected_us = AskedDurationUs();
  r.dropped_packets = ctx_.dropped_packets;
  return r;
}

bool TranscodeTask::Build(Pipeline& p, const std::string& temp) {
  const AVOutputFormat* of = OutputFormatFor(options_.format, output_.FileName);
  // The comma expression records the error in ctx_ and still returns false; the other failures
  // below use the same form.
  if (!of) return ctx_.Fail("output", "no output format for \"" + output_.FileName + "\""), false;
  AVFormatContext* raw = nullptr;
  int rc = avformat_alloc_output_context2(&raw, of, nullptr, temp.c_str());
  if (rc < 0 || !raw)
    return ctx_.Fail("output", "cannot set up the " + std::string(of->name) + " muxer: " + AvErrorText(rc)),
           false;
  p.oc.reset(raw);
  // Routes are indexed by input, then by source stream, and sized before streams are picked, so an
  // entry exists for each source stream, used or not.
  p.routes.resize(inputs_.size());
  for (size_t i = 0; i < inputs_.size(); ++i) p.routes[i].resize(inputs_[i]->StreamCount());
  std::vector<std::pair<int, int>> picked;
  if (!SelectStreams(p, picked)) return false;
  for (auto [in, st] : picked)
    if (!AddStream(p, in, st)) return false;
  MarkLoneStreamsDefault(p);
  if (!AddCover(p) || !KeepSourceDetails(p.oc.get())) return false;
  if (p.oc->nb_streams == 0)
    return ctx_.Fail("output", "no stream to write to \"" + output_.FileName + "\""), false;
  p.mux = std::make_unique<TranscodeMuxer>(
      ctx_, p.oc.get(), EncoderOptions(options_.format_opts, options_.format_defaults), ExpectedDurationUs());
  // Copied streams have no encoder to wait for, so they are ready at once; an encoded video stream
  // is marked ready when its encoder opens on the first frame.
  for (int index : p.copied) p.mux->SetReady(index);
  std::string error;
  for (Pipeline::PendingStage& ps : p.pending) {
    StageSetup& s = ps.setup;
    // Must be set before the stages are made: the video encoder keeps its own copy of the setup
    // and would otherwise hold a stale mux pointer.
    s.mux = p.mux.get();
    const int index = s.out_stream->index;
    DemuxRoute& route = p.routes[ps.input][ps.stream];
    route.open = true;
    const char* kind = s.in.type == AVMEDIA_TYPE_VIDEO      ? "video decoder"
                       : s.in.type == AVMEDIA_TYPE_SUBTITLE ? "subtitle decoder"
                                                            : "audio decoder";
    std::unique_ptr<TranscodeStage<PacketPtr>> front;
    if (s.in.type == AVMEDIA_TYPE_VIDEO) {
      // The video chain is built from its end, since each stage needs the queue of the one after
      // it. Moving a unique_ptr into p.stages does not move the stage itself, so these queue
      // references stay valid.
      auto encoder = std::make_unique<TranscodeVideoEncoder>(s, index);
      TranscodeQueue<FramePtr>* filtered = &encoder->Input();
      if (s.output_hook) {
        // On a thread of its own, so that decoding goes on while it works.
        auto hook = std::make_unique<TranscodeOutputHook>(ctx_, OutputFrameRate(s), encoder->Input());
        filtered = &hook->Input();
        p.stages.push_back(std::move(hook));
      }
      front = std::make_unique<TranscodeVideo>(s, *filtered);
      p.stages.push_back(std::move(encoder));
    } else if (s.in.type == AVMEDIA_TYPE_SUBTITLE) {
      front = std::make_unique<TranscodeSubtitle>(s, index);
    } else {
      front = std::make_unique<TranscodeAudio>(s, index);
    }
    if (!front->Open(error)) return ctx_.Fail(kind, error), false;
    route.decoder = &front->Input();
    p.stages.push_back(std::move(front));
  }
  return true;
}

bool TranscodeTask::KeepSourceDetails(AVFormatContext* oc) {
  if (inputs_.empty()) return true;
  const TranscodeInput& in = *inputs_[0];
  CopyContainerTags(&oc->metadata, in.Metadata());
  // Ogg keeps a file's tags in its streams: the first sound's are the file's.
  if (!av_dict_count(in.Metadata()))
    for (int s = 0; s < in.StreamCount(); ++s)
      if (in.Stream(s).type == AVMEDIA_TYPE_AUDIO) {
        CopyWorkTags(&oc->metadata, in.Stream(s).metadata);
        break;
      }
  // The source time that becomes zero in the output: a file starting at 1.4 s with an -ss of 10 s
  // gives 11.4 s, from which the chapters are cut.
  const int64_t offset = in.StartUs() + in.Options().start_us.value_or(0) + options_.start_us.value_or(0);
  if (!CopyChapters(oc, in, offset, options_.duration_us)) return ctx_.Fail("output", "out of memory"), false;
  // Ogg keeps the file's tags and chapters in each stream's comments.
  if (MuxerTakesCoverComment(oc->oformat))
    for (unsigned i = 0; i < oc->nb_streams; ++i) PutFileTagsInComments(oc, &oc->streams[i]->metadata);
  return true;
}

// Starts the muxer, then the stages, then the demuxers, and returns once all threads have ended.
// The threads hold plain pointers into p, so p must not be dropped or its objects replaced before
// the joins.
void TranscodeTask::Execute(Pipeline& p) {
  std::vector<std::thread> threads;
  // A new thread starts in the process locale; FFmpeg must read "0.5".
  auto start = [&threads](auto work) {
    threads.emplace_back([work] {
      CNumericScope numbers;
      work();
    });
  };
  TranscodeMuxer* mux = p.mux.get();
  // A task that only copies one input needs no thread between reading and
  // writing: handing each packet over costs more than the writing gains.
  const bool mux_here = p.stages.empty() && inputs_.size() == 1;
  if (!mux_here) start([mux] { mux->Run(); });
  for (auto& s : p.stages) {
    TranscodeWorker* w = s.get();
    start([w] { w->Run(); });
  }
  for (size_t i = 0; i < inputs_.size(); ++i) {
    const TParsedOptions& io = inputs_[i]->Options();
    const int64_t ss = io.start_us.value_or(0) + options_.start_us.value_or(0);
    auto d = std::make_unique<TranscodeDemuxer>(ctx_, *inputs_[i], p.routes[i], *mux, ss,
                                                inputs_[i]->StartUs() + ss, options_.duration_us);
    // No muxer thread was started in this case, so the demuxer has to do the writing on its own
    // thread.
    if (mux_here) d->MuxHere();
    TranscodeWorker* dp = d.get();
    // An input from which no stream is used gets no thread.
    if (d->HasRoutes()) start([dp] { dp->Run(); });
    p.demuxers.push_back(std::move(d));
  }
  for (auto& t : threads) t.join();
}

}  // namespace engine
