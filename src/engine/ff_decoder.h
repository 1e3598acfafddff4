#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/av_ptr.h"
#include "engine/media_info.h"
#include "engine/media_open.h"
#include "engine/packed_picture.h"

namespace engine {

// A decoded picture converted for the window side: 24-bit BGR rows padded to
// 4 bytes (the layout of the effects' picture buffer) or 32-bit BGRA rows,
// top row first.
struct FrameBitmap {
  int Width = 0;
  int Height = 0;
  int Bits = 24;   // 24 or 32
  int Stride = 0;  // bytes per row
  std::vector<uint8_t> Pixels;
  bool empty() const { return Width <= 0 || Height <= 0 || Pixels.empty(); }
};

// Reads one media file: its description, its streams and the pictures of its
// default video stream.
//
// One instance is used from one thread at a time (the probe, dialogs and the
// download thread each have their own or share the UI thread's). Every call
// reports failure through its return value and LastErrorText(); nothing
// throws. Opening refuses folders, empty and unreadable files; every blocking
// read is bounded by a time-out, and stream analysis by probe limits, so no
// input hangs the caller. Decoding uses the codec's own threads unless
// SetDecoderThreads asks for fewer.
class TFFDecoder {
 public:
  TFFDecoder();
  ~TFFDecoder();
  TFFDecoder(const TFFDecoder&) = delete;
  TFFDecoder& operator=(const TFFDecoder&) = delete;

  // Opens `path` for reading, closing any file open before. A non-empty
  // `format_name` forces that demuxer instead of probing; the name is kept
  // for ForcedFormatName(). On failure nothing stays open.
  bool OpenMedia(const std::string& path, const std::string& format_name = "");
  void CloseMedia();
  bool IsOpen() const { return fmt_ != nullptr; }

  // The demuxer name the last successful OpenMedia was forced to; empty when
  // the format was probed.
  const std::string& ForcedFormatName() const { return forced_format_; }

  bool ReadFileInfo(FileInfo* info) const;
  // `stream` -1 is the default stream of the kind. Fails when there is none.
  bool ReadVideoInfo(int stream, VideoInfo* info) const;
  bool ReadAudioInfo(int stream, AudioInfo* info) const;
  // Empty when no file is open. See BuildMediaInfoText for its pieces.
  const std::string& MediaInfoText() const { return info_text_; }

  int StreamCount() const;
  int VideoStreamCount() const;
  int AudioStreamCount() const;
  int SubtitleStreamCount() const;
  bool StreamIsVideo(int stream) const;
  bool StreamIsAudio(int stream) const;
  bool StreamIsSubtitle(int stream) const;

  // Moves to `position_us` (from the file's start). The next DecodeFrame
  // returns the first picture at or after it.
  bool SeekTo(int64_t position_us);
  // Decodes the next picture of the default video stream (`stream` -1) or of
  // the given video stream. False at the end of the stream (see Eof()), on
  // an error, or without a video stream.
  bool DecodeFrame(int stream = -1);
  bool Eof() const { return eof_; }
  // Decodes, alone, the key frame of the default video stream at or before
  // `position_us`: one still for a preview, without decoding the frames that
  // lead to the position. The key frame held from the last call is reused
  // when it is that one. Falls back to the first picture DecodeFrame gives
  // after the position when the key frame does not decode alone. The next
  // DecodeFrame continues with the picture after it.
  bool DecodeKeyFrame(int64_t position_us);

  // Threads of the video decoder opened next; 0 (the default) lets the codec
  // choose. A caller that wants one picture sets 1: frame threads would
  // decode as many pictures as there are threads before the first comes out.
  void SetDecoderThreads(int threads) { decoder_threads_ = threads < 0 ? 0 : threads; }
  int DecoderThreads() const { return decoder_threads_; }

  // 24 (the default) or 32; other values are refused.
  bool SetBitmapBits(int bits);
  int BitmapBits() const { return bitmap_bits_; }
  // The last decoded picture in the layout SetBitmapBits chose, turned
  // upright as the stream's display matrix asks.
  bool FrameToBitmap(FrameBitmap* out);
  // The same picture shrunk (never enlarged) by libswscale to fit
  // `max_width` x `max_height` with its proportions kept, sized as
  // QSize::scaled with Qt::KeepAspectRatio sizes it.
  bool FrameToBitmap(FrameBitmap* out, int max_width, int max_height);
  // The size of that upright picture (before the first, the stream's).
  int FrameWidth() const;
  int FrameHeight() const;
  // Presentation time of the last decoded picture, microseconds from the
  // file's start; -1 before the first.
  int64_t FramePosition() const { return frame_position_; }

  const std::string& LastErrorText() const { return last_error_; }

  // Time-out of one blocking read (default 10 s).
  void SetReadTimeout(std::chrono::milliseconds t) { bounds_.SetTimeout(t); }

 private:
  bool Fail(const std::string& text);
  bool OpenVideoDecoder(int stream);
  bool ReadPacketForVideo(bool* ended);
  bool SeekVideo(int64_t stream_ts);
  bool ReadKeyPacket();  // into packet_: the next key packet of the video stream
  bool FindKeyPacket(int64_t target, int64_t* sought);
  bool DecodeLonePacket();
  bool ResumeAfterKeyFrame();
  void TakePicture();  // frame_ becomes the last decoded picture
  int64_t FileDurationUs() const;
  int64_t LastPacketEndUs();  // by a second, short-lived reader of the file's tail
  std::pair<int, int> UprightFrameSize() const;
  DisplayOrientation Orientation() const;  // of the open video stream
  void ArmDeadline();

  ReadBounds bounds_;  // declared first: it outlives the file whose reads it bounds
  InputContextPtr fmt_;
  CodecContextPtr video_codec_;
  int video_stream_ = -1;
  FramePtr frame_;
  PacketPtr packet_;
  SwsPtr sws_;
  FramePtr scaled_;  // FrameToBitmap's padded conversion target
  std::string path_;
  std::string forced_format_;
  std::string info_text_;
  std::string last_error_;
  int64_t file_size_ = -1;
  int64_t frame_position_ = -1;
  int64_t duration_us_ = -1;                    // the checked duration, when it overrides the container's
  int decoded_width_ = 0, decoded_height_ = 0;  // of the last decoded picture
  int64_t seek_target_ = -1;                    // stream time base; frames before it are dropped
  bool have_frame_ = false;
  bool eof_ = false;
  bool flushing_ = false;
  bool left_start_ = false;  // a read or a seek moved the demuxer since the open
  // The key frame DecodeKeyFrame holds: its packet's time stamp (stream time
  // base; AV_NOPTS_VALUE for none) and whether DecodeFrame must seek back to
  // continue after it (the decoder was drained for it).
  int64_t key_packet_ts_ = AV_NOPTS_VALUE;
  int64_t key_frame_pts_ = AV_NOPTS_VALUE;
  int64_t key_sought_ = 0;  // where FindKeyPacket found it from
  bool resume_after_key_ = false;
  int decoder_threads_ = 0;
  int bitmap_bits_ = 24;
  static constexpr std::chrono::milliseconds kDefaultReadTimeout{10000};
};

}  // namespace engine
