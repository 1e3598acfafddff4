#pragma once
// The time of one picture, for stepping a marker by a frame and for playing
// the crop and effects previews at the source's own pace.
#include <cstdint>

namespace editing {

// Microseconds of one picture at `fps` pictures a second; a source without
// a known rate (or without pictures) steps by a 25th of a second.
int64_t FrameDuration(double fps);
int64_t FrameDuration(int rate_num, int rate_den);

// How many pictures a playing preview decodes at a tick, given the time of
// the picture it shows and where the playing clock stands: none before the
// next picture is due, one when it is, two (the first shown, the second
// skipped) when the preview has fallen more than a picture behind.
int PicturesDue(int64_t shown, int64_t frame, int64_t clock);

}  // namespace editing
