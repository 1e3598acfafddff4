#pragma once
// Burns the subtitle events that are due into a picture: every due event
// of the item stacked downwards from 87.9 % of the picture's height,
// centred, in its font and colour with a dark outline.
//
// Thread use: the encoder's input hook and the player's video hook call it
// on their own threads, one call at a time per item (the encoder's tasks
// run side by side, each with an item of its own). It reads
// the item's SubtitleEvents, which are not replaced while a run or a
// preview is active, and writes only the picture, SubtitleCursor and
// SubtitleLastTime. Rendered texts are cached per thread.
#include <QImage>
#include <cstdint>
#include <vector>

#include "tasks/tdvditem.h"

namespace conversion {

// Where the drawing of one sequence of pictures stands in its events: the
// first event that may still be due, and the time of the last drawing (an
// earlier time scans from the start again).
struct SubtitleCursor {
  int Index = 0;
  int64_t LastTime = INT64_MIN;
};

// `events` sorted by StartTime; `cursor` belongs to the one caller drawing
// this sequence of pictures.
void DrawSubtitles(uint8_t* bgr, int width, int height, int stride, const std::vector<tasks::TMySub>& events,
                   SubtitleCursor& cursor, int64_t t);
bool SubtitlesDue(const std::vector<tasks::TMySub>& events, const SubtitleCursor& cursor, int64_t t);

// The same with the item's events and its SubtitleCursor and SubtitleLastTime.
// `bgr`: 24-bit BGR rows of `stride` bytes, as the engine's hooks hand them.
void DrawSubtitles(uint8_t* bgr, int width, int height, int stride, tasks::TDVDItem& item, int64_t t);

// The same on a picture of any format (the preview's bitmap).
void DrawSubtitles(QImage& picture, tasks::TDVDItem& item, int64_t t);

// Whether any of the item's events is due at t (read only).
bool SubtitlesDue(const tasks::TDVDItem& item, int64_t t);

// The first row of a picture `height` rows high that the drawing can
// touch: the band from 87.9 % down, less the room for the outline.
int SubtitleBandTop(int height);

// Pixel height of one text line of `event` on a picture `picture_height`
// high: scaled from the script's PlayResY, at most 5 % of the picture.
int SubtitleLineHeight(const tasks::TMySub& event, int picture_height);

}  // namespace conversion
