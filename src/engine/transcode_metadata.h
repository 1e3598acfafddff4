#pragma once
// What a task keeps of its source besides the streams: the container's
// tags, each stream's tags and flags, the chapters and a cover picture,
// as the ffmpeg tool's default -map_metadata 0 and -map_chapters do.
#include <cstdint>
#include <string>

#include "engine/av_ptr.h"
#include "engine/transcode_input.h"

namespace engine {

// The source's container tags into `out`, without the ones that describe
// the old file rather than its content (encoder, brands, duration).
void CopyContainerTags(AVDictionary** out, const AVDictionary* source);

// A stream's tags that describe the work (title, artist, album, ...) rather
// than the stream (language, handler, statistics), as container tags.
void CopyWorkTags(AVDictionary** out, const AVDictionary* stream_tags);

// A stream's tags as the output keeps them: language, title, handler and
// the like; the encoder and the statistics of the old stream are dropped.
void CopyStreamTags(AVDictionary** out, const AVDictionary* source);

// The flags an output stream takes from its source: default, forced and the
// like, never the cover picture flag (a cover becomes one explicitly).
int KeptDisposition(int source_disposition);

// Adds the chapters of `in` to `oc`, moved by `offset_us` (the input time
// that becomes output time 0) and cut to `duration_us` (-1: no cut);
// chapters wholly outside the section are left out. False when out of memory.
bool CopyChapters(AVFormatContext* oc, const TranscodeInput& in, int64_t offset_us, int64_t duration_us);

// For Ogg, whose tags live in each stream's Vorbis comments: the file's
// tags (which take the place of a stream's own title) and its chapters as
// CHAPTERnnn and CHAPTERnnnNAME comments.
void PutFileTagsInComments(const AVFormatContext* oc, AVDictionary** comments);

// Whether the muxer stores a cover picture stream as it is (ID3v2 APIC,
// the MP4 "covr" atom, a FLAC picture block).
bool MuxerTakesCover(const AVOutputFormat* format, AVCodecID picture);

// Whether the muxer writes Vorbis comments, where a cover travels as a
// METADATA_BLOCK_PICTURE comment instead of a stream.
bool MuxerTakesCoverComment(const AVOutputFormat* format);

// The METADATA_BLOCK_PICTURE value (a FLAC picture block in base64) of a
// cover; empty when the picture's type is not one players know.
std::string CoverComment(const AVCodecParameters* par, const AVPacket& picture);

}  // namespace engine
