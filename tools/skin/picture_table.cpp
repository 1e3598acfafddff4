#include "picture_table.h"

namespace skin {

namespace {

const QColor kDark{0x35, 0x3B, 0x47};
const QColor kSilver{0xC9, 0xCF, 0xD8};
const QColor kWhite{0xF7, 0xF8, 0xFA};
const QColor kVideoTile{0x2F, 0x80, 0xED};
const QColor kHdTile{0x23, 0x4E, 0xA6};
const QColor kAudioTile{0x16, 0x9C, 0x86};
const QColor kDiscTile{0x5B, 0x6B, 0x82};

PictureSpec video(const char *name)
{
    return {name, Art::Video, Variant::Plain, QString(name) + " Video", name, kVideoTile};
}

PictureSpec hd(const char *name)
{
    const QString fmt = QString(name).mid(2);
    return {name, Art::HdVideo, Variant::Plain, "HD " + fmt, fmt, kHdTile};
}

PictureSpec audio(const char *name)
{
    return {name, Art::Audio, Variant::Plain, QString(name) + " Audio", name, kAudioTile};
}

PictureSpec disc(const char *name, const char *label)
{
    return {name, Art::Disc, Variant::Plain, label, QString(name).left(3), kDiscTile};
}

PictureSpec web(const char *name, const char *label, const char *mark, QColor tile)
{
    return {name, Art::Web, Variant::Plain, label, mark, tile};
}

PictureSpec device(const char *name, Art art, Variant v, const char *label, QColor body = kDark)
{
    return {name, art, v, label, {}, body};
}

std::vector<PictureSpec> build()
{
    using A = Art;
    using V = Variant;
    return {
        video("3GP"), video("3GP2"), audio("AAC"), audio("AC3"), audio("AIFF"),
        device("APPLETV", A::TvBox, V::Apple, "Apple TV", kSilver),
        device("APPLETV2", A::TvBox, V::Apple, "Apple TV 2"),
        video("ASF"), audio("AU"), video("AVI"),
        device("CAPTIVATE", A::Phone, V::Samsung, "Captivate"),
        device("CURVE", A::Phone, V::Qwerty, "Curve"),
        device("DESIRE", A::Phone, V::Android, "Desire", QColor(0x6E, 0x6A, 0x66)),
        device("DROID", A::Phone, V::Qwerty, "Droid"),
        device("DROIDDNA", A::Phone, V::Big, "Droid DNA", QColor(0x2A, 0x2A, 0x2E)),
        video("DV"),
        disc("DVDNTSC", "DVD NTSC"), disc("DVDPAL", "DVD PAL"),
        device("E63", A::Phone, V::Qwerty, "Nokia E63", QColor(0x4A, 0x55, 0x68)),
        device("E7", A::Phone, V::Nokia, "Nokia E7", kSilver),
        device("E72", A::Phone, V::Qwerty, "Nokia E72", QColor(0x5C, 0x5F, 0x66)),
        device("EPIC4G", A::Phone, V::Samsung, "Epic 4G"),
        device("EVO4G", A::Phone, V::Android, "EVO 4G"),
        web("FACEBOOK", "Facebook", "f", QColor(0x42, 0x67, 0xB2)),
        device("FASCINSTE", A::Phone, V::Samsung, "Fascinate"),
        audio("FLAC"), video("FLV"),
        device("FLYER", A::Tablet, V::Narrow, "HTC Flyer", kSilver),
        device("GALAXYNOTE", A::Phone, V::Big, "Galaxy Note"),
        device("GALAXYNOTE2", A::Phone, V::Big, "Galaxy Note II", kWhite),
        device("GALAXYS", A::Phone, V::Samsung, "Galaxy S"),
        device("GALAXYS2", A::Phone, V::Samsung, "Galaxy S II"),
        device("GALAXYS3", A::Phone, V::Samsung, "Galaxy S III", QColor(0x3E, 0x5C, 0x8A)),
        device("GALAXYS4", A::Phone, V::Samsung, "Galaxy S4", kWhite),
        device("GALAXYTAB", A::Tablet, V::Narrow, "Galaxy Tab"),
        hd("HDAVI"), hd("HDMKV"), hd("HDMOV"), hd("HDMP4"), hd("HDMPG"), hd("HDTS"), hd("HDWMV"),
        device("HTCONE", A::Phone, V::Android, "HTC One", kSilver),
        device("HTCONESV", A::Phone, V::Android, "HTC One SV", kWhite),
        device("INOKIA5530", A::Phone, V::Nokia, "Nokia 5530", kWhite),
        device("INTERCEPT", A::Phone, V::Qwerty, "Intercept"),
        device("IPAD", A::Tablet, V::Apple, "iPad"),
        device("IPAD2", A::Tablet, V::Apple, "iPad 2", kWhite),
        device("IPAD4", A::Tablet, V::Apple, "iPad 4"),
        device("IPADMINI", A::Tablet, V::Narrow, "iPad mini", kWhite),
        device("IPHONE3GS", A::Phone, V::Apple, "iPhone 3GS"),
        device("IPHONE4", A::Phone, V::Apple, "iPhone 4"),
        device("IPHONE4S", A::Phone, V::Apple, "iPhone 4S", kWhite),
        device("IPHONE5", A::Phone, V::Apple, "iPhone 5"),
        device("IPHONE5C", A::Phone, V::Apple, "iPhone 5c", QColor(0x5C, 0xB8, 0x8C)),
        device("IPHONE5S", A::Phone, V::Apple, "iPhone 5s", QColor(0xD9, 0xC3, 0x9C)),
        device("IPODCLASSIC", A::Player, V::Wheel, "iPod classic", kSilver),
        device("IPODNANO", A::Player, V::Nano, "iPod nano", QColor(0x8C, 0x7A, 0xE6)),
        device("ITOUCH4", A::Phone, V::Apple, "iPod touch 4", kWhite),
        device("ITOUCH5", A::Phone, V::Apple, "iPod touch 5", QColor(0xE5, 0x73, 0x73)),
        device("LUMIA1020", A::Phone, V::Windows, "Lumia 1020", QColor(0xE7, 0xB4, 0x16)),
        device("LUMIA620", A::Phone, V::Windows, "Lumia 620", QColor(0x7C, 0xB3, 0x42)),
        device("LUMIA900", A::Phone, V::Windows, "Lumia 900", QColor(0x1B, 0x9C, 0xD8)),
        device("LUMIA920", A::Phone, V::Windows, "Lumia 920", QColor(0xD9, 0x4F, 0x4F)),
        device("LUMIA928", A::Phone, V::Windows, "Lumia 928"),
        audio("M4A"), video("M4V"),
        device("MESMERIZE", A::Phone, V::Samsung, "Mesmerize"),
        audio("MKA"), video("MKV"), video("MOV"), audio("MP3"), video("MP4"), video("MPG"),
        web("MYSPACE", "MySpace", "my", QColor(0x3F, 0x45, 0x50)),
        device("N8", A::Phone, V::Nokia, "Nokia N8", QColor(0x4E, 0x8F, 0xC9)),
        device("N9", A::Phone, V::Plain, "Nokia N9", QColor(0x2E, 0xA7, 0xD9)),
        device("N900", A::Phone, V::Qwerty, "Nokia N900"),
        device("N97", A::Phone, V::Qwerty, "Nokia N97", kWhite),
        device("N98", A::Phone, V::Nokia, "Nokia N98"),
        device("NEWAPPLETV", A::TvBox, V::Apple, "New Apple TV"),
        device("NEWIPAD", A::Tablet, V::Apple, "New iPad", kWhite),
        device("NEXUS7", A::Tablet, V::Narrow, "Nexus 7"),
        device("NOTE3", A::Phone, V::Big, "Galaxy Note 3"),
        audio("OGG"),
        device("PLAYBOOK", A::Tablet, V::Landscape, "PlayBook"),
        device("PS3", A::Console, V::Sony, "PS3"),
        device("PSP", A::Handheld, V::Psp, "PSP"),
        device("PSVITA", A::Handheld, V::Vita, "PS Vita"),
        device("Q10", A::Phone, V::Qwerty, "BlackBerry Q10"),
        device("SAMSUNGTV", A::Tv, V::Samsung, "Samsung TV"),
        device("SENSATION", A::Phone, V::Android, "Sensation"),
        device("SNOKIA5230", A::Phone, V::Nokia, "Nokia 5230"),
        device("STORM", A::Phone, V::Plain, "BlackBerry Storm"),
        device("SURFACEPRO", A::Tablet, V::Kickstand, "Surface Pro"),
        device("SURFACERT", A::Tablet, V::Kickstand, "Surface RT", QColor(0x4A, 0x50, 0x5C)),
        video("SWF"),
        device("TITAN2", A::Phone, V::Windows, "Titan II", kSilver),
        device("TORCH", A::Phone, V::Qwerty, "BlackBerry Torch"),
        device("TOUR", A::Phone, V::Qwerty, "BlackBerry Tour"),
        disc("VCDNTSC", "VCD NTSC"), disc("VCDPAL", "VCD PAL"),
        device("VIVAZ", A::Phone, V::Plain, "Vivaz", QColor(0x8A, 0x4B, 0x6E)),
        device("VIVID", A::Phone, V::Android, "Vivid"),
        device("WALKMAN", A::Player, V::Walkman, "Walkman", QColor(0xC6, 0x3E, 0x4B)),
        audio("WAV"),
        device("WILDFIRE", A::Phone, V::Android, "Wildfire", kSilver),
        audio("WMA"), video("WMV"),
        device("WP8", A::Phone, V::Windows, "Windows Phone 8", QColor(0x3B, 0x78, 0xD8)),
        device("X6", A::Phone, V::Nokia, "Nokia X6"),
        device("XBOX", A::Console, V::Xbox, "Xbox", kWhite),
        device("XMNOKIA5800", A::Phone, V::Nokia, "Nokia 5800"),
        device("XPERIAX10", A::Phone, V::Android, "Xperia X10", kWhite),
        device("XPERIAX8", A::Phone, V::Android, "Xperia X8"),
        device("XPERIAZULTRA", A::Phone, V::Big, "Xperia Z Ultra", QColor(0x7A, 0x4C, 0x9E)),
        web("YAHOO", "Yahoo!", "Y!", QColor(0x6C, 0x3F, 0xB5)),
        web("YOUTUBE", "YouTube", "play", QColor(0xDE, 0x47, 0x3F)),
        device("Z10", A::Phone, V::Plain, "BlackBerry Z10"),
        device("ZUNE", A::Player, V::Zune, "Zune", QColor(0x4A, 0x4F, 0x5A)),
    };
}

}  // namespace

bool isBadge(Art art)
{
    return art == Art::Video || art == Art::HdVideo || art == Art::Audio || art == Art::Disc ||
           art == Art::Web;
}

const std::vector<PictureSpec> &pictureTable()
{
    static const std::vector<PictureSpec> table = build();
    return table;
}

}  // namespace skin
