#include "conversion/subtitle_drawing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <list>

#include "tasks/text_helpers.h"

namespace conversion {
namespace {

using tasks::RoundHalfEven;
using tasks::TMySub;

// Text beyond this many characters per line, or lines beyond the picture,
// would not be visible; they are not laid out.
constexpr int kMaxLineChars = 400;

// One rendered event: its lines centred in a picture-wide strip, outlined.
struct Sprite {
  QString text;
  QFont font;
  QRgb colour = 0;
  int picture_width = 0, line_height = 0, lines = 0;
  QImage image;  // ARGB32 premultiplied, `width` wide
  int width = 0;
  int left = 0;  // its place in the picture
  int pad = 0;   // outline room above the first line
};

QStringList VisibleLines(const std::string& text, int max_lines) {
  QStringList lines = QString::fromStdString(text).split(QStringLiteral("\r\n"));
  if (lines.size() > max_lines) lines = lines.mid(0, max_lines);
  for (QString& l : lines) {
    l.remove(QChar('\r'));
    l.remove(QChar('\n'));
    if (l.size() > kMaxLineChars) l.truncate(kMaxLineChars);
  }
  return lines;
}

// The event's font at a size whose line spacing is at most `line_height`.
QFont FontFor(const TMySub& e, int line_height) {
  QFont f = e.Font;
  f.setPixelSize(std::max(1, line_height));
  const double h = QFontMetricsF(f).height();
  if (h > line_height) f.setPixelSize(std::max(1, int(line_height * line_height / h)));
  return f;
}

// Grows the text's coverage by `r` pixels in every direction (a square
// max filter, rows then columns): the outline's coverage.
std::vector<uint8_t> Dilate(const QImage& text, int r) {
  const int w = text.width(), h = text.height();
  std::vector<uint8_t> rows(size_t(w) * h), out(size_t(w) * h);
  for (int y = 0; y < h; ++y) {
    const QRgb* src = reinterpret_cast<const QRgb*>(text.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      int m = 0;
      for (int k = std::max(0, x - r); k <= std::min(w - 1, x + r) && m < 255; ++k)
        m = std::max(m, qAlpha(src[k]));
      rows[size_t(y) * w + x] = uint8_t(m);
    }
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int m = 0;
      for (int k = std::max(0, y - r); k <= std::min(h - 1, y + r) && m < 255; ++k)
        m = std::max<int>(m, rows[size_t(k) * w + x]);
      out[size_t(y) * w + x] = uint8_t(m);
    }
  return out;
}

void Render(Sprite& s, int picture_width) {
  const int outline = std::max(1, int(RoundHalfEven(s.line_height * 2.0 / 54.0)));  // 2 px at 1080p
  s.pad = outline;
  const QStringList lines = s.text.split('\n');
  QFontMetricsF fm(s.font);
  double widest = 0;
  for (const QString& l : lines) widest = std::max(widest, fm.horizontalAdvance(l));
  // As wide as the text and its outline, at most the picture (a longer
  // line is cut at both ends).
  s.width = std::clamp(int(widest) + 2 * outline + 2, 1, picture_width);
  s.left = (picture_width - s.width) / 2;
  s.image = QImage(s.width, s.lines * s.line_height + 2 * outline, QImage::Format_ARGB32_Premultiplied);
  s.image.fill(Qt::transparent);
  {
    QPainter p(&s.image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    for (int i = 0; i < lines.size(); ++i) {
      const double x = (s.width - fm.horizontalAdvance(lines[i])) / 2.0;
      path.addText(x, outline + i * s.line_height + fm.ascent(), s.font, lines[i]);
    }
    p.fillPath(path, QColor::fromRgb(s.colour));
  }
  // The dark outline goes under the text.
  const std::vector<uint8_t> around = Dilate(s.image, outline);
  constexpr unsigned kDark = 16;
  for (int y = 0; y < s.image.height(); ++y) {
    QRgb* px = reinterpret_cast<QRgb*>(s.image.scanLine(y));
    for (int x = 0; x < s.width; ++x) {
      const unsigned d = around[size_t(y) * s.width + x], a = qAlpha(px[x]);
      if (d == 0) continue;
      const unsigned under = d * (255 - a) / 255;
      const unsigned dark = kDark * under / 255;
      px[x] =
          qRgba(int(qRed(px[x]) + dark), int(qGreen(px[x]) + dark), int(qBlue(px[x]) + dark), int(a + under));
    }
  }
}

// A few rendered events per thread: the events due at one time, and those
// of a neighbouring cue.
const Sprite& SpriteFor(const TMySub& e, const QStringList& lines, int width, int line_height) {
  thread_local std::list<Sprite> cache;
  const QString text = lines.join('\n');
  const QFont font = FontFor(e, line_height);
  const QRgb colour = e.FontColor.rgb();
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if (it->picture_width == width && it->line_height == line_height && it->colour == colour &&
        it->text == text && it->font == font) {
      cache.splice(cache.begin(), cache, it);
      return cache.front();
    }
  }
  if (cache.size() >= 8) cache.pop_back();
  Sprite s;
  s.text = text;
  s.font = font;
  s.colour = colour;
  s.picture_width = width;
  s.line_height = line_height;
  s.lines = int(lines.size());
  Render(s, width);
  cache.push_front(std::move(s));
  return cache.front();
}

// Blends the sprite's rows into the BGR picture with its top at `top`.
void Blend(const Sprite& s, uint8_t* bgr, int width, int height, int stride, int top) {
  const int w = std::min(width - s.left, s.image.width());
  for (int row = 0; row < s.image.height(); ++row) {
    const int y = top + row;
    if (y < 0) continue;
    if (y >= height) break;
    const QRgb* src = reinterpret_cast<const QRgb*>(s.image.constScanLine(row));
    uint8_t* dst = bgr + ptrdiff_t(y) * stride + ptrdiff_t(s.left) * 3;
    for (int x = 0; x < w; ++x, dst += 3) {
      const QRgb c = src[x];
      const unsigned a = qAlpha(c);
      if (a == 0) continue;
      const unsigned keep = 255 - a;
      dst[0] = uint8_t(qBlue(c) + (dst[0] * keep + 127) / 255);
      dst[1] = uint8_t(qGreen(c) + (dst[1] * keep + 127) / 255);
      dst[2] = uint8_t(qRed(c) + (dst[2] * keep + 127) / 255);
    }
  }
}

// Walks the due events, calling draw(event, top, line height) for each
// with text, and keeps the cursor.
template <class Draw>
void ForDueEvents(const std::vector<TMySub>& events, SubtitleCursor& cursor, int height, int64_t t,
                  Draw draw) {
  // After a backward jump (a seek, the next task of the same item) earlier
  // events may be due again.
  if (t < cursor.LastTime || cursor.Index < 0 || size_t(cursor.Index) > events.size()) cursor.Index = 0;
  cursor.LastTime = t;
  int64_t y = RoundHalfEven(height * 0.879);
  bool first = true;
  for (size_t k = size_t(cursor.Index); k < events.size(); ++k) {
    const TMySub& e = events[k];
    if (t < e.StartTime) break;  // later events start later
    if (t > e.EndTime) continue;
    if (first) cursor.Index = int(k), first = false;
    if (e.Text.empty()) continue;
    const int line_height = SubtitleLineHeight(e, height);
    if (line_height < 1 || y >= height) continue;
    const int room = int((height - y + line_height - 1) / line_height);
    const QStringList lines = VisibleLines(e.Text, std::max(1, room));
    draw(e, lines, int(y), line_height);
    // Lines of one event stack like separate events, so overlapping
    // events never cover each other.
    y += int64_t(line_height) * lines.size();
  }
}

}  // namespace

bool SubtitlesDue(const std::vector<TMySub>& events, const SubtitleCursor& cursor, int64_t t) {
  size_t k = size_t(cursor.Index);
  if (t < cursor.LastTime || cursor.Index < 0 || k > events.size()) k = 0;
  for (; k < events.size() && events[k].StartTime <= t; ++k)
    if (t <= events[k].EndTime) return true;
  return false;
}

bool SubtitlesDue(const tasks::TDVDItem& item, int64_t t) {
  return SubtitlesDue(item.SubtitleEvents, {item.SubtitleCursor, item.SubtitleLastTime}, t);
}

int SubtitleBandTop(int height) {
  const int line = int(RoundHalfEven(height * 0.05));
  const int outline = std::max(1, int(RoundHalfEven(line * 2.0 / 54.0)));
  return std::max(0, int(RoundHalfEven(height * 0.879)) - outline - 2);
}

int SubtitleLineHeight(const TMySub& e, int picture_height) {
  const int64_t cap = RoundHalfEven(picture_height * 0.05);
  if (e.PlayResY == 0) return int(cap);
  const double scaled = double(picture_height) / e.PlayResY * e.Font.pixelSize();
  return int(std::min<int64_t>(RoundHalfEven(std::min(scaled, 1e9)), cap));
}

void DrawSubtitles(uint8_t* bgr, int width, int height, int stride, const std::vector<TMySub>& events,
                   SubtitleCursor& cursor, int64_t t) {
  if (!bgr || width <= 0 || height <= 0 || stride < width * 3) return;
  ForDueEvents(events, cursor, height, t,
               [&](const TMySub& e, const QStringList& lines, int top, int line_height) {
                 const Sprite& s = SpriteFor(e, lines, width, line_height);
                 Blend(s, bgr, width, height, stride, top - s.pad);
               });
}

namespace {

// The item's cursor fields as one cursor, written back when it goes.
class ItemCursor {
 public:
  explicit ItemCursor(tasks::TDVDItem& item)
      : item_(item), cursor_{item.SubtitleCursor, item.SubtitleLastTime} {}
  ~ItemCursor() {
    item_.SubtitleCursor = cursor_.Index;
    item_.SubtitleLastTime = cursor_.LastTime;
  }
  ItemCursor(const ItemCursor&) = delete;
  ItemCursor& operator=(const ItemCursor&) = delete;
  SubtitleCursor& get() { return cursor_; }

 private:
  tasks::TDVDItem& item_;
  SubtitleCursor cursor_;
};

}  // namespace

void DrawSubtitles(uint8_t* bgr, int width, int height, int stride, tasks::TDVDItem& item, int64_t t) {
  ItemCursor cursor(item);
  DrawSubtitles(bgr, width, height, stride, item.SubtitleEvents, cursor.get(), t);
}

void DrawSubtitles(QImage& picture, tasks::TDVDItem& item, int64_t t) {
  if (picture.isNull()) return;
  if (picture.format() == QImage::Format_BGR888) {
    DrawSubtitles(picture.bits(), picture.width(), picture.height(), int(picture.bytesPerLine()), item, t);
    return;
  }
  std::unique_ptr<QPainter> painter;
  ItemCursor cursor(item);
  ForDueEvents(item.SubtitleEvents, cursor.get(), picture.height(), t,
               [&](const TMySub& e, const QStringList& lines, int top, int line_height) {
                 const Sprite& s = SpriteFor(e, lines, picture.width(), line_height);
                 if (!painter) painter = std::make_unique<QPainter>(&picture);
                 painter->drawImage(s.left, top - s.pad, s.image);
               });
}

}  // namespace conversion
