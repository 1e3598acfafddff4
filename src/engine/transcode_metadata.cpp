/*
 * Carries descriptive data from a source into libavformat dictionaries and contexts, keeping no
 * state of its own. The tag functions copy a whole dictionary and then delete the keys that no
 * longer apply; CopyWorkTags chains the stream and container versions. PutFileTagsInComments reads
 * the output context's own tags and chapters, so those must be filled in before it is called.
 * Covers take one of two routes, as a picture stream or as a text comment, depending on the
 * muxer's name.
 */
#include "engine/transcode_metadata.h"

#include <cstdio>
#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/avstring.h>
#include <libavutil/base64.h>
}

namespace engine {
namespace {

bool StartsWithNoCase(const char* key, const char* prefix) {
  return av_strncasecmp(key, prefix, std::strlen(prefix)) == 0;
}

// Removes every key that starts with one of `prefixes` (any case).
void DropKeys(AVDictionary** d, std::initializer_list<const char*> prefixes, bool whole_key) {
  // Keys are collected first because deleting an entry during the walk would disturb the
  // iteration. With `whole_key` the entire name must match, so "encoder" would leave a key such as
  // "encoder_options" in place.
  std::vector<std::string> doomed;
  const AVDictionaryEntry* e = nullptr;
  while ((e = av_dict_get(*d, "", e, AV_DICT_IGNORE_SUFFIX)))
    for (const char* p : prefixes)
      if (whole_key ? av_strcasecmp(e->key, p) == 0 : StartsWithNoCase(e->key, p)) doomed.push_back(e->key);
  for (const std::string& k : doomed) av_dict_set(d, k.c_str(), nullptr, 0);
}

// Appends the most significant byte first, as FLAC picture blocks require: 3 becomes 00 00 00 03.
void PutBig32(std::string& s, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s += char((v >> shift) & 0xff);
}

bool NameIs(const AVOutputFormat* f, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (std::strcmp(f->name, n) == 0) return true;
  return false;
}

}  // namespace

// Tags already in `out` win over the source's. The deletion runs on `out` itself, so it also
// removes such keys that were there before the call.
void CopyContainerTags(AVDictionary** out, const AVDictionary* source) {
  if (!source) return;
  av_dict_copy(out, source, AV_DICT_DONT_OVERWRITE);
  DropKeys(out, {"encoder", "major_brand", "minor_version", "compatible_brands", "duration"}, true);
}

// Unlike the container version, this overwrites tags already in `out`.
void CopyStreamTags(AVDictionary** out, const AVDictionary* source) {
  if (!source) return;
  av_dict_copy(out, source, 0);
  DropKeys(out, {"encoder", "duration", "rotate"}, true);
  // Matroska writers' statistics ("BPS-eng", "NUMBER_OF_FRAMES", ...)
  // describe the old stream and are wrong for a cut or a new encoding.
  DropKeys(out, {"BPS", "NUMBER_OF_FRAMES", "NUMBER_OF_BYTES", "_STATISTICS_"}, false);
}

// Filters a temporary copy, so that dropping the language or handler cannot touch those keys in
// `out`. Existing tags stay: a title from the container is kept over the stream's, provided the
// container's tags were copied first.
void CopyWorkTags(AVDictionary** out, const AVDictionary* stream_tags) {
  if (!stream_tags) return;
  AVDictionary* tags = nullptr;
  CopyStreamTags(&tags, stream_tags);
  DropKeys(&tags, {"language", "handler_name", "vendor_id", "METADATA_BLOCK_PICTURE"}, true);
  CopyContainerTags(out, tags);
  av_dict_free(&tags);
}

int KeptDisposition(int source_disposition) { return source_disposition & ~AV_DISPOSITION_ATTACHED_PIC; }

// With a time base of 1/1000 and an offset of 10 s, a chapter from 8000 to 15000 becomes 0 to
// 5000; a duration of 3 s then cuts its end to 3000.
bool CopyChapters(AVFormatContext* oc, const TranscodeInput& in, int64_t offset_us, int64_t duration_us) {
  for (int i = 0; i < in.ChapterCount(); ++i) {
    const AVChapter* c = in.Chapter(i);
    const int64_t shift = av_rescale_q(offset_us, AV_TIME_BASE_Q, c->time_base);
    int64_t start = std::max<int64_t>(0, c->start - shift), end = c->end - shift;
    if (duration_us >= 0) end = std::min(end, av_rescale_q(duration_us, AV_TIME_BASE_Q, c->time_base));
    if (end <= start) continue;  // before or after the section
    auto* out = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
    if (!out) return false;
    out->id = c->id;
    out->time_base = c->time_base;
    out->start = start;
    out->end = end;
    auto* grown =
        static_cast<AVChapter**>(av_realloc_array(oc->chapters, oc->nb_chapters + 1, sizeof(AVChapter*)));
    // Stored at once, since the old array may have been moved and freed even if copying the tags
    // then fails. The count grows only after everything succeeded, so a failure leaves `oc`
    // consistent with the chapters added so far.
    if (grown) oc->chapters = grown;
    if (!grown || av_dict_copy(&out->metadata, c->metadata, 0) < 0) {
      av_dict_free(&out->metadata);
      av_free(out);
      return false;
    }
    oc->chapters[oc->nb_chapters++] = out;
  }
  return true;
}

void PutFileTagsInComments(const AVFormatContext* oc, AVDictionary** comments) {
  av_dict_copy(comments, oc->metadata, 0);
  // The limit keeps chapter numbers to three digits, from 000 to 999.
  for (unsigned i = 0; i < oc->nb_chapters && i < 1000; ++i) {
    const AVChapter* c = oc->chapters[i];
    const int64_t ms = av_rescale_q(c->start, c->time_base, AVRational{1, 1000});
    char key[32], when[32];
    std::snprintf(key, sizeof key, "CHAPTER%03u", i);
    // A start of 3723004 ms is written as 01:02:03.004.
    std::snprintf(when, sizeof when, "%02lld:%02lld:%02lld.%03lld", static_cast<long long>(ms / 3600000),
                  static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60),
                  static_cast<long long>(ms % 1000));
    av_dict_set(comments, key, when, 0);
    if (const AVDictionaryEntry* title = av_dict_get(c->metadata, "title", nullptr, 0))
      av_dict_set(comments, (std::string(key) + "NAME").c_str(), title->value, 0);
  }
}

