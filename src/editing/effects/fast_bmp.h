#pragma once
#include <QImage>
#include <cstdint>
#include <vector>

namespace effects {

// A 24-bit picture: rows from top to bottom, each pixel blue, green, red,
// every row starting on a 4-byte boundary (stride = (width * 3 + 3) & ~3),
// with a table of row starts. This is also the layout of QImage's
// Format_BGR888 and of the pictures the encoder's frame hooks hand over.
//
// A TFastBMP either owns its pixels or is a view over a caller's buffer
// (the view constructor): a view never copies, frees or outlives-checks the
// buffer, and the caller keeps it alive and unmoved while the view is used.
// Copying any TFastBMP (view or not) gives an owning deep copy. Not
// thread-safe; one thread at a time per picture.
class TFastBMP {
 public:
  // 0 x 0.
  TFastBMP() = default;
  // Blank (black) picture; a side that is not positive gives an empty one.
  TFastBMP(int width, int height);
  // The picture's pixels converted to this layout; a null image gives 0 x 0.
  explicit TFastBMP(const QImage& image);
  // Non-owning view over `bits`: `height` rows of `stride` bytes, each
  // holding `width` BGR pixels. `stride` must be at least width * 3.
  TFastBMP(uint8_t* bits, int width, int height, int stride);

  TFastBMP(const TFastBMP& other);
  TFastBMP& operator=(const TFastBMP& other);
  TFastBMP(TFastBMP&& other) noexcept;
  TFastBMP& operator=(TFastBMP&& other) noexcept;
  ~TFastBMP() = default;

  // A view over a QImage of Format_BGR888 (same layout, nothing copied);
  // any other format gives an empty view.
  static TFastBMP ViewOf(QImage& image);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Stride() const { return stride_; }
  bool IsEmpty() const { return width_ <= 0 || height_ <= 0; }
  bool OwnsPixels() const { return !storage_.empty() || IsEmpty(); }

  // Start of row y (0 <= y < Height()); the row table.
  uint8_t* Row(int y) { return rows_[y]; }
  const uint8_t* Row(int y) const { return rows_[y]; }
  uint8_t* const* Rows() { return rows_.data(); }
  uint8_t* Bits() { return IsEmpty() ? nullptr : rows_[0]; }

  // All pixels black.
  void Clear();

  // Straight copy of this picture's pixels onto `target` with its top left
  // at (x, y); the parts outside the target are skipped.
  void Draw(TFastBMP& target, int x, int y) const;
  // The same onto a QImage; 24- and 32-bit formats are written directly,
  // other formats through a conversion of the target.
  void Draw(QImage& target, int x, int y) const;

  // A QImage (Format_BGR888) holding a copy of the pixels.
  QImage ToImage() const;

  // Resize this picture into `target` (which keeps its size).
  void ResizeNearestInto(TFastBMP& target) const;
  void ResizeBilinearInto(TFastBMP& target) const;

  static int StrideFor(int width) { return (width * 3 + 3) & ~3; }

 private:
  void Allocate(int width, int height);
  void BuildRows(uint8_t* bits);

  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
  std::vector<uint8_t> storage_;
  std::vector<uint8_t*> rows_;
};

}  // namespace effects
