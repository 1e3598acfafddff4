#pragma once
#include <cstdint>
#include <string>

#include "editing/effects/fast_bmp.h"

namespace editing {

// Where a frame is drawn inside a view: centred, scaled to fit with its
// aspect kept. Right and bottom exclusive.
struct ViewRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const ViewRect&) const = default;
};

// The band of the crop and effects dialogs, in view coordinates.
struct BandRect {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// A rectangle in frame pixels, right and bottom exclusive.
struct FrameRect {
  int Left = 0, Right = 0, Top = 0, Bottom = 0;
  bool operator==(const FrameRect&) const = default;
};

// The frame of frame_width x frame_height fitted into a view.
ViewRect FitFrame(int frame_width, int frame_height, int view_width, int view_height);

// Frame width / view width and frame height / view height.
struct ViewScale {
  double X = 1, Y = 1;
};
ViewScale ScaleOf(int frame_width, int frame_height, const ViewRect& view);

// The band over the whole view rectangle.
BandRect WholeView(const ViewRect& view);

// The band turned into frame pixels: each edge rounded, right and bottom
// limited to the view rectangle, moved by the view's origin (left and top
// not below 0), then scaled and rounded (halves to even).
FrameRect RectFromBand(const BandRect& band, const ViewRect& view, const ViewScale& scale);

// The crop dialog's OK: the item is cropped unless the rectangle is the
// whole frame.
bool IsCropped(int frame_width, int frame_height, const FrameRect& r);

// The effects dialog's opening: a stored region is used only when it has
// width and height and lies inside the frame as the view shows it.
bool StoredRegionFits(const FrameRect& r, const ViewRect& view, const ViewScale& scale);

// The crop dialog's right view for one frame: the part `r` when cropped (a
// side that is not positive gives 1 pixel), then the flips and rotation as
// the conversion applies them.
effects::TFastBMP RenderCropView(const effects::TFastBMP& frame, bool cropped, const FrameRect& r,
                                 bool flip_horizontal, bool flip_vertical, int rotation);

}  // namespace editing

namespace editing {

// The play test's time: the "HH:MM:SS" after "Duration: " in a media
// description, in microseconds; -1 when it is missing or does not read.
int64_t DescribedDurationUs(const std::string& info_text);

// The seek knob's left edge for a position: 19 .. 866 over the duration.
int KnobLeftFor(int64_t position_us, int64_t duration_us);
// The position a knob at `knob_left` stands for.
int64_t PositionForKnob(int knob_left, int64_t duration_us);

}  // namespace editing
