#include "profile_art.h"
#include "row_art.h"
namespace skin { void writeProfilePictures(OutputFolder &) {} void writeRowArt(OutputFolder &) {} }
