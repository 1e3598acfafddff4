// The profile pictures: a menu icon (80 x 100) and a large picture
// (200 x 230) for every picture name, transparent around the drawing and
// with the label strip left clear.
#pragma once

#include <QImage>

#include "picture_table.h"

namespace skin {

class OutputFolder;

QImage profileIcon(const PictureSpec& spec);     // 80 x 100
QImage profilePicture(const PictureSpec& spec);  // 200 x 230

// Writes Icons/<NAME>.png and Format/<NAME>.png for every picture name.
void writeProfilePictures(OutputFolder& out);

}  // namespace skin
