#pragma once
// The options dialog's "Keep the source's date on the output".
#include <string>

namespace conversion {

// Gives `output` the modification time of `source`; false, with nothing
// changed, when either file cannot be read or the time cannot be set. The
// source is only read.
bool KeepSourceDate(const std::string& source, const std::string& output);

}  // namespace conversion
