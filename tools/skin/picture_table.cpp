/*
 * Holds the table of profile pictures, one row per name, saying which kind of drawing it gets and
 * with what text and colours. Small builders for each family fill in the fields a row shares with
 * its relatives, build() lists the rows, and pictureTable() builds the list on the first call and
 * hands out the same one afterwards. writeProfilePictures walks it, and isBadge decides for each
 * row whether the badge or the device painter runs.
 */
#include "picture_table.h"

namespace skin {

namespace {

// Also the body colour of a device row that names none.
const QColor kDark{0x35, 0x3B, 0x47};
const QColor kSilver{0xC9, 0xCF, 0xD8};
const QColor kWhite{0xF7, 0xF8, 0xFA};
// Same value as palette::accent but a separate constant, so a palette change does not reach the
// tiles.
const QColor kVideoTile{0x2F, 0x80, 0xED};
const QColor kHdTile{0x23, 0x4E, 0xA6};
const QColor kAudioTile{0x16, 0x9C, 0x86};
const QColor kDiscTile{0x5B, 0x6B, 0x82};

// tile: the container named on the badge, when the picture name is not it.
PictureSpec video(const char* name, const char* tile = nullptr) {
  // video("AVI") puts AVI on the tile, while video("3GP2", "3G2") keeps 3GP2 as the picture name
  // and shows 3G2.
  return {name, Art::Video, Variant::Plain, tile ? tile : name, kVideoTile};
}

PictureSpec hd(const char* name) {
  // Drops the first two characters, so HDMKV gives MKV; the name must start with HD. HDMP4H265
  // goes through codec() instead, as this would yield MP4H265.
  const QString fmt = QString(name).mid(2);
  return {name, Art::HdVideo, Variant::Plain, fmt, kHdTile};
}

PictureSpec audio(const char* name) { return {name, Art::Audio, Variant::Plain, name, kAudioTile}; }

PictureSpec disc(const char* name) {
  // The first three letters make the tile text, so DVDNTSC and DVDPAL both read DVD.
  return {name, Art::Disc, Variant::Plain, QString(name).left(3), kDiscTile};
}

// A badge of a newer codec: the container on the tile, the codec on its chip.
PictureSpec codec(const char* name, Art art, const char* tile, const char* codec_text, QColor colour) {
  // The only builder that sets codecText; rows from the others keep its empty default. Fields are
  // filled by position, and name, tile and codec_text are all plain strings, so a swapped pair
  // would still compile.
  return {name, art, Variant::Plain, tile, colour, codec_text};
}

// Passed by the H.265, AV1 and VP9 rows drawn as Art::Video. HDMP4H265 keeps kHdTile and the Opus
// rows keep kAudioTile, the colours of their own families.
const QColor kNewCodecTile{0x6A, 0x4C, 0xD9};

// The mark becomes the tile text unchanged and the colour is given per row, since neither follows
// from the name.
PictureSpec web(const char* name, const char* mark, QColor tile) {
  return {name, Art::Web, Variant::Plain, mark, tile};
}

// Devices carry no tile text, and body is the casing colour here, where the badge builders store a
// tile colour in the same field.
PictureSpec device(const char* name, Art art, Variant v, QColor body = kDark) {
  return {name, art, v, {}, body};
}

std::vector<PictureSpec> build() {
  using A = Art;
  using V = Variant;
  // A new row here is enough for writeProfilePictures to produce both an Icons and a Format
  // picture. The name becomes the file name, so it must be unique, or two rows would aim at the
  // same two paths. Rows stay in the alphabetical order the header promises, with digits before
  // letters: E72 comes before EPIC4G.
  return {
      video("3GP"),
      video("3GP2", "3G2"),
      audio("AAC"),
      audio("AC3"),
      audio("AIFF"),
      device("APPLETV", A::TvBox, V::Apple, kSilver),
      device("APPLETV2", A::TvBox, V::Apple),
      video("ASF"),
      audio("AU"),
      video("AVI"),
      device("CAPTIVATE", A::Phone, V::Samsung),
      device("CURVE", A::Phone, V::Qwerty),
      device("DESIRE", A::Phone, V::Android, QColor(0x6E, 0x6A, 0x66)),
      device("DROID", A::Phone, V::Qwerty),
      device("DROIDDNA", A::Phone, V::Big, QColor(0x2A, 0x2A, 0x2E)),
      video("DV"),
      disc("DVDNTSC"),
      disc("DVDPAL"),
      device("E63", A::Phone, V::Qwerty, QColor(0x4A, 0x55, 0x68)),
      device("E7", A::Phone, V::Nokia, kSilver),
      device("E72", A::Phone, V::Qwerty, QColor(0x5C, 0x5F, 0x66)),
      device("EPIC4G", A::Phone, V::Samsung),
      device("EVO4G", A::Phone, V::Android),
      web("FACEBOOK", "f", QColor(0x42, 0x67, 0xB2)),
      device("FASCINSTE", A::Phone, V::Samsung),
      audio("FLAC"),
      video("FLV"),
      device("FLYER", A::Tablet, V::Narrow, kSilver),
      device("GALAXYNOTE", A::Phone, V::Big),
      device("GALAXYNOTE2", A::Phone, V::Big, kWhite),
      device("GALAXYS", A::Phone, V::Samsung),
      device("GALAXYS2", A::Phone, V::Samsung),
      device("GALAXYS3", A::Phone, V::Samsung, QColor(0x3E, 0x5C, 0x8A)),
      device("GALAXYS4", A::Phone, V::Samsung, kWhite),
      device("GALAXYTAB", A::Tablet, V::Narrow),
      hd("HDAVI"),
      hd("HDMKV"),
      hd("HDMOV"),
      hd("HDMP4"),
      codec("HDMP4H265", A::HdVideo, "MP4", "H.265", kHdTile),
      hd("HDMPG"),
      hd("HDTS"),
      hd("HDWMV"),
      device("HTCONE", A::Phone, V::Android, kSilver),
      device("HTCONESV", A::Phone, V::Android, kWhite),
      device("INOKIA5530", A::Phone, V::Nokia, kWhite),
      device("INTERCEPT", A::Phone, V::Qwerty),
      device("IPAD", A::Tablet, V::Apple),
      device("IPAD2", A::Tablet, V::Apple, kWhite),
      device("IPAD4", A::Tablet, V::Apple),
      device("IPADMINI", A::Tablet, V::Narrow, kWhite),
      device("IPHONE3GS", A::Phone, V::Apple),
      device("IPHONE4", A::Phone, V::Apple),
      device("IPHONE4S", A::Phone, V::Apple, kWhite),
      device("IPHONE5", A::Phone, V::Apple),
      device("IPHONE5C", A::Phone, V::Apple, QColor(0x5C, 0xB8, 0x8C)),
      device("IPHONE5S", A::Phone, V::Apple, QColor(0xD9, 0xC3, 0x9C)),
      device("IPODCLASSIC", A::Player, V::Wheel, kSilver),
      device("IPODNANO", A::Player, V::Nano, QColor(0x8C, 0x7A, 0xE6)),
      device("ITOUCH4", A::Phone, V::Apple, kWhite),
      device("ITOUCH5", A::Phone, V::Apple, QColor(0xE5, 0x73, 0x73)),
      device("LUMIA1020", A::Phone, V::Windows, QColor(0xE7, 0xB4, 0x16)),
      device("LUMIA620", A::Phone, V::Windows, QColor(0x7C, 0xB3, 0x42)),
      device("LUMIA900", A::Phone, V::Windows, QColor(0x1B, 0x9C, 0xD8)),
      device("LUMIA920", A::Phone, V::Windows, QColor(0xD9, 0x4F, 0x4F)),
      device("LUMIA928", A::Phone, V::Windows),
      audio("M4A"),
      video("M4V"),
      device("MESMERIZE", A::Phone, V::Samsung),
      audio("MKA"),
      video("MKV"),
      codec("MKVAV1", A::Video, "MKV", "AV1", kNewCodecTile),
      codec("MKVH265", A::Video, "MKV", "H.265", kNewCodecTile),
      video("MOV"),
      audio("MP3"),
      video("MP4"),
      codec("MP4AV1", A::Video, "MP4", "AV1", kNewCodecTile),
      codec("MP4H265", A::Video, "MP4", "H.265", kNewCodecTile),
      video("MPG"),
      web("MYSPACE", "my", QColor(0x3F, 0x45, 0x50)),
      device("N8", A::Phone, V::Nokia, QColor(0x4E, 0x8F, 0xC9)),
      device("N9", A::Phone, V::Plain, QColor(0x2E, 0xA7, 0xD9)),
      device("N900", A::Phone, V::Qwerty),
      device("N97", A::Phone, V::Qwerty, kWhite),
      device("N98", A::Phone, V::Nokia),
      device("NEWAPPLETV", A::TvBox, V::Apple),
      device("NEWIPAD", A::Tablet, V::Apple, kWhite),
      device("NEXUS7", A::Tablet, V::Narrow),
      device("NOTE3", A::Phone, V::Big),
      audio("OGG"),
      codec("OGGOPUS", A::Audio, "OGG", "OPUS", kAudioTile),
      video("OGV", "OGG"),
      codec("OPUS", A::Audio, "OPUS", "OPUS", kAudioTile),
      device("PLAYBOOK", A::Tablet, V::Landscape),
      device("PS3", A::Console, V::Sony),
      device("PSP", A::Handheld, V::Psp),
      device("PSVITA", A::Handheld, V::Vita),
      device("Q10", A::Phone, V::Qwerty),
      video("RM"),
      device("SAMSUNGTV", A::Tv, V::Samsung),
      device("SENSATION", A::Phone, V::Android),
      device("SNOKIA5230", A::Phone, V::Nokia),
      device("STORM", A::Phone, V::Plain),
      device("SURFACEPRO", A::Tablet, V::Kickstand),
      device("SURFACERT", A::Tablet, V::Kickstand, QColor(0x4A, 0x50, 0x5C)),
      video("SWF"),
      device("TITAN2", A::Phone, V::Windows, kSilver),
      device("TORCH", A::Phone, V::Qwerty),
      device("TOUR", A::Phone, V::Qwerty),
      disc("VCDNTSC"),
      disc("VCDPAL"),
      device("VIVAZ", A::Phone, V::Plain, QColor(0x8A, 0x4B, 0x6E)),
      device("VIVID", A::Phone, V::Android),
      device("WALKMAN", A::Player, V::Walkman, QColor(0xC6, 0x3E, 0x4B)),
      audio("WAV"),
      codec("WEBMAV1", A::Video, "WEBM", "AV1", kNewCodecTile),
      codec("WEBMVP9", A::Video, "WEBM", "VP9", kNewCodecTile),
      device("WILDFIRE", A::Phone, V::Android, kSilver),
      audio("WMA"),
      video("WMV"),
      device("WP8", A::Phone, V::Windows, QColor(0x3B, 0x78, 0xD8)),
      device("X6", A::Phone, V::Nokia),
      device("XBOX", A::Console, V::Xbox, kWhite),
      device("XMNOKIA5800", A::Phone, V::Nokia),
      device("XPERIAX10", A::Phone, V::Android, kWhite),
      device("XPERIAX8", A::Phone, V::Android),
      device("XPERIAZULTRA", A::Phone, V::Big, QColor(0x7A, 0x4C, 0x9E)),
      web("YAHOO", "Y!", QColor(0x6C, 0x3F, 0xB5)),
      web("YOUTUBE", "play", QColor(0xDE, 0x47, 0x3F)),
      device("Z10", A::Phone, V::Plain),
      device("ZUNE", A::Player, V::Zune, QColor(0x4A, 0x4F, 0x5A)),
  };
}

}  // namespace

// compose() sends each kind not listed here to drawDevice, so a badge kind added to Art has to be
// added to this test as well.
bool isBadge(Art art) {
  return art == Art::Video || art == Art::HdVideo || art == Art::Audio || art == Art::Disc || art == Art::Web;
}

const std::vector<PictureSpec>& pictureTable() {
  // A function-local static is initialised once, even if threads arrive together, and lives until
  // the program ends, so callers can keep the reference.
  static const std::vector<PictureSpec> table = build();
  return table;
}

}  // namespace skin
