// Small pictures the style sheet draws into the standard controls: the
// tick of a checked box and the arrow of a combo box.
#pragma once

namespace skin {
class OutputFolder;
void writeControlArt(OutputFolder& out);
}  // namespace skin
