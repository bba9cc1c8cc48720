#!/usr/bin/env bash
# Builds the game to wasm against the prefix: $web_build/site/ (build/web/site/) holds the page and
# quillmere.{js,wasm,data}, stamped with the build and beside their pre-compressed copies (site.py).
set -euo pipefail
. "$(dirname "$0")/common.sh"
cd "$(dirname "$0")/../.."

# The build's own settings; the toolchain's flags come from cmake/WebPlatform.cmake.
mkdir -p "$web_build"
emcmake cmake -S . -B "$web_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_WERROR=ON \
  -DQUILLMERE_BUILD_TESTS=OFF -DQUILLMERE_BUILD_BENCH=OFF \
  -DCMAKE_PREFIX_PATH="$web_prefix" -DCMAKE_FIND_ROOT_PATH="$web_prefix" >"$web_build/configure.log" 2>&1 \
  || { cat "$web_build/configure.log" >&2; exit 1; }
cmake --build "$web_build" --target quillmere_web -j"$web_jobs"
python3 scripts/web-parts/site.py "$web_build/site"
