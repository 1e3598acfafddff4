#pragma once
// A libswscale conversion of whole frames whose rows are cut into slices
// that libswscale converts on threads of its own (its "threads" option),
// so a frame hook's trip to BGR and back is not left to one core.
#include "engine/av_ptr.h"

namespace engine {

class SliceScaler {
 public:
  // Converts all of `src` into `dst`, both reference-counted frames, `dst`
  // with its buffers allocated for the size and format wanted; bicubic, as
  // the filters scale. The context is kept while sizes, formats and
  // `threads` stay (1: the calling thread alone). The pixels are those of
  // a conversion on one thread, whatever `threads` says: a conversion whose
  // slices would round otherwise runs on one. False on failure. One thread
  // at a time per object.
  bool Scale(const AVFrame* src, AVFrame* dst, int threads);

 private:
  SwsPtr sws_;
  int key_[7] = {};  // what sws_ was made for
};

}  // namespace engine
