// Format badges for generic profiles: a rounded file tile in the kind's
// colour with the format name on it (video, HD video, audio, disc, web).
#pragma once

#include <QPainter>
#include <QRectF>

#include "picture_table.h"

namespace skin {

// Draws the badge of spec centred in area.
void drawBadge(QPainter& p, const PictureSpec& spec, const QRectF& area);

}  // namespace skin
