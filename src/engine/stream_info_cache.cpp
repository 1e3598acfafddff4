/*
 * Keeps what libavformat's stream analysis found in a process-wide list, looked up by path, so
 * that a repeated open can do without the analysis. FindStreamInfoOnce tries RecallStreamInfo
 * first and otherwise runs avformat_find_stream_info and hands the result to RememberStreamInfo. A
 * recall has to pass two checks before it writes to the context: the file's identity from stat,
 * then each stream's freshly read header. One mutex guards the list and the recall counter; stat
 * and the copying out of an analysed context are done before it is taken.
 */
#include "engine/stream_info_cache.h"

#include <sys/stat.h>

#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {
namespace {

// Demuxers whose packets come out the same whether the streams were
// analysed or given the analysis of an earlier open. Matroska is not among
// them: its decode timestamps come from state the analysis leaves inside
// the demuxer.
bool Reusable(const AVFormatContext* ctx) {
  // Without a header, streams may still appear while packets are read, so the stream count seen at
  // open would prove nothing.
  if (!ctx->iformat || (ctx->ctx_flags & AVFMTCTX_NOHEADER)) return false;
  // Names are compared whole: libavformat gives the mov demuxer this entire comma-separated list
  // as its one name.
  for (const char* name : {"mov,mp4,m4a,3gp,3g2,mj2", "avi", "mp3", "wav"})
    if (std::strcmp(ctx->iformat->name, name) == 0) return true;
  return false;
}

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  // No real file has size -1, so a default identity never equals one that IdentityOf filled in.
  off_t size = -1;
  // The change time moves even when a tool sets the modification time back after a rewrite.
  timespec modified{}, changed{};
  bool operator==(const FileIdentity& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec;
  }
};

bool IdentityOf(const std::string& path, FileIdentity* id) {
  struct stat st {};
  // stat follows symbolic links, so the identity is that of the file linked to. Pipes, devices and
  // names that are no local file fail here and are neither remembered nor recalled.
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *id = FileIdentity{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
  return true;
}

struct ParametersDeleter {
  void operator()(AVCodecParameters* p) const { avcodec_parameters_free(&p); }
};

struct StreamFacts {
  std::unique_ptr<AVCodecParameters, ParametersDeleter> par;
  AVRational time_base{0, 1}, r_frame_rate{0, 1}, avg_frame_rate{0, 1};
  int64_t start_time = AV_NOPTS_VALUE, duration = AV_NOPTS_VALUE, nb_frames = 0;
};

struct Entry {
  std::string path;
  FileIdentity id;
  std::string format;
  std::vector<StreamFacts> streams;
  int64_t start_time = AV_NOPTS_VALUE, duration = AV_NOPTS_VALUE, bit_rate = 0;
};

// What the header of a new open says must agree with what was learnt: a
// file rewritten within the file system's time resolution, same size and
// all, still shows itself here.
bool SameHeader(const AVStream* st, const StreamFacts& f) {
  const AVCodecParameters* h = st->codecpar;
  const AVCodecParameters* p = f.par.get();
  // Zero or less means the header does not say, which is no contradiction: a header width of 0
  // agrees with a learnt 1920, while 1280 does not.
  auto agrees = [](int64_t header, int64_t learnt) { return header <= 0 || header == learnt; };
  return h->codec_type == p->codec_type && h->codec_id == p->codec_id &&
         av_cmp_q(st->time_base, f.time_base) == 0 && st->nb_frames == f.nb_frames &&
         agrees(h->width, p->width) && agrees(h->height, p->height) &&
         agrees(h->sample_rate, p->sample_rate) &&
         agrees(h->ch_layout.nb_channels, p->ch_layout.nb_channels) &&
         (st->duration == AV_NOPTS_VALUE || st->duration == f.duration) &&
         (h->extradata_size == 0 ||
          (h->extradata_size == p->extradata_size &&
           std::memcmp(h->extradata, p->extradata, size_t(h->extradata_size)) == 0));
}

constexpr size_t kEntries = 64;
std::mutex cache_mutex;
std::list<Entry> cache;  // most recent first; guarded by cache_mutex
int64_t recalls = 0;     // guarded by cache_mutex

}  // namespace

