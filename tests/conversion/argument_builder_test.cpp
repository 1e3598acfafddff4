/*
 * Checks that a task item becomes the right option string, output name and hook flags. Most of it
 * is one table: each row starts from the same sample item, changes a few fields, builds the
 * options and compares the whole string or pieces of it, after which the engine's own parser and
 * copy check must accept the result. The other tests cover what the table does not: values written
 * back into the item, names that are taken or too long, merge parts, input options and the encoder
 * chosen for a container.
 */
#include "conversion/argument_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "conversion/container_encoder.h"
#include "engine/encoder_formats.h"
#include "engine/option_parser.h"
#include "engine/temporary_output.h"
#include "engine/video_copy_check.h"
#include "support/fixtures.h"
#include "tasks/source_probe.h"

using conversion::BuildContext;
using tasks::TDVDItem;

namespace {

// The AVI of the worked example: 1280 x 720 H.264/AAC at 25 fps, to a
// 640 x 360 MP4 at 1500 kb/s.
TDVDItem WorkedExample() {
  TDVDItem it;
  it.ProfileName = "MP4 Video";
  it.StatusText = "Ready";
  it.SourcePath = "/media/clip.avi";
  it.SourceExt = "AVI";
  it.OutputNameW = "clip_avi_Output_1";
  it.SourceWidth = 1280, it.SourceHeight = 720;
  it.SourceFrameRate = 25;
  it.SourceVideoCodec = "h264", it.SourceAudioCodec = "aac";
  it.SourceVideoBitrate = 2000000;
  it.SourceAudioBitrate = 128000, it.SourceSampleRate = 48000, it.SourceChannels = 2;
  it.SourceAspect = "1.77777777777778";
  it.AspectClass = 999;
  // Both are microseconds, and their difference is what goes out: 90000000 - 0 gives "-t 90", and
  // the trimmed row's 4000000 - 1500000 gives "-t 2.5".
  it.TrimStart = 0, it.TrimEnd = 90000000;
  // Position 0 stands for no subtitle. In a video output, a row that moves the index to 1 gets
  // that entry drawn into the picture, which turns the input hook on.
  it.SubtitleIndex = 0;
  it.Subtitles = {"None", "Add subtitle"};
  it.AudioTracks = {"Default"};
  it.VideoStreamCount = 1;
  it.OutputExt = ".mp4";
  it.OutWidth = 640, it.OutHeight = 360;
  it.VideoBitrate = 1500000, it.AudioBitrate = 128000;
  // FrameRate -1 takes the source's 25. The 44100 differs from the source's 48000, so "-ar 44100"
  // in the worked example shows that the item's value wins.
  it.FrameRate = -1, it.SampleRate = 44100, it.Channels = 2;
  // "-1" leaves both encoders to the container: .mp4 gives libx264 and aac, .mkv libx264 and ac3,
  // .avi mpeg4 and libmp3lame.
  it.VideoEncoder = "-1", it.AudioEncoder = "-1";
  it.Volume = -1;
  return it;
}

// Every item value "as the source".
void KeepSource(TDVDItem& it) {
  // -1 is "as the source", unlike a size of 0, which means no picture at all. The encoders and the
  // volume are left alone. Where the container can hold the source's streams this is what makes a
  // copy possible, so the rows that expect a copied video call it.
  it.OutWidth = it.OutHeight = -1;
  it.VideoBitrate = it.AudioBitrate = it.SampleRate = -1;
  it.FrameRate = -1, it.Channels = -1;
}

// A PAL DVD file converted to ".vob" with every value as the source.
void PalVobAsItIs(TDVDItem& it) {
  // The stored size is exactly a PAL frame and 720 / 576 = 1.25, so under the PAL norm nothing has
  // to be scaled or padded and the stream can be copied. The NTSC norm, which "Auto" gives here,
  // wants 720 x 480 at 29.97 fps, so the same file has to be encoded.
  it.SourcePath = "/media/clip.vob", it.SourceExt = "VOB", it.OutputExt = ".vob";
  it.SourceVideoCodec = "mpeg2video", it.SourceWidth = 720, it.SourceHeight = 576, it.SourceAspect = "1.25";
  KeepSource(it);
}

// The setup function edits the sample item and the context before the build. Each check is
// optional: an empty string or list, or a number of -1, means that the row does not care, so a new
// row states just what it is about.
struct Case {
  const char* name;
  std::function<void(TDVDItem&, BuildContext&)> setup;
  std::string exact;               // the whole option string, when given
  std::vector<std::string> has;    // pieces it must hold
  std::vector<std::string> lacks;  // pieces it must not hold
  std::string file_suffix;         // how the output file name ends
  int threads = -1;                // RequestedThreads, when given
  // Three values: -1 is not checked, 0 means the hook must be off and 1 that it must be on. In the
  // rows below the input hook goes with drawn subtitles, the output hook with crops and effects.
  int input_hook = -1, output_hook = -1;
};
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"  // the table leaves trailing columns out

// The search moves on by one character after each find, so overlapping finds count too. The table
// test uses it to see that "-b:a " is not written twice.
int Count(const std::string& s, const std::string& part) {
  int n = 0;
  for (size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + 1)) ++n;
  return n;
}

