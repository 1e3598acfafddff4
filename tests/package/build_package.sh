#!/usr/bin/env bash
# Builds the Debian package of a build tree with CPack into OUT (emptied
# first); only what the build already made is packed.
set -euo pipefail
build=${1:?build folder}
out=${2:?output folder}
rm -rf "$out"
mkdir -p "$out"
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1; then
  cat "$out/cpack.log"
  exit 1
fi
rm -rf "$out/_CPack_Packages"
ls "$out"/quintara_*.deb
