#pragma once
// Whether the video options beside "-c:v copy" ask for something a copied
// stream cannot honour. The argument builder and the encoder share this
// one rule. Pure function, any thread.
#include <string>

#include "engine/option_parser.h"

namespace engine {

// What a copied video stream keeps from its source; 0 where unknown.
struct TVideoSourceFacts {
  int Width = 0, Height = 0;
  double FrameRate = 0;
  double Aspect = 0;  // display aspect ratio
};

// Empty when `out` copies no video, or when everything it says about the
// picture matches the source: no filter but a scale to the source's own
// size, a frame rate, size and aspect equal to the source's. Otherwise a
// text that names the conflicting option.
std::string VideoCopyConflict(const TParsedOptions& out, const TVideoSourceFacts& source);

}  // namespace engine