// Held inside a function so that the table is ready when the test registration below asks for its
// size, which happens before main. Tests refer to a row by its position and take their name from
// it, so each name has to stay unique.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // "Keep original" (the default) gives MP4 the source's text subtitles.
      {"worked example",
       [](TDVDItem&, BuildContext&) {},
       " -b:v 1500k -b:a 128k -vol 256 -ac 2 -ar 44100 -r 25 -c:a aac -astrict experimental -c:v libx264"
       " -aspect 1.77777777777778 -t 90 -c:s mov_text -vf \"scale=640:360\"",
       {},
       {},
       "/out/clip_avi_Output_1.mp4",
       0,
       0,
       0},
      {"audio profile",
       [](TDVDItem& it, BuildContext&) {
         // A size of 0 marks an output without a picture: "-vn" and "-sn" go out, while the video
         // rate, frame rate, aspect and filter are left off. A subtitle is chosen and a flip is
         // set, yet both hooks must stay off.
         it.OutputExt = ".mp3", it.OutWidth = it.OutHeight = 0;
         it.FlipVertical = true;  // an edit, but there is no picture to hook
         it.Subtitles = {"None", "x.srt"}, it.SubtitleIndex = 1;
       },
       " -b:a 128k -vol 256 -ac 2 -ar 44100 -vn  -t 90 -sn",
       {},
       {"-b:v", "-r ", "-aspect", "-vf"},
       ".mp3",
       -1,
       0,
       0},
      {"mkv to mkv copies both streams",
       [](TDVDItem& it, BuildContext&) {
         // The container is the same, it can hold both codecs and no change is asked for, so both
         // streams are copied. The rates, size and aspect are still written, with the source's own
         // values, which a copy allows. "-vol" has to go, because the volume of a copied stream
         // cannot be changed. The thread request is 1 here, where the .mp4 of the worked example
         // has 0.
         it.SourcePath = "/media/clip.mkv", it.SourceExt = "MKV", it.OutputExt = ".mkv";
         KeepSource(it);
       },
       " -b:v 2000k -b:a 128k -ac 2 -ar 48000 -r 25 -c:a copy -c:v copy -aspect 1.77777777777778 -t 90"
       " -c:s copy -vf \"scale=1280:720\"",
       {},
       {"-vol"},
       ".mkv",
       1,
       0,
       0},
      // A copied stream cannot take a rate, size, aspect or filter that
      // changes its picture: the copy keeps the source's rate where the item
      // asks for that, and gives way to encoding where the item asks for a change.
      {"copied 59.94 fps mkv keeps its rate",
       [](TDVDItem& it, BuildContext&) {
         it.SourcePath = "/media/clip.mkv", it.SourceExt = "MKV", it.OutputExt = ".mkv";
         KeepSource(it);
         // 60000/1001 is 59.94. An encoded output of such a source is brought down to 23.976, as a
         // later row shows, but a copied stream cannot follow that, so "-r" must be absent.
         it.SourceFrameRate = 60000.0 / 1001;
       },
       "",
       {"-c:v copy"},
       {"-r "}},
      {"a chosen aspect encodes instead of copying",
       [](TDVDItem& it, BuildContext&) {
         it.SourcePath = "/media/clip.mkv", it.SourceExt = "MKV", it.OutputExt = ".mkv";
         KeepSource(it);
         // The one change on an item that would otherwise be copied: the aspect alone is enough to
         // bring in the encoder.
         it.AspectRatio = "4:3";
       },
       "",
       {"-c:v libx264", "-aspect 4:3"},
       {"-c:v copy"}},
      {"anamorphic avi is padded, not copied",
       [](TDVDItem& it, BuildContext&) {
         it.OutputExt = ".avi";
         KeepSource(it);
         // The frame itself is 1280 / 720 = 1.78 wide, but it is meant to be shown at 2.35. The
         // mismatch calls for padding, and a filter needs decoded frames, so the copy is out even
         // though the size is kept.
         it.SourceAspect = "2.35";
       },
       "",
       {"pad="},
       {"-c:v copy"}},
      {"PAL vob under the NTSC norm is encoded",
       [](TDVDItem& it, BuildContext& c) { PalVobAsItIs(it), c.Norm = "Auto"; },
       "",
       {"-target ntsc-dvd"},
       {"-c:v copy"}},
      {"PAL vob under the PAL norm is copied",
       [](TDVDItem& it, BuildContext& c) { PalVobAsItIs(it), c.Norm = "PAL"; },
       "",
       {"-target pal-dvd", "-c:v copy"}},
      {"mkv with a subtitle keeps it and draws it",
       [](TDVDItem& it, BuildContext&) {
         it.SourcePath = "/media/clip.mkv", it.SourceExt = "MKV", it.OutputExt = ".mkv";
         KeepSource(it);
         // The 2 after the comma is the stream's number in the source. Drawing it needs decoded
         // frames, so the input hook is on and the video is encoded, while the audio and the
         // subtitle stream itself are still copied.
         it.Subtitles = {"None", "English,2", "Add subtitle"}, it.SubtitleIndex = 1;
       },
       "",
       {"-c:a copy", "-c:v libx264", "-c:s copy"},
       {"-sn", "-c:v copy"},
       ".mkv",
       1,
       1,
       0},
      {"added subtitle file hooks the input frames",
       [](TDVDItem& it, BuildContext&) { it.SubtitleIndex = 1; },
       "",
       {},
       {"-sn", "-c:s copy"},
       "",
       -1,
       1,
       0},
      // Subtitle streams: "Disable" and containers without soft subtitles
      // drop them; the others keep them, also beside a chosen audio track.
      {"subtitles disabled",
       [](TDVDItem& it, BuildContext&) { it.KeepSubtitles = false; },
       "",
       {" -t 90 -sn "},
       {"-c:s"}},
      {"subtitles disabled in mkv",
       [](TDVDItem& it, BuildContext&) { it.OutputExt = ".mkv", it.KeepSubtitles = false; },
       "",
       {" -sn"},
       {"-c:s"}},
      {"avi drops subtitle streams",
       [](TDVDItem& it, BuildContext&) { it.OutputExt = ".avi"; },
       "",
       {" -sn"}},
      {"psp drops subtitle streams",
       [](TDVDItem& it, BuildContext&) { it.OutputExt = ".psp"; },
       "",
       {" -sn"}},
      {"webm keeps subtitle streams",
       [](TDVDItem& it, BuildContext&) { it.OutputExt = ".webm"; },
       "",
       {},
       {"-sn", "-c:s"}},
      {"a merge part drops subtitle streams",
       [](TDVDItem& it, BuildContext&) { it.Merged = true; },
       "",
       {" -sn"}},
      {"a chosen audio track maps the subtitles that fit",
       [](TDVDItem& it, BuildContext&) {
         // Index 1 is the French entry, and the number after its comma becomes "-map 0:2". Once
         // one stream is mapped, FFmpeg stops choosing the others by itself, so the video and the
         // subtitles need maps of their own. The "?" keeps a source without subtitles from
         // failing.
         it.AudioTracks = {"English aac,1", "French aac,2"}, it.AudioIndex = 1;
       },
       "",
       {" -c:s mov_text -map 0:v -map 0:2 -map 0:s? "},
       {"-sn"}},
      {"a chosen audio track without subtitles",
       [](TDVDItem& it, BuildContext&) {
         // With subtitles off, the maps are just the video and the chosen track; a "0:s" here
         // would ask for the very streams that "-sn" drops.
         it.AudioTracks = {"English aac,1", "French aac,2"}, it.AudioIndex = 1, it.KeepSubtitles = false;
       },
       "",
       {" -sn -map 0:v -map 0:2 "},
       {"0:s"}},
      {"mpg above 29.97 fps",
       [](TDVDItem& it, BuildContext&) { it.OutputExt = ".mpg", it.SourceFrameRate = 50; },
       "",
       {" -r 29.97 "},
       {"-c:v", "-c:a"},
       ".mpg"},
      {"mpg below 23.97 fps",
       [](TDVDItem& it, BuildContext&) { it.OutputExt = ".mpg", it.SourceFrameRate = 15; },
       "",
       {" -r 23.97 "}},
      {"59.94 fps source elsewhere",
       [](TDVDItem& it, BuildContext&) { it.SourceFrameRate = 59.94; },
       "",
       {" -r 23.976 "}},
      {"29.97 fps source keeps two decimals",
       [](TDVDItem& it, BuildContext&) { it.SourceFrameRate = 30000.0 / 1001; },
       "",
       {" -r 29.97 "}},
      {"dvd PAL",
       [](TDVDItem& it, BuildContext& c) { it.OutputExt = ".dvd", c.Norm = "PAL"; },
       "",
       {"-target pal-dvd", "scale=720:576"},
       {"-r "},
       "/clip_avi_Output_1_pal_dvd.mpg"},
      {"dvd Auto",
       [](TDVDItem& it, BuildContext& c) { it.OutputExt = ".dvd", c.Norm = "Auto"; },
       "",
       {"-target ntsc-dvd", "scale=720:480"},
       {},
       "/clip_avi_Output_1_auto_dvd.mpg"},
      {"vcd PAL",
       [](TDVDItem& it, BuildContext& c) { it.OutputExt = ".vcd", c.Norm = "PAL"; },
       "",
       {"-target pal-vcd", "scale=352:288"},
       {},
       "_pal_vcd.mpg"},
      {"svcd keeps the item's size",
       [](TDVDItem& it, BuildContext& c) { it.OutputExt = ".svcd", c.Norm = "NTSC"; },
       "",
       {"-target ntsc-svcd", "scale=640:360"},
       {},
       "_ntsc_svcd.mpg"},
      {"vob",
       [](TDVDItem& it, BuildContext& c) { it.OutputExt = ".vob", c.Norm = "PAL"; },
       "",
       {"-target pal-dvd"},
       {"-r "},
       "/clip_avi_Output_1.vob"},
      {"3gp",
       [](TDVDItem& it, BuildContext&) { it.OutputExt = ".3gp", it.OutWidth = 176, it.OutHeight = 144; },
       "",
       {" -ac 1 ", " -ar 8000 ", " -b:a 12.2k "},
       {},
       ".3gp"},
      {"vbr medium",
       [](TDVDItem&, BuildContext& c) { c.VbrChecked = true, c.VbrLevel = "Medium"; },
       "",
       {" -qscale 4  -b:a"},
       {"-b:v"}},
      {"vbr highest",
       [](TDVDItem&, BuildContext& c) { c.VbrChecked = true, c.VbrLevel = "Highest"; },
       "",
       {" -qscale 0.01 "}},
      {"volume value",
       [](TDVDItem& it, BuildContext&) { it.Volume = 150; },
       "",
       {" -vol 150 "},
       {"-vol 256"}},
      {"crop to the display aspect",
       [](TDVDItem& it, BuildContext&) {
         // The box reads left 8, right 712, top 0, bottom 576, which gives crop=704:576:8:0: 712 -
         // 8 wide, 576 high, starting at 8,0. The aspect written is that of the scaled size, 1076
         // / 576 = 1.86805555555556, so no bars are needed.
         it.SourceWidth = 720, it.SourceHeight = 576, it.OutWidth = 720, it.OutHeight = 576;
         it.Cropped = true, it.CropBox = {8, 712, 0, 576};
       },
       "",
       {"-aspect 1.86805555555556", "-vf \"crop=704:576:8:0,scale=1076:576\""},
       {"pad="},
       "",
       -1,
       0,
       1},
      {"letterbox 16:9 into 640x480",
       [](TDVDItem& it, BuildContext&) { it.OutWidth = 640, it.OutHeight = 480; },
       "",
       {"-aspect 1.33333333333333", "-vf \"pad=1280:960:0:120:black,scale=640:480\""}},
      {"pillarbox 4:3 into 1280x720",
       [](TDVDItem& it, BuildContext&) {
         // Bars are added to the source's frame before scaling. The 4:3 picture fills 720 columns,
         // and 16:9 needs (16/9) / (4/3) = 4/3 as many: 960, so 240 are added, 120 on each side.
         // The letterbox row above does it with lines: 1280 / (4/3) = 960, which is 240 more than
         // 720, 120 above and 120 below.
         it.SourceWidth = 720, it.SourceHeight = 576, it.AspectClass = 0, it.OutWidth = 1280,
         it.OutHeight = 720;
       },
       "",
       {"-vf \"pad=960:576:120:0:black,scale=1280:720\""}},
      {"class aspect when the size is kept",
       [](TDVDItem& it, BuildContext&) { it.AspectClass = 1, it.OutWidth = 1280, it.OutHeight = 720; },
       "",
       {"-aspect 16:9"},
       {"pad="}},
      {"cores on mp4", [](TDVDItem&, BuildContext& c) { c.CoreIndex = 3; }, "", {"\" -threads 4"}, {}, "", 4},
      {"cores on mkv count twice",
       [](TDVDItem& it, BuildContext& c) { it.OutputExt = ".mkv", c.CoreIndex = 1; },
       "",
       {"\" -threads 2"},
       {},
       ".mkv",
       4},
      // A stored index beyond the list ("1" to the processor count) is the
      // list's end: 2147483647 once became "-threads -2147483648".
      {"core index beyond the processors",
       [](TDVDItem& it, BuildContext& c) { it.OutputExt = ".mkv", c.CoreIndex = 2147483647; },
       "",
       {"\" -threads 8"},
       {"-threads -"},
       ".mkv",
       16},
      {"negative core index",
       [](TDVDItem& it, BuildContext& c) { it.OutputExt = ".mkv", c.CoreIndex = -7; },
       "",
       {},
       {"-threads"},
       ".mkv",
       1},
      {"chosen audio track",
       [](TDVDItem& it, BuildContext&) {
         // The titles hold commas of their own, so the stream number is what follows the last one:
         // the second entry gives "0:2".
         it.AudioTracks = {"English aac (LC), 44100 Hz, stereo,1", "French aac (LC), 48000 Hz, stereo,2"};
         it.AudioIndex = 1;
       },
       "",
       {" -map 0:v -map 0:2 "}},
      {"psp",
       [](TDVDItem& it, BuildContext&) { it.OutputExt = ".psp"; },
       "",
       {"-f psp", "-ar 24000", "-r 15000/1001", "-c:v mpeg4", "scale=320:240"},
       {},
       "_psp.mp4"},
      {"divx in avi",
       [](TDVDItem& it, BuildContext&) { it.OutputExt = ".avi", it.VideoEncoder = "divx"; },
       "",
       {"-c:a libmp3lame", "-c:v mpeg4 -tag:v DIVX -vstrict unofficial"},
       {"-r 15000/1001"},
       ".avi"},
      {"xvid",
       [](TDVDItem& it, BuildContext&) { it.OutputExt = ".avi", it.VideoEncoder = "xvid"; },
       "",
       {"-c:v libxvid"}},
      {"webm",
       [](TDVDItem& it, BuildContext&) { it.OutputExt = ".webm"; },
       "",
       {"-f webm", "-c:a libvorbis", "-c:v libvpx"}},
      {"wma drops the picture",
       [](TDVDItem& it, BuildContext&) { it.OutputExt = ".wma", it.OutWidth = it.OutHeight = 0; },
       "",
       {" -vn ", "-c:a wmav2"},
       {"-c:v"}},
      {"flv sample rate",
       [](TDVDItem& it, BuildContext&) { it.OutputExt = ".flv", it.SampleRate = 48000; },
       "",
       {" -ar 44100 "}},
      {"six channels into aac",
       [](TDVDItem& it, BuildContext&) { it.SourceChannels = 6, it.Channels = -1; },
       "",
       {" -ac 6 ", "-c:a aac"}},
      {"six channels into mp3 become two",
       [](TDVDItem& it, BuildContext&) { it.OutputExt = ".avi", it.SourceChannels = 6, it.Channels = -1; },
       "",
       {" -ac 2 "}},
      {"mpeg-4 source at half rate into H.264",
       [](TDVDItem& it, BuildContext&) {
         // With no rate chosen, the source's rate is scaled by how well the two codecs compress:
         // 3000000 x 0.5 gives 1500k.
         it.SourceVideoCodec = "mpeg4", it.SourceVideoBitrate = 3000000, it.VideoBitrate = -1;
       },
       "",
       {" -b:v 1500k "}},
      {"H.264 source at double rate into avi",
       [](TDVDItem& it, BuildContext&) {
         // The other way round: .avi encodes to mpeg4, which needs more bits than H.264 for the
         // same picture, so 3000000 x 2 gives 6000k.
         it.OutputExt = ".avi", it.SourceVideoBitrate = 3000000, it.VideoBitrate = -1;
       },
       "",
       {" -b:v 6000k "}},
      {"rmvb source at four times into avi",
       [](TDVDItem& it, BuildContext&) {
         it.OutputExt = ".avi", it.SourceExt = "RMVB", it.SourceVideoCodec = "rv40";
         // 500000 x 4 = 2000000, the 2000k expected below.
         it.SourceVideoBitrate = 500000, it.VideoBitrate = -1;
       },
       "",
       {" -b:v 2000k "}},
      // A near-static source (a slide show at 3 kbit/s) keeps its rate only
      // while its picture passes unchanged; scaled, burnt or filtered it gets
      // 0.05 bit per pixel and picture of the output.
      {"near-static source scaled gets the floor",
       [](TDVDItem& it, BuildContext&) { it.SourceVideoBitrate = 3000, it.VideoBitrate = -1; },
       "",
       {" -b:v 288k "}},
      {"near-static source with burnt-in subtitles gets the floor",
       [](TDVDItem& it, BuildContext&) {
         // The size stays 1280 x 720, so the floor is 1280 x 720 x 25 x 0.05 = 1152000, or 1152k.
         // The scaled row above counts the output's 640 x 360 instead and gets 288000. In both the
         // source's 3 kbit/s would be far too little for a picture that is encoded afresh.
         it.SourceVideoBitrate = 3000, it.VideoBitrate = -1, it.OutWidth = it.OutHeight = -1;
         it.SubtitleIndex = 1;  // "Add subtitle"
       },
       "",
       {" -b:v 1152k "}},
      {"near-static source with effects at its own frame rate gets the floor",
       [](TDVDItem& it, BuildContext&) {
         it.SourceVideoBitrate = 3000, it.VideoBitrate = -1, it.OutWidth = it.OutHeight = -1;
         // The floor counts the output's pictures, not the source's: 1280 x 720 x 15 x 0.05 =
         // 691200, written as 691k. With the source's 10 fps it would have been 460k.
         it.SourceFrameRate = 10, it.FrameRate = 15, it.ToneLevel = 2;
       },
       "",
       {" -b:v 691k "}},
      {"near-static source passing unchanged keeps its rate",
       [](TDVDItem& it, BuildContext&) {
         // Neither the size nor the picture changes, so the floor does not apply and the 3000 is
         // passed on as 3k.
         it.SourceVideoBitrate = 3000, it.VideoBitrate = -1, it.OutWidth = it.OutHeight = -1;
       },
       "",
       {" -b:v 3k "}},
      {"a profile's own rate is not floored",
       [](TDVDItem& it, BuildContext&) { it.VideoBitrate = 100000; },
       "",
       {" -b:v 100k "}},
      {"mkv audio ceiling",
       [](TDVDItem& it, BuildContext&) { it.OutputExt = ".mkv", it.AudioBitrate = 320000; },
       "",
       {" -b:a 256k ", "-c:a ac3"}},
      {"audio floor", [](TDVDItem& it, BuildContext&) { it.AudioBitrate = 32000; }, "", {" -b:a 64k "}},
      {"mpg audio ceiling",
       [](TDVDItem& it, BuildContext&) { it.OutputExt = ".mpg", it.AudioBitrate = 224000; },
       "",
       {" -b:a 192k "}},
      {"dv NTSC frames",
       [](TDVDItem& it, BuildContext&) { it.OutputExt = ".dv", it.OutWidth = 720, it.OutHeight = 480; },
       "",
       {" -pix_fmt yuv411p ", " -r 30000/1001 "}},
      {"dv PAL frames",
       [](TDVDItem& it, BuildContext&) { it.OutputExt = ".dv", it.OutWidth = 720, it.OutHeight = 576; },
       "",
       {" -r 25 "},
       {"-pix_fmt"}},
      {"trimmed section",
       [](TDVDItem& it, BuildContext&) { it.TrimStart = 1500000, it.TrimEnd = 4000000; },
       "",
       {" -t 2.5 "}},
      {"effects hook the output frames",
       [](TDVDItem& it, BuildContext&) { it.ToneLevel = 3; },
       "",
       {},
       {},
       "",
       -1,
       0,
       1},
      {"odd source size becomes even, the aspect kept",
       [](TDVDItem& it, BuildContext&) {
         // Encoders that store colour at half size need even sides, so 405 goes up to 406. The
         // aspect still comes from the source, 720 / 405 = 1.7778; taken from the rounded size it
         // would be 1.7734 and the picture would be slightly distorted.
         it.SourceVideoCodec = "mpeg2video", it.SourceWidth = 720, it.SourceHeight = 405;
         it.OutWidth = it.OutHeight = -1;
       },
       "",
       {"-aspect 1.77777777777778", "scale=720:406\""},
       {"scale=720:405"}},
      {"odd chosen size becomes even",
       [](TDVDItem& it, BuildContext&) { it.OutWidth = 641, it.OutHeight = 361; },
       "",
       {"scale=642:362\""}},
      {"odd crop and letterbox end even",
       [](TDVDItem& it, BuildContext&) {
         // The chosen size equals the source's, yet a scale still has to be written: 853 and 479
         // are both odd and go up to 854 and 480.
         it.OutputExt = ".avi", it.VideoEncoder = "xvid", it.SourceWidth = 853, it.SourceHeight = 479;
         it.OutWidth = 853, it.OutHeight = 479;
       },
       "",
       {"-c:v libxvid", "scale=854:480\""},
       {"scale=853"}},
      {"turned source copies into mp4",
       [](TDVDItem& it, BuildContext&) {
         it.SourcePath = "/media/clip.mp4", it.SourceExt = "MP4", it.SourceRotation = -90;
         KeepSource(it);
       },
       "",
       {"-c:v copy"},
       {},
       ".mp4"},
      {"turned source is re-encoded into mkv, whose copy would lie sideways",
       [](TDVDItem& it, BuildContext&) {
         // The same item as in the row above but for the container. The codec would fit .mkv as
         // well, so the rotation alone decides against the copy.
         it.SourcePath = "/media/clip.mkv", it.SourceExt = "MKV", it.OutputExt = ".mkv",
         it.SourceRotation = -90;
         KeepSource(it);
       },
       "",
       {"-c:v libx264"},
       {"-c:v copy"},
       ".mkv"},
  };
  return cases;
}