void RememberStreamInfo(const AVFormatContext* ctx, const std::string& path) {
  if (!ctx || !Reusable(ctx)) return;
  Entry e;
  if (!IdentityOf(path, &e.id)) return;
  e.path = path;
  e.format = ctx->iformat->name;
  // Each stream's parameters are deep copies, since `ctx` may be closed long before the entry is
  // used. A failed copy returns before the cache is touched, so an incomplete entry is never
  // stored.
  for (unsigned i = 0; i < ctx->nb_streams; ++i) {
    const AVStream* st = ctx->streams[i];
    StreamFacts f;
    f.par.reset(avcodec_parameters_alloc());
    if (!f.par || avcodec_parameters_copy(f.par.get(), st->codecpar) < 0) return;
    f.time_base = st->time_base;
    f.r_frame_rate = st->r_frame_rate;
    f.avg_frame_rate = st->avg_frame_rate;
    f.start_time = st->start_time;
    f.duration = st->duration;
    f.nb_frames = st->nb_frames;
    e.streams.push_back(std::move(f));
  }
  e.start_time = ctx->start_time;
  e.duration = ctx->duration;
  e.bit_rate = ctx->bit_rate;
  std::lock_guard<std::mutex> lock(cache_mutex);
  // There is at most one entry per path, and RecallStreamInfo relies on it by stopping at the
  // first match.
  cache.remove_if([&](const Entry& old) { return old.path == path; });
  cache.push_front(std::move(e));
  // Entries come in one at a time, so dropping one keeps the bound: the 65th pushes out the one
  // unused for longest.
  if (cache.size() > kEntries) cache.pop_back();
}

bool RecallStreamInfo(AVFormatContext* ctx, const std::string& path) {
  if (!ctx || !Reusable(ctx)) return false;
  FileIdentity id;
  if (!IdentityOf(path, &id)) return false;
  std::lock_guard<std::mutex> lock(cache_mutex);
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if (it->path != path) continue;
    const Entry& e = *it;
    // A file changed since, or a header that reads differently, is
    // analysed again.
    if (!(e.id == id) || e.format != ctx->iformat->name || e.streams.size() != ctx->nb_streams) return false;
    // Every stream is compared before the first one is altered, so a mismatch leaves `ctx` as the
    // open made it, ready for a normal analysis.
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
      const AVStream* st = ctx->streams[i];
      const StreamFacts& f = e.streams[i];
      if (!SameHeader(st, f)) return false;
    }
    // The time base and frame count are not written back, because SameHeader has just found them
    // equal.
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
      AVStream* st = ctx->streams[i];
      const StreamFacts& f = e.streams[i];
      if (avcodec_parameters_copy(st->codecpar, f.par.get()) < 0) return false;
      st->r_frame_rate = f.r_frame_rate;
      st->avg_frame_rate = f.avg_frame_rate;
      st->start_time = f.start_time;
      st->duration = f.duration;
    }
    ctx->start_time = e.start_time;
    ctx->duration = e.duration;
    ctx->bit_rate = e.bit_rate;
    // Splicing relinks the node without copying it, so `e` stays valid, and the move to the front
    // makes eviction go by last use rather than by age.
    cache.splice(cache.begin(), cache, it);
    ++recalls;
    return true;
  }
  return false;
}

int FindStreamInfoOnce(AVFormatContext* ctx, const std::string& path) {
  if (RecallStreamInfo(ctx, path)) return 0;
  const int rc = avformat_find_stream_info(ctx, nullptr);
  if (rc >= 0) RememberStreamInfo(ctx, path);
  return rc;
}

int64_t StreamInfoRecalls() {
  std::lock_guard<std::mutex> lock(cache_mutex);
  return recalls;
}

void ForgetStreamInfo() {
  std::lock_guard<std::mutex> lock(cache_mutex);
  cache.clear();
}

}  // namespace engine
