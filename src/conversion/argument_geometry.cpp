// Frame geometry of the argument builder: crop, display aspect, letterbox or
// pillarbox padding, and the scale filter, in that order in the chain.
#include <cstdio>

#include "conversion/argument_work.h"
#include "tasks/text_helpers.h"

namespace conversion::detail {
namespace {

using tasks::FloatText;
using tasks::RoundHalfEven;

std::string SizeText(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

// The display aspect of the source: by its class, else its aspect text,
// else the working size's ratio.
double DisplayAspect(const ArgumentWork& w) {
  if (w.item.AspectClass == 0) return 4.0 / 3.0;
  if (w.item.AspectClass == 1) return 16.0 / 9.0;
  double d = NumberOr0(w.item.SourceAspect);
  if (d == 0 && w.H0 != 0) d = double(w.W0) / w.H0;
  return d;
}

double SourceRatio(const tasks::TDVDItem& item) {
  return item.SourceHeight != 0 ? double(item.SourceWidth) / item.SourceHeight : 0;
}

void Crop(ArgumentWork& w) {
  const tasks::TDVDItem& it = w.item;
  const int L = it.CropBox.Left, R = it.CropBox.Right, T = it.CropBox.Top, B = it.CropBox.Bottom;
  if (T > 0 || B < it.SourceHeight || L > 0 || R < it.SourceWidth) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "crop=%d:%d:%d:%d", R - L, B - T, L, T);
    w.Filter(buf);
  }
  const double r0 = SourceRatio(it);
  w.W0 = int(Even(R - L));
  w.H0 = int(Even(B - T));
  w.W1 = w.W0, w.H1 = w.H0;
  w.forced_size = true;
  const double d = DisplayAspect(w);
  w.W1 = int(Even(RoundHalfEven(w.W1 * (d - r0) + w.W1)));
  w.size = SizeText(w.W1, w.H1);
  if (w.H1 != 0) w.aspect = FloatText(double(w.W1) / w.H1);
}

bool PlainCase(const ArgumentWork& w) {
  const bool keeps_shape = w.W0 == w.W1 && w.H0 == w.H1 && !w.forced_size && !w.item.Merged &&
                           w.ext != ".wmv" && w.ext != ".asf" && w.ext != ".avi";
  return keeps_shape || Contains(w.options, "target") || w.item.Cropped;
}

void PlainAspect(ArgumentWork& w) {
  const tasks::TDVDItem& it = w.item;
  if ((it.AspectClass == 0 || it.AspectClass == 1) && !it.Cropped && it.OutWidth == it.SourceWidth &&
      it.OutHeight == it.SourceHeight) {
    w.Add(it.AspectClass == 0 ? "-aspect 4:3" : "-aspect 16:9");
  } else if (!w.aspect.empty()) {
    w.Add("-aspect " + w.aspect);
  }
}

// Bars that keep the source's display aspect inside the output frame.
void Pad(ArgumentWork& w) {
  const double d = DisplayAspect(w);
  if (w.H1 > 0) w.aspect = FloatText(double(w.W1) / w.H1);
  if (w.H1 > 0 && w.W1 > 0 && d > 0) {
    const double k = double(w.W1) / w.H1;
    long long s = 0;
    int pw = w.W0, ph = w.H0, x = 0, y = 0;
    if (w.W0 > w.H0 && RoundHalfEven(w.W1 / d) > w.H1) {
      s = Even((RoundHalfEven(w.W0 / d * k) - w.W0) / 2);
      pw = int(w.W0 + 2 * s), x = int(s);
    } else if (w.W0 > w.H0) {
      s = Even((RoundHalfEven(w.H0 * d / k) - w.H0) / 2);
      ph = int(w.H0 + 2 * s), y = int(s);
    } else {
      const double m = d - SourceRatio(w.item) + 1;
      if (m != 0) s = Even(RoundHalfEven((k * w.H0 - m * w.W0) / m / 2));
      pw = int(w.W0 + 2 * s), x = int(s);
    }
    if (s > 0) {
      char buf[96];
      std::snprintf(buf, sizeof buf, "pad=%d:%d:%d:%d:black", pw, ph, x, y);
      w.Filter(buf);
    }
  }
  if (w.W1 > 0 && w.H1 > 0) w.size = SizeText(w.W1, w.H1);
  w.Add("-aspect " + w.aspect);
}

}  // namespace

void ApplyGeometry(ArgumentWork& w) {
  if (w.item.Cropped) Crop(w);
  if (!w.HasVideo())
    w.Add("-vn ");
  else if (PlainCase(w))
    PlainAspect(w);
  else
    Pad(w);
  if (!w.size.empty()) {
    // 4:2:0 encoders (x264, Xvid) refuse odd sizes: the nearest even one,
    // upward, while -aspect keeps the display shape as computed.
    if (w.W1 > 0 && w.H1 > 0) w.size = SizeText(w.W1 + w.W1 % 2, w.H1 + w.H1 % 2);
    std::string s = w.size;
    for (char& c : s)
      if (c == 'x') c = ':';
    w.Filter("scale=" + s);
  }
}

}  // namespace conversion::detail
