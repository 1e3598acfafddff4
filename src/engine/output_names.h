#pragma once
// Free output file names: "NAME.ext", then "NAME_(new_1).ext",
// "NAME_(new_2).ext", ... Shared by the argument builder, which picks a name
// before a task runs, and the encoder, which checks it again when it puts
// the finished file in place. Any thread.
#include <functional>
#include <string>

namespace engine {

// How many names a search tries before it gives up: a folder cannot hold
// that many outputs of one source, so reaching it means every look-up lies
// (a file system that answers "exists" to everything).
inline constexpr int kFreeNameTries = 10000;

using NameTaken = std::function<bool(const std::string& path)>;

// Whether something (a file, a folder, even a dangling link) has that name.
bool NameExists(const std::string& path);

// stem + ext when `taken` refuses it, else stem + "_(new_N)" + ext with the
// smallest free N from 1. Empty when no name is free within kFreeNameTries,
// or when the name holds a NUL, which no file name can.
std::string FreeOutputName(const std::string& stem, const std::string& ext,
                           const NameTaken& taken = NameExists);

// The next free name after `path`: a path already numbered "_(new_K)" goes
// on from K + 1, any other from "_(new_1)". Empty as above.
std::string NextFreeOutputName(const std::string& path, const NameTaken& taken = NameExists);

}  // namespace engine
