// Device silhouettes: phones, tablets, players, consoles, handhelds and
// televisions, drawn flat at any size into an art box.
#pragma once

#include <QPainter>
#include <QRectF>

#include "picture_table.h"

namespace skin {

// Draws the device of spec centred in area (keeping its proportions).
void drawDevice(QPainter& p, const PictureSpec& spec, const QRectF& area);

}  // namespace skin
