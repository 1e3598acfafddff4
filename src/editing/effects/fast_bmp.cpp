/*
 * Stores, copies and draws 24-bit BGR pictures, reaching the pixels through a table of row
 * pointers. Owning pictures go through Allocate, which sets the size and has BuildRows fill the
 * table; views skip Allocate and point the table at the caller's buffer. Copying, clearing and
 * drawing walk that table row by row, so they serve both kinds alike and leave row padding out.
 */
#include "editing/effects/fast_bmp.h"

#include <algorithm>
#include <cstring>

#include "editing/effects/geometry_effects.h"

namespace effects {

TFastBMP::TFastBMP(int width, int height) { Allocate(width, height); }

TFastBMP::TFastBMP(const QImage& image) {
  if (image.isNull()) return;
  const QImage bgr =
      image.format() == QImage::Format_BGR888 ? image : image.convertToFormat(QImage::Format_BGR888);
  Allocate(bgr.width(), bgr.height());
  const size_t bytes = size_t(width_) * 3;
  for (int y = 0; y < height_; ++y) std::memcpy(rows_[y], bgr.constScanLine(y), bytes);
}

TFastBMP::TFastBMP(uint8_t* bits, int width, int height, int stride) {
  // Returning here leaves the default zero sizes, so unusable arguments give an empty picture.
  if (!bits || width <= 0 || height <= 0 || stride < width * 3) return;
  width_ = width;
  height_ = height;
  stride_ = stride;
  BuildRows(bits);
}

TFastBMP::TFastBMP(const TFastBMP& other) {
  Allocate(other.width_, other.height_);
  const size_t bytes = size_t(width_) * 3;
  for (int y = 0; y < height_; ++y) std::memcpy(rows_[y], other.rows_[y], bytes);
}

TFastBMP& TFastBMP::operator=(const TFastBMP& other) {
  if (this != &other) {
    // The deep copy is finished before this picture gives up its own pixels, so `other` may be a
    // view into them. Assigning to a view rebinds it to new storage; the viewed buffer is not
    // written.
    TFastBMP copy(other);
    *this = std::move(copy);
  }
  return *this;
}

TFastBMP::TFastBMP(TFastBMP&& other) noexcept
    : width_(other.width_),
      height_(other.height_),
      stride_(other.stride_),
      storage_(std::move(other.storage_)),
      rows_(std::move(other.rows_)) {
  other.width_ = other.height_ = other.stride_ = 0;
  other.storage_.clear();
  other.rows_.clear();
}

TFastBMP& TFastBMP::operator=(TFastBMP&& other) noexcept {
  if (this != &other) {
    width_ = other.width_;
    height_ = other.height_;
    stride_ = other.stride_;
    storage_ = std::move(other.storage_);
    rows_ = std::move(other.rows_);
    other.width_ = other.height_ = other.stride_ = 0;
    other.storage_.clear();
    other.rows_.clear();
  }
  return *this;
}

TFastBMP TFastBMP::ViewOf(QImage& image) {
  if (image.isNull() || image.format() != QImage::Format_BGR888) return TFastBMP();
  // bits() detaches shared image data first, so writes through the view do not reach QImage copies
  // made earlier.
  return TFastBMP(image.bits(), image.width(), image.height(), int(image.bytesPerLine()));
}

void TFastBMP::Allocate(int width, int height) {
  storage_.clear();
  rows_.clear();
  if (width <= 0 || height <= 0) {
    width_ = height_ = stride_ = 0;
    return;
  }
  width_ = width;
  height_ = height;
  // Width 5 gives (15 + 3) & ~3 = 16 bytes, one of them padding.
  stride_ = StrideFor(width);
  storage_.assign(size_t(stride_) * size_t(height_), 0);
  // Needs height_ and stride_ set; storage_ must not be resized afterwards, since the rows point
  // into it.
  BuildRows(storage_.data());
}

void TFastBMP::BuildRows(uint8_t* bits) {
  rows_.resize(size_t(height_));
  for (int y = 0; y < height_; ++y) rows_[y] = bits + size_t(y) * size_t(stride_);
}

void TFastBMP::Clear() {
  for (int y = 0; y < height_; ++y) std::memset(rows_[y], 0, size_t(width_) * 3);
}

void TFastBMP::Draw(TFastBMP& target, int x, int y) const {
  // Clips to the target: width_ 10 at x = -3 on a target 5 wide gives x0 = 0 and x1 = 5, read from
  // source column 3.
  const int x0 = std::max(0, x), y0 = std::max(0, y);
  const int x1 = std::min(target.width_, x + width_), y1 = std::min(target.height_, y + height_);
  if (x0 >= x1 || y0 >= y1) return;
  const size_t bytes = size_t(x1 - x0) * 3;
  for (int ty = y0; ty < y1; ++ty)
    std::memmove(target.rows_[ty] + size_t(x0) * 3, rows_[ty - y] + size_t(x0 - x) * 3, bytes);
}

namespace {

// One row of BGR pixels into a row of the target's own pixel format.
void PutRow(QImage::Format format, const uint8_t* src, uchar* dst, int n) {
  switch (format) {
    case QImage::Format_BGR888:
      std::memcpy(dst, src, size_t(n) * 3);
      break;
    case QImage::Format_RGB888:
      for (int i = 0; i < n; ++i, src += 3, dst += 3) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
      }
      break;
    default: {  // RGB32, ARGB32, ARGB32_Premultiplied: opaque 0xffRRGGBB words
      auto* out = reinterpret_cast<QRgb*>(dst);
      // qRgb sets alpha to 255, so straight and premultiplied words are the same.
      for (int i = 0; i < n; ++i, src += 3) out[i] = qRgb(src[2], src[1], src[0]);
    }
  }
}

// A format added here needs its own case in PutRow unless its pixels are 32-bit words as in the
// default branch.
bool DirectFormat(QImage::Format f) {
  return f == QImage::Format_BGR888 || f == QImage::Format_RGB888 || f == QImage::Format_RGB32 ||
         f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

}  // namespace

void TFastBMP::Draw(QImage& target, int x, int y) const {
  if (target.isNull()) return;
  if (!DirectFormat(target.format())) {
    const QImage::Format original = target.format();
    QImage work = target.convertToFormat(QImage::Format_ARGB32);
    // ARGB32 is a direct format, so this recursion goes one level deep.
    Draw(work, x, y);
    target = work.convertToFormat(original);
    return;
  }
  const int x0 = std::max(0, x), y0 = std::max(0, y);
  const int x1 = std::min(target.width(), x + width_), y1 = std::min(target.height(), y + height_);
  if (x0 >= x1 || y0 >= y1) return;
  const int bpp = target.depth() / 8;
  for (int ty = y0; ty < y1; ++ty)
    PutRow(target.format(), rows_[ty - y] + size_t(x0 - x) * 3, target.scanLine(ty) + size_t(x0) * bpp,
           x1 - x0);
}

QImage TFastBMP::ToImage() const {
  if (IsEmpty()) return QImage();
  QImage image(width_, height_, QImage::Format_BGR888);
  for (int y = 0; y < height_; ++y) std::memcpy(image.scanLine(y), rows_[y], size_t(width_) * 3);
  return image;
}

void TFastBMP::ResizeNearestInto(TFastBMP& target) const { ResizeNearest(*this, target); }
void TFastBMP::ResizeBilinearInto(TFastBMP& target) const { ResizeBilinear(*this, target); }

}  // namespace effects
