#include "profile_art.h"

#include "badge_art.h"
#include "device_art.h"
#include "output_folder.h"
#include "paint_kit.h"

namespace skin {

namespace {

// Draws the art into artBox and the label, in up to two lines, into textBox.
QImage compose(const PictureSpec &s, QSize size, const QRectF &artBox, const QRectF &textBox,
               qreal maxPx, qreal minPx)
{
    QImage img = makeCanvas(size.width(), size.height(), true);
    QPainter p(&img);
    prepare(p);
    if (isBadge(s.art))
        drawBadge(p, s, artBox);
    else
        drawDevice(p, s, artBox);
    p.setPen(palette::text);
    fitTwoLines(p, textBox, s.label, maxPx, minPx, QFont::DemiBold);
    return img;
}

}  // namespace

QImage profileIcon(const PictureSpec &spec)
{
    return compose(spec, {80, 100}, QRectF(4, 3, 72, 68), QRectF(0, 72, 80, 28), 12, 9);
}

QImage profilePicture(const PictureSpec &spec)
{
    return compose(spec, {200, 230}, QRectF(14, 8, 172, 170), QRectF(4, 184, 192, 44), 20, 14);
}

void writeProfilePictures(OutputFolder &out)
{
    for (const PictureSpec &spec : pictureTable()) {
        out.png("Icons/" + spec.name + ".png", profileIcon(spec));
        out.png("Format/" + spec.name + ".png", profilePicture(spec));
    }
}

}  // namespace skin