bool MuxerTakesCover(const AVOutputFormat* format, AVCodecID picture) {
  if (picture != AV_CODEC_ID_MJPEG && picture != AV_CODEC_ID_PNG) return false;
  return NameIs(format, {"mp3", "ipod", "mp4", "mov", "flac"});
}

bool MuxerTakesCoverComment(const AVOutputFormat* format) {
  return NameIs(format, {"ogg", "oga", "opus", "spx"});
}

// Builds the block in its fixed field order, with each length ahead of the bytes it counts. An
// unsupported codec or an empty picture gives an empty string.
std::string CoverComment(const AVCodecParameters* par, const AVPacket& picture) {
  const char* mime = par->codec_id == AV_CODEC_ID_MJPEG ? "image/jpeg"
                     : par->codec_id == AV_CODEC_ID_PNG ? "image/png"
                                                        : nullptr;
  if (!mime || picture.size <= 0) return {};
  std::string block;
  PutBig32(block, 3);  // front cover
  PutBig32(block, uint32_t(std::strlen(mime)));
  block += mime;
  PutBig32(block, 0);  // no description
  PutBig32(block, uint32_t(std::max(0, par->width)));
  PutBig32(block, uint32_t(std::max(0, par->height)));
  PutBig32(block, 24);  // colour depth
  PutBig32(block, 0);   // not indexed
  PutBig32(block, uint32_t(picture.size));
  block.append(reinterpret_cast<const char*>(picture.data), size_t(picture.size));
  // The size macro counts the terminating zero, which the resize below removes: 5 bytes need a
  // buffer of 9 and leave 8 characters.
  std::string text(size_t(AV_BASE64_SIZE(block.size())), '\0');
  if (!av_base64_encode(text.data(), int(text.size()), reinterpret_cast<const uint8_t*>(block.data()),
                        int(block.size())))
    return {};
  text.resize(std::strlen(text.c_str()));
  return text;
}

}  // namespace engine