// The parameter is a position in Cases() and not the row itself, so a failure shows a plain number
// beside the readable test name.
class ArgumentBuilderTable : public ::testing::TestWithParam<size_t> {};

TEST_P(ArgumentBuilderTable, BuildsTheOptionString) {
  // With libfaac present the builder would name it in place of aac, and the strings of the table
  // would not match.
  if (engine::HasEncoder("libfaac")) GTEST_SKIP() << "the table expects the engine's own aac encoder";
  const Case& c = Cases()[GetParam()];
  TDVDItem item = WorkedExample();
  BuildContext ctx;
  ctx.OutputFolder = "/out";
  // Fixes the length of the core list, so the thread rows do not depend on the machine: the
  // largest index ends at 8 threads. It is set before the row's setup, which may change anything
  // prepared here.
  ctx.Processors = 8;
  c.setup(item, ctx);
  engine::TOutputOptions out;
  conversion::OutputBuildNotes notes;
  ASSERT_TRUE(conversion::BuildOutputOptions(item, ctx, out, &notes)) << c.name;
  const std::string& s = out.Options;
  if (!c.exact.empty()) {
    EXPECT_EQ(s, c.exact) << c.name;
  }
  for (const std::string& p : c.has)
    EXPECT_NE(s.find(p), std::string::npos) << c.name << ": " << p << " in\n" << s;
  for (const std::string& p : c.lacks)
    EXPECT_EQ(s.find(p), std::string::npos) << c.name << ": " << p << " in\n" << s;
  if (!c.file_suffix.empty()) {
    // Checked first, because the subtraction in the next line would wrap round on a name shorter
    // than the suffix and substr would throw.
    ASSERT_GE(out.FileName.size(), c.file_suffix.size()) << out.FileName;
    EXPECT_EQ(out.FileName.substr(out.FileName.size() - c.file_suffix.size()), c.file_suffix) << c.name;
  }
  if (c.threads >= 0) {
    // The request is not the number behind "-threads": for .mkv it is twice that. Core index 1
    // gives "-threads 2" and a request of 4, and an index past the list gives 8 and 16. A negative
    // index writes no option and requests 1.
    EXPECT_EQ(notes.RequestedThreads, c.threads) << c.name;
  }
  if (c.input_hook >= 0) {
    EXPECT_EQ(out.VideoInputHook, c.input_hook == 1) << c.name;
  }
  if (c.output_hook >= 0) {
    EXPECT_EQ(out.VideoOutputHook, c.output_hook == 1) << c.name;
  }
  // The audio rate is set in several ways (floor, ceiling, the 3GP rate), and whichever applies
  // must replace the others and not be added to them.
  EXPECT_LE(Count(s, "-b:a "), 1) << c.name;
  // Whatever the builder writes, the engine must be able to read.
  engine::TParsedOptions parsed;
  std::string error;
  EXPECT_TRUE(engine::ParseOptions(s, engine::TOptionPlace::Output, parsed, error))
      << c.name << ": " << error;
  // ... and never a copy beside options that ask the picture to change.
  engine::TVideoSourceFacts facts{item.SourceWidth, item.SourceHeight, item.SourceFrameRate,
                                  std::atof(item.SourceAspect.c_str())};
  EXPECT_EQ(engine::VideoCopyConflict(parsed, facts), "") << c.name << ": " << s;
}

