#pragma once
// Row pictures of task items: a video frame or the audio picture, fitted on
// black with the proportions kept. Safe off the UI thread (QImage only).
#include <QImage>

#include "engine/ff_decoder.h"

namespace tasks {

inline constexpr int kThumbnailWidth = 130;
inline constexpr int kThumbnailHeight = 99;

// The picture shrunk (never enlarged) to fit width x height, centred on
// black, 24-bit. An empty bitmap gives a black picture.
QImage MakeThumbnail(const engine::FrameBitmap& frame, int width = kThumbnailWidth,
                     int height = kThumbnailHeight);
QImage FitOnBlack(const QImage& picture, int width, int height);

// The thumbnail of a source without video: `picture` fitted as above, or a
// plain drawn note when no picture is given.
QImage AudioThumbnail(const QImage& picture, int width = kThumbnailWidth, int height = kThumbnailHeight);

}  // namespace tasks
