/*
 * Checks the options beside a stream copy against the source, in the order filters, size, rate,
 * aspect, and reports the first conflict only. Options that are not set pass. A source value of 0
 * matches no requested one, so asking for a size, rate or aspect that is unknown in the source is
 * a conflict.
 */
#include "engine/video_copy_check.h"

#include <charconv>
#include <cmath>

#include "engine/number_text.h"

namespace engine {
namespace {

// Builder texts such as "29.97" for 30000/1001 must count as the same rate.
bool Near(double a, double b, double tolerance) { return b > 0 && std::fabs(a - b) <= tolerance * b; }

// The whole text must be a number that fits an int: "720p" and "" give -1, which equals no real
// size.
int Integer(const std::string& s) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size() ? v : -1;
}

// "scale=W:H" or "scale=WxH" to exactly the source's size.
bool ScaleToSource(const std::string& filter, const TVideoSourceFacts& src) {
  const std::string prefix = "scale=";
  if (filter.rfind(prefix, 0) != 0) return false;
  std::string args = filter.substr(prefix.size());
  // Only the first separator splits, so further scale arguments stay in the height text:
  // "720:576:flags=bicubic" leaves "576:flags=bicubic", which is no number and so no match.
  size_t sep = args.find_first_of(":x");
  if (sep == std::string::npos) return false;
  return Integer(args.substr(0, sep)) == src.Width && Integer(args.substr(sep + 1)) == src.Height;
}

std::string Conflict(const std::string& option, const std::string& what) {
  return "\"" + option + "\" conflicts with \"-c:v copy\": " + what;
}

}  // namespace

std::string VideoCopyConflict(const TParsedOptions& out, const TVideoSourceFacts& src) {
  if (out.video_codec != "copy" || out.no_video) return "";
  size_t start = 0;
  // Start may equal the length, so a trailing comma yields an empty last filter, which counts as a
  // conflict. After the last filter start is length + 1 and the loop ends.
  while (!out.video_filters.empty() && start <= out.video_filters.size()) {
    size_t end = out.video_filters.find(',', start);
    if (end == std::string::npos) end = out.video_filters.size();
    const std::string filter = out.video_filters.substr(start, end - start);
    if (!ScaleToSource(filter, src))
      return Conflict("-vf", "a copied stream cannot be filtered (\"" + filter + "\")");
    start = end + 1;
  }
  const std::string size = std::to_string(src.Width) + "x" + std::to_string(src.Height);
  if (out.width > 0 && (out.width != src.Width || out.height != src.Height))
    return Conflict("-s " + std::to_string(out.width) + "x" + std::to_string(out.height),
                    "the copied video keeps its size of " + size);
  // Within 0.5 percent: 30 passes for a source at 29.97, 24 does not pass for 25.
  if (out.frame_rate.num > 0 && !Near(av_q2d(out.frame_rate), src.FrameRate, 0.005))
    return Conflict("-r " + GeneralText(av_q2d(out.frame_rate), 6),
                    src.FrameRate > 0 ? "the copied video keeps its rate of " + GeneralText(src.FrameRate, 6)
                                      : "the source's frame rate is not known");
  if (out.aspect.num > 0 && !Near(av_q2d(out.aspect), src.Aspect, 0.01))
    return Conflict("-aspect " + GeneralText(av_q2d(out.aspect), 6),
                    src.Aspect > 0 ? "the copied video keeps its aspect of " + GeneralText(src.Aspect, 6)
                                   : "the source's aspect is not known");
  return "";
}

}  // namespace engine
