/*
 * Turns a band drawn over a fitted frame into frame pixels and cuts that part out, and converts
 * between playback times and a seek knob's place. FitFrame's rectangle goes into ScaleOf, and
 * RectFromBand needs both results for the same frame and view. Its rectangle can then go to
 * IsCropped and RenderCropView. No function keeps state between calls.
 */
#include "editing/band_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "editing/effects/crop_transform.h"

namespace editing {
namespace {
// Nearest, halves to the even neighbour (the default rounding mode).
int Round(double v) { return static_cast<int>(std::nearbyint(v)); }
}  // namespace

ViewRect FitFrame(int frame_width, int frame_height, int view_width, int view_height) {
  if (frame_width <= 0 || frame_height <= 0) return {0, 0, view_width, view_height};
  // The smaller ratio lets both sides fit: 1920x1080 in 400x400 gives k = 0.2083, a 400x225
  // picture and the rectangle (0, 87, 400, 312).
  double k = std::min(double(view_width) / frame_width, double(view_height) / frame_height);
  int w = std::max(1, Round(frame_width * k)), h = std::max(1, Round(frame_height * k));
  int left = (view_width - w) / 2, top = (view_height - h) / 2;
  return {left, top, left + w, top + h};
}

ViewScale ScaleOf(int frame_width, int frame_height, const ViewRect& view) {
  ViewScale s;
  if (view.Width() > 0) s.X = double(frame_width) / view.Width();
  if (view.Height() > 0) s.Y = double(frame_height) / view.Height();
  return s;
}

BandRect WholeView(const ViewRect& view) {
  return {double(view.Left), double(view.Top), double(view.Right), double(view.Bottom)};
}

FrameRect RectFromBand(const BandRect& band, const ViewRect& view, const ViewScale& scale) {
  int left = Round(band.Left), top = Round(band.Top), right = Round(band.Right), bottom = Round(band.Bottom);
  // The limits come before the move because view.Right and view.Bottom are in the band's
  // coordinates, not relative to the view's origin.
  right = std::min(right, view.Right);
  bottom = std::min(bottom, view.Bottom);
  left = std::max(0, left - view.Left);
  right = right - view.Left;
  top = std::max(0, top - view.Top);
  bottom = bottom - view.Top;
  return {Round(left * scale.X), Round(right * scale.X), Round(top * scale.Y), Round(bottom * scale.Y)};
}

bool IsCropped(int frame_width, int frame_height, const FrameRect& r) {
  return !(frame_width == r.Right - r.Left && frame_height == r.Bottom - r.Top);
}

bool StoredRegionFits(const FrameRect& r, const ViewRect& view, const ViewScale& scale) {
  return r.Left != r.Right && r.Top != r.Bottom && r.Left >= 0 && r.Top >= 0 &&
         r.Right <= view.Right * scale.X && r.Bottom <= view.Bottom * scale.Y;
}

effects::TFastBMP RenderCropView(const effects::TFastBMP& frame, bool cropped, const FrameRect& r,
                                 bool flip_horizontal, bool flip_vertical, int rotation) {
  effects::TFastBMP out;
  if (cropped) {
    int w = r.Right - r.Left, h = r.Bottom - r.Top;
    out = effects::TFastBMP(w > 0 ? w : 1, h > 0 ? h : 1);
    // The part is cut from the frame; pixels outside it stay black.
    frame.Draw(out, -r.Left, -r.Top);
  } else {
    out = frame;
  }
  effects::ApplyCropTransform(out, flip_horizontal, flip_vertical, rotation);
  return out;
}

}  // namespace editing

namespace editing {

int64_t DescribedDurationUs(const std::string& info_text) {
  size_t at = info_text.find("Duration:");
  // 10 skips "Duration:" and one space; 8 is the length of HH:MM:SS, so a fraction after the
  // seconds is ignored.
  if (at == std::string::npos || info_text.size() < at + 10 + 8) return -1;
  std::string clock = info_text.substr(at + 10, 8);
  int64_t parts[3];
  int n = 0;
  size_t start = 0;
  while (start <= clock.size()) {
    size_t colon = clock.find(':', start);
    std::string piece = clock.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    // Stops a fourth piece before it is written past the end of parts.
    if (n == 3) return -1;
    char* end = nullptr;
    long v = piece.empty() ? -1 : std::strtol(piece.c_str(), &end, 10);
    // An empty piece leaves end null, so emptiness is tested before end is read.
    if (piece.empty() || *end != '\0' || v < 0) return -1;
    parts[n++] = v;
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  if (n != 3) return -1;
  return (parts[0] * 3600 + parts[1] * 60 + parts[2]) * 1000000;
}

int KnobLeftFor(int64_t position_us, int64_t duration_us) {
  if (duration_us <= 0 || position_us < 0) return 19;
  // 847 is 866 - 19, the knob's travel: 15 s of 60 s gives 211.75, rounded to 212, so the knob
  // stands at 231.
  int left = Round(double(position_us) / (double(duration_us) / 847.0)) + 19;
  return std::clamp(left, 19, 866);
}

int64_t PositionForKnob(int knob_left, int64_t duration_us) {
  int bar = std::clamp(knob_left, 19, 866) - 19;
  // Knob 231 over 60 s gives 15.01771 s, not 15 s, as one knob step there covers about 71 ms.
  return static_cast<int64_t>(std::nearbyint(double(bar) * double(duration_us) / 847.0));
}

}  // namespace editing
