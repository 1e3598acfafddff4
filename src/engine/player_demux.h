#pragma once
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "engine/player_shared.h"

namespace engine {

class PlayerAudio;
class PlayerVideo;

// The demux stage: reads the file's packets and routes them to the video
// and audio decoders (either may be absent) and the chosen subtitle stream's
// text into a timed list; carries out seeks (to the key frame before the
// target; the decoders drop what comes before it). Runs on a thread of its
// own between Start and Stop.
class PlayerDemuxer {
 public:
  PlayerDemuxer(PlayerShared& shared, AVFormatContext* fmt, PlayerVideo* video, PlayerAudio* audio);
  ~PlayerDemuxer();

  void Start();
  void Stop();
  // The subtitle text shown at `position_us` ("" none). Any thread.
  std::string SubtitleAt(int64_t position_us) const;
  // The demuxer has read the whole file for `serial`.
  bool AtEnd(int serial) const { return end_serial_.load() == serial; }

 private:
  void Run();
  void Seek(int64_t target_us, int serial);
  void Route(PacketPtr packet, int serial);
  void Subtitle(const AVPacket* packet);

  PlayerShared& shared_;
  AVFormatContext* fmt_;
  PlayerVideo* video_;
  PlayerAudio* audio_;
  std::thread thread_;
  std::atomic<int> end_serial_{-1};
  // The subtitle decoder and events, for SubtitleStream.
  int subtitle_stream_ = -1;
  CodecContextPtr subtitle_codec_;
  mutable std::mutex subtitle_mutex_;                             // guards subtitles_
  std::map<int64_t, std::pair<int64_t, std::string>> subtitles_;  // start -> (end, text)
};

// The text of an ASS event line ("0,0,Default,,0,0,0,,Hello\\Nworld" or a
// "Dialogue:" line) without its fields and override blocks; "\N" becomes a
// line break.
std::string AssEventText(const std::string& event);

}  // namespace engine