// The range leaves out its end, so each row runs once and a new row is picked up without a change
// here.
INSTANTIATE_TEST_SUITE_P(Cases, ArgumentBuilderTable, ::testing::Range<size_t>(0, Cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           std::string n = Cases()[info.param].name;
                           // GoogleTest takes letters, digits and underscores in a test name, so
                           // spaces, dots and dashes are replaced. Two row names that differ just
                           // in such characters would clash.
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST(ArgumentBuilder, WritesTheNormalisedValuesIntoTheItem) {
  TDVDItem item = WorkedExample();
  KeepSource(item);
  // Names as a user interface may hold them: the codec is brought to lower case, and "Smart Fit"
  // becomes an empty name.
  item.VideoEncoder = "H264", item.AudioEncoder = "Smart Fit";
  engine::TOutputOptions out;
  ASSERT_TRUE(conversion::BuildOutputOptions(item, BuildContext{}, out));
  EXPECT_EQ(item.OutWidth, 1280);
  EXPECT_EQ(item.OutHeight, 720);
  EXPECT_EQ(item.VideoEncoder, "h264");
  EXPECT_EQ(item.AudioEncoder, "");
  // A second build of the same item gives the same string.
  engine::TOutputOptions again;
  // The first build has replaced each -1 size by a real one and rewritten the encoder names, so
  // this checks that the builder reads its own results the same way as the original values.
  ASSERT_TRUE(conversion::BuildOutputOptions(item, BuildContext{}, again));
  EXPECT_EQ(again.Options, out.Options);
}

TEST(ArgumentBuilder, NoProfileOrDoneLeavesTheRecord) {
  for (const char* what : {"profile", "done"}) {
    TDVDItem item = WorkedExample();
    if (std::string(what) == "profile")
      item.ProfileName = "---";
    else
      item.StatusText = "Done";
    engine::TOutputOptions out;
    // Marks set beforehand, to show that a refused build leaves the record as it was and does not
    // clear it first.
    out.FileName = "kept", out.Options = " -kept";
    EXPECT_FALSE(conversion::BuildOutputOptions(item, BuildContext{}, out)) << what;
    EXPECT_EQ(out.FileName, "kept");
    EXPECT_EQ(out.Options, " -kept");
    EXPECT_EQ(item.OutWidth, 640) << what;
  }
}

// Each round writes the file it was given, so the next round finds that name on the disk and has
// to move on: first the plain name, then "_(new_1)", then "_(new_2)".
TEST(ArgumentBuilder, TakenNamesMoveToTheNextFreeName) {
  testsupport::TempDir dir;
  BuildContext ctx;
  // The builder has to put the separator between folder and name itself; without one the name
  // would run on from the folder's.
  ctx.OutputFolder = dir.path().string();  // without its "/"
  const std::string base = dir.file("clip_avi_Output_1");
  std::vector<std::string> got;
  for (int i = 0; i < 3; ++i) {
    TDVDItem item = WorkedExample();
    engine::TOutputOptions out;
    ASSERT_TRUE(conversion::BuildOutputOptions(item, ctx, out));
    got.push_back(out.FileName);
    std::ofstream(out.FileName) << "x";
  }
  EXPECT_EQ(got, (std::vector<std::string>{base + ".mp4", base + "_(new_1).mp4", base + "_(new_2).mp4"}));
  // A name another task of the run holds counts as taken as well.
  std::set<std::string> taken = {base + "_(new_3).mp4"};
  ctx.TakenOutputs = &taken;
  TDVDItem item = WorkedExample();
  engine::TOutputOptions out;
  ASSERT_TRUE(conversion::BuildOutputOptions(item, ctx, out));
  EXPECT_EQ(out.FileName, base + "_(new_4).mp4");
}

// Sources named with 229 to 255 bytes once failed with "File name too
// long": the output name is cut so that it, a free-name suffix and the
// temporary file's suffix fit in 255 bytes, keeping its "_Output_N" and
// its extension, and never cutting a character.
TEST(ArgumentBuilder, LongSourceNamesGiveOutputNamesThatFit) {
  testsupport::TempDir dir;
  BuildContext ctx;
  // 100 is a name that needs no cutting; the others are near or at the limit of 255 bytes.
  for (size_t length : {100u, 229u, 240u, 255u}) {
    for (bool wide : {false, true}) {
      const std::string label = std::to_string(length) + (wide ? "wide" : "");
      SCOPED_TRACE(label);
      // Long names cut alike: each case in a folder of its own.
      ctx.OutputFolder = dir.file(label);
      std::filesystem::create_directory(ctx.OutputFolder);
      // The name is filled up to leave four bytes for ".avi". Three-byte characters can pass the
      // mark by up to two bytes: for 255 the loop stops at 252 and not at 251. That does no harm,
      // since the source is just a path here and no such file is made.
      std::string name = wide ? "\xE6\x97\xA5" : "";  // a three-byte character first
      while (name.size() < length - 4) name += wide ? "\xE6\x97\xA5" : "x";
      const std::string source = "/media/" + name + ".avi";
      const std::string output_name = tasks::OutputNameFor(source, 0);
      // The first round gets the plain name and creates it; the second finds it taken and needs
      // "_(new_1)" as well, which must fit in the same limit.
      for (int i = 0; i < 2; ++i) {
        engine::TOutputOptions out;
        TDVDItem item = WorkedExample();
        item.SourcePath = source;
        item.OutputNameW = output_name;
        ASSERT_TRUE(conversion::BuildOutputOptions(item, ctx, out));
        const std::string file = std::filesystem::path(out.FileName).filename().string();
        // The engine adds its own suffix to the name while it writes, so that room has to be left
        // free on top of the name's own length.
        EXPECT_LE(file.size() + engine::kTemporarySuffixMax, 255u) << file;
        EXPECT_EQ(
            file.substr(file.size() - std::string(i ? "_Output_1_(new_1).mp4" : "_Output_1.mp4").size()),
            i ? "_Output_1_(new_1).mp4" : "_Output_1.mp4");
        // Everything before the last "_Output_1" is what remains of the source's name. It has to
        // be the start of the full name, so nothing but its end was given up.
        const size_t cut = file.rfind("_Output_1");
        EXPECT_EQ(output_name.rfind(file.substr(0, cut), 0), 0u) << "the name's start is kept";
        // In UTF-8 the later bytes of a character have 10 as their top bits. The first byte that
        // was dropped must not be one of them, or half a character would be left at the end of the
        // name.
        EXPECT_NE(static_cast<unsigned char>(output_name[cut]) & 0xC0, 0x80) << "a character was cut";
        if (length == 100 && i == 0) {
          // A name that fits is not touched.
          EXPECT_EQ(file, output_name + ".mp4");
        }
        // Writing the file makes the name taken for the second round and also shows that the file
        // system accepts it.
        std::ofstream(out.FileName) << "x";
        ASSERT_TRUE(std::filesystem::exists(out.FileName)) << "the file system refused the name";
      }
    }
  }
}

// A NUL in the folder cut every candidate down to the folder itself, which
// exists, so the free-name search never ended; nor may a search that finds
// every name taken.
TEST(ArgumentBuilder, NoFreeOutputNameIsAnErrorNotAHang) {
  testsupport::TempDir dir;
  std::set<std::string> taken;
  const std::string base = dir.file("clip_avi_Output_1");
  taken.insert(base + ".mp4");
  // Together with the plain name this takes every number up to 19999. The builder must give up
  // before that: a search that went on to 20000 would find a free name and the test would fail.
  for (int n = 1; n < 20000; ++n) taken.insert(base + "_(new_" + std::to_string(n) + ").mp4");
  // The length of 6 is given because a string made from the literal alone would end at its leading
  // NUL and leave the plain folder. That row has no set of taken names, so the folder itself is
  // what must stop the search.
  struct {
    std::string folder;
    const std::set<std::string>* taken;
  } cases[] = {{dir.path().string() + std::string("\0/more", 6), nullptr}, {dir.path().string(), &taken}};
  for (const auto& c : cases) {
    BuildContext ctx;
    ctx.OutputFolder = c.folder;
    ctx.TakenOutputs = c.taken;
    TDVDItem item = WorkedExample();
    engine::TOutputOptions out;
    conversion::OutputBuildNotes notes;
    EXPECT_FALSE(conversion::BuildOutputOptions(item, ctx, out, &notes));
    // On failure the record gets no name, so a caller cannot start writing to one that is taken;
    // the reason is handed over in the notes.
    EXPECT_TRUE(out.FileName.empty());
    EXPECT_NE(notes.Error.find("no free name for the output file"), std::string::npos) << notes.Error;
  }
  // Neither row may leave a file or folder behind, not even a trial one.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(ArgumentBuilder, MergePartsGoToTheMergeFolder) {
  TDVDItem item = WorkedExample();
  item.Merged = true, item.MergeGroup = 1;
  item.OutWidth = 1280, item.OutHeight = 720;  // same size, but parts always take the padding path
  BuildContext ctx;
  // A part goes below the program's folder and takes its numbered name from the merge, so no
  // output folder is set and the item's own output name is not used.
  ctx.ProgramFolder = "/prog";
  ctx.MergePartNumber = 2;
  engine::TOutputOptions out;
  conversion::OutputBuildNotes notes;
  ASSERT_TRUE(conversion::BuildOutputOptions(item, ctx, out, &notes));
  EXPECT_EQ(out.FileName, "/prog/MergeVideo/Merge_Temp2-2.mp4");
  EXPECT_EQ(notes.MergePartFile, out.FileName);
  // The source is H.264 and AAC at the size asked for, going into .mp4.
  EXPECT_NE(out.Options.find("-c:v libx264"), std::string::npos) << "a merge part is never stream-copied";
  EXPECT_NE(out.Options.find("-c:a aac"), std::string::npos);
  EXPECT_NE(out.Options.find("-aspect 1.77777777777778"), std::string::npos);
}

TEST(ArgumentBuilder, InputOptions) {
  struct In {
    const char* path;
    int64_t trim_start;
    const char* forced;
    const char* want;
  } cases[] = {
      {"/m/clip.avi", 0, "", ""},          {"/m/song.MP3", 1500000, "", " -vn -ss 1.5"},
      {"/m/voice.flac", 0, "", " -vn"},    {"/m/stream.ts", 0, "mpegts", " -f mpegts"},
      {"/m/noext", 2000000, "", " -ss 2"},
  };
  for (const In& c : cases) {
    TDVDItem item = WorkedExample();
    item.SourcePath = c.path, item.TrimStart = c.trim_start, item.ForcedFormat = c.forced;
    BuildContext ctx;
    conversion::InputRecord r = conversion::BuildInputOptions(item, ctx);
    EXPECT_EQ(r.FileName, c.path);
    EXPECT_EQ(r.Options.Options, c.want) << c.path;
    // Parsed as input options this time, since the engine reads the options in front of a source
    // by that place's rules.
    engine::TParsedOptions parsed;
    std::string error;
    EXPECT_TRUE(engine::ParseOptions(r.Options.Options, engine::TOptionPlace::Input, parsed, error)) << error;
  }
}

TEST(ContainerEncoder, AnswersFromTheEngineTables) {
  using engine::TCodecKind;
  auto mpg_v = conversion::ContainerEncoder(".mpg", TCodecKind::Video);
  EXPECT_EQ(mpg_v.Name, "mpeg2video");
  EXPECT_EQ(mpg_v.LongName, "mpeg-2 video");
  EXPECT_EQ(conversion::ContainerEncoderName(".mpg", TCodecKind::Audio), "ac3");
  EXPECT_EQ(conversion::ContainerEncoderName(".avi", TCodecKind::Video), "mpeg4");
  EXPECT_EQ(conversion::ContainerEncoderName(".flv", TCodecKind::Video), "flv");
  // The source's codec text may carry a profile in brackets, which has to be ignored. The answer
  // is an encoder's name, so h264 becomes libx264 in the next line.
  EXPECT_EQ(conversion::EncoderForSourceCodec("aac(LC)", TCodecKind::Audio), "aac");
  EXPECT_EQ(conversion::EncoderForSourceCodec("h264", TCodecKind::Video), "libx264");
  // An unknown extension and a known format without the wanted stream both answer with Ok false,
  // but with different messages. The name is left empty, not filled with a default.
  auto none = conversion::ContainerEncoder(".nosuchext", TCodecKind::Video);
  EXPECT_FALSE(none.Ok);
  EXPECT_EQ(none.Name, "");
  EXPECT_EQ(none.Error, "Unable to find a suitable output format for .nosuchext");
  auto wav = conversion::ContainerEncoder(".wav", TCodecKind::Video);
  EXPECT_FALSE(wav.Ok);
  EXPECT_EQ(wav.Error, "No video stream for .wav");
  // This holds on either engine: libfaac is preferred when it is there, and the engine's own aac
  // is the fallback.
  EXPECT_EQ(conversion::AacEncoderName(), engine::HasEncoder("libfaac") ? "libfaac" : "aac");
}

}  // namespace
