// Container rules of the argument builder: per output extension, forced
// codecs, sizes, rates and targets. The first rule that matches applies.
#include "conversion/argument_work.h"
#include "conversion/container_encoder.h"

namespace conversion::detail {
namespace {

// Contains searches this one string, so the leading dot is part of each entry: ".vcd" and ".svcd"
// are both found and neither hides the other. An empty extension would be found here too, which is
// why the caller rules it out first.
constexpr const char* kDiscTargets = ".vcd.svcd.dvd";

// Only a stream copy survives; an empty codec and an encoder already chosen are both replaced.
void UnlessCopy(std::string& codec, const std::string& value) {
  if (codec != "copy") codec = value;
}

// The text and the numbers must agree, because ApplyGeometry rebuilds size from W1 and H1 whenever
// both are positive. forced_size keeps PlainCase from treating the frame as unchanged.
void ForcePortableSize(ArgumentWork& w) {
  w.size = "320x240";
  w.W1 = 320, w.H1 = 240;
  w.forced_size = true;
}

// Anything but "PAL" counts as NTSC, so "Auto" gives "ntsc-".
const char* NormPrefix(const BuildContext& c) { return c.Norm == "PAL" ? "pal-" : "ntsc-"; }

// The rate is cleared because ffmpeg's -target presets bring their own. For ".dvd" with norm PAL
// this sets 720x576 and adds "-target pal-dvd"; the word "target" in the options then makes
// PlainCase true, so no bars are added.
void DiscTargetRule(ArgumentWork& w) {
  w.fps.clear();
  w.forced_size = true;
  const std::string target = w.ext == ".vcd" ? "vcd" : w.ext == ".svcd" ? "svcd" : "dvd";
  if (target == "dvd" && w.acodec == "mp2") w.acodec = "aac";
  const bool pal = w.ctx.Norm == "PAL";
  if (target == "vcd") w.W1 = 352, w.H1 = pal ? 288 : 240;
  if (target == "dvd") w.W1 = 720, w.H1 = pal ? 576 : 480;
  // The scale filter follows the norm's frame size; svcd keeps the item's.
  if (target != "svcd") w.size = std::to_string(w.W1) + "x" + std::to_string(w.H1);
  w.Add(std::string("-target ") + NormPrefix(w.ctx) + target);
}

// DV takes only its standard frames: 525-line frames at 29.97 fps in 4:1:1,
// 625-line frames at 25 fps. Other sizes keep the source's rate.
void DvRule(ArgumentWork& w) {
  w.fps = w.H1 == 480 ? "30000/1001" : w.H1 == 576 ? "25" : "";
  if (w.H1 == 480) w.Add("-pix_fmt yuv411p");
}

}  // namespace

void ApplyContainerRules(ArgumentWork& w) {
  // This is a reference, so a branch that renames w.ext changes e as well. The rename therefore
  // comes last in its branch, and the else-if chain keeps a ".psp" that became "_psp.mp4" out of
  // the ".mp4" rule.
  const std::string& e = w.ext;
  if (e == ".flv" || e == ".swf") {
    // The rates are compared as text, and an unset rate also becomes 44100.
    if (w.sr != "11025" && w.sr != "22050" && w.sr != "44100") w.sr = "44100";
  } else if (e == ".ogg") {
    UnlessCopy(w.acodec, "libvorbis");
    UnlessCopy(w.vcodec, "libtheora");
  } else if (e == ".psp") {
    w.Add("-f psp");
    UnlessCopy(w.vcodec, "mpeg4");
    UnlessCopy(w.acodec, AacEncoderName());
    ForcePortableSize(w);
    w.sr = "24000";
    w.fps = "15000/1001";
    w.ext = "_psp.mp4";
  } else if (e == ".ipod") {
    UnlessCopy(w.vcodec, "mpeg4");
    UnlessCopy(w.acodec, AacEncoderName());
    ForcePortableSize(w);
    // Unlike ".psp", a rate that is already set is kept here.
    if (w.fps.empty()) w.fps = "15000/1001";
    w.ext = "_ipod.mp4";
  } else if (e == ".mp4") {
    UnlessCopy(w.acodec, AacEncoderName());
    // The video encoder is filled in only when none is set, whereas any audio encoder but "copy"
    // gives way to AAC.
    if (w.vcodec.empty()) w.vcodec = "libx264";
  } else if (e == ".m4v") {
    UnlessCopy(w.acodec, AacEncoderName());
  } else if (e == ".avi") {
    if (w.acodec.empty()) w.acodec = "mp3";
  } else if (e == ".mov") {
    if (w.ctx.FirstAudioEncoderChosen) UnlessCopy(w.acodec, AacEncoderName());
  } else if (e == ".rm10") {
    UnlessCopy(w.vcodec, "rv10");
    w.ext = "_rv10.rm";
  } else if (e == ".rm") {
    UnlessCopy(w.vcodec, "rv20");
    w.ext = "_rv20.rm";
  } else if (e == ".webm") {
    w.Add("-f webm");
    UnlessCopy(w.vcodec, "libvpx");
    UnlessCopy(w.acodec, "libvorbis");
  } else if (e == ".wmv") {
    UnlessCopy(w.vcodec, "wmv2");
    UnlessCopy(w.acodec, "wmav2");
  } else if (e == ".mkv") {
    UnlessCopy(w.vcodec, "libx264");
  } else if (e == ".wma") {
    w.Add("-vn");
    UnlessCopy(w.acodec, "wmav2");
  } else if (e == ".3gp" || e == ".3g2") {
    w.ch = "1";
    w.sr = "8000";
    w.Add("-b:a 12.2k");
  } else if (e == ".dv") {
    DvRule(w);
  } else if (!e.empty() && Contains(kDiscTargets, e)) {
    DiscTargetRule(w);
  } else if (e == ".vob") {
    // Like the DVD rule this leaves the rate to -target, but the item's own output size stays.
    w.fps.clear();
    if (w.acodec == "mp2") w.acodec = "ac3";
    w.Add(std::string("-target ") + NormPrefix(w.ctx) + "dvd");
    if (w.W0 == w.W1 && w.H0 == w.H1) w.forced_size = false;
  }
}

}  // namespace conversion::detail
