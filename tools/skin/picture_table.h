// The profile picture names and how each is drawn: a device silhouette for
// device profiles, a format badge for generic ones.
#pragma once

#include <QColor>
#include <QString>
#include <vector>

namespace skin {

enum class Art {
  Video,
  HdVideo,
  Audio,
  Disc,
  Web,  // badges
  Phone,
  Tablet,
  Player,
  Console,
  Handheld,
  TvBox,
  Tv,  // devices
};

// Brand details of a device drawing; badges ignore it.
enum class Variant {
  Plain,
  Apple,
  Samsung,
  Android,
  Windows,
  Nokia,
  Qwerty,
  Big,  // phones
  Portrait,
  Narrow,
  Landscape,
  Kickstand,  // tablets
  Wheel,
  Nano,
  Zune,
  Walkman,  // players
  Sony,
  Xbox,
  Psp,
  Vita,  // consoles, handhelds
};

struct PictureSpec {
  QString name;  // the picture name: Icons/<name>.png, Format/<name>.png
  Art art;
  Variant variant;
  QString tileText;        // badges: the text on the tile
  QColor body;             // devices: body colour; badges: tile colour
  QString codecText = {};  // badges of the newer codecs: the codec on a chip above the container
};

bool isBadge(Art art);

// Every picture name a profile may carry, in alphabetical order.
const std::vector<PictureSpec>& pictureTable();

}  // namespace skin
