#!/usr/bin/env bash
# Builds Debian's sources of the game's libraries with emscripten into one static prefix, once: each
# library is rebuilt only when its stamp (source version and the flags below) changes.
set -euo pipefail
. "$(dirname "$0")/common.sh"

# Every C++ library uses the game's exception mode: wasm exceptions, not the JavaScript emulation.
export CFLAGS="-O2"
export CXXFLAGS="-O2 -fwasm-exceptions"
export LDFLAGS="-fwasm-exceptions"
# sed reads it all: head would close the pipe early and emcc fail on it (pipefail)
flags_id="$CFLAGS|$CXXFLAGS|$(emcc --version | sed -n 1p)"

mkdir -p "$web_prefix" "$web_cache/build"
src_of() { find "$web_cache/src/$1" -mindepth 1 -maxdepth 1 -type d | head -1; }

# build NAME SOURCE-PACKAGE[/FOLDER] KIND [cmake options...]: KIND is cmake or configure; FOLDER is
# where in the package's tree the project lies, for a package whose tree holds more than the library
build() {
  local name=$1 where=$2 kind=$3; shift 3
  local pkg=${where%%/*}
  local src; src=$(src_of "$pkg")
  [ "$where" = "$pkg" ] || src="$src/${where#*/}"
  local stamp="$web_prefix/.built-$name" id="$(basename "$src")|$flags_id|$*"
  if [ -e "$stamp" ] && [ "$(cat "$stamp")" = "$id" ]; then return; fi
  log "building $name into $web_prefix"
  local b="$web_cache/build/$name"; rm -rf "$b"; mkdir -p "$b"
  local started=$SECONDS
  if [ "$kind" = cmake ]; then
    emcmake cmake -S "$src" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
      -DCMAKE_INSTALL_PREFIX="$web_prefix" -DCMAKE_PREFIX_PATH="$web_prefix" \
      -DCMAKE_FIND_ROOT_PATH="$web_prefix" "$@" >"$b.log" 2>&1 || { tail -40 "$b.log" >&2; exit 1; }
    cmake --build "$b" -j"$web_jobs" >>"$b.log" 2>&1 || { tail -40 "$b.log" >&2; exit 1; }
    cmake --install "$b" >>"$b.log" 2>&1 || { tail -40 "$b.log" >&2; exit 1; }
  else
    # autotools-style: built in a copy, since these configure scripts build in place
    cp -a "$src/." "$b/"
    (cd "$b" && emconfigure ./configure --prefix="$web_prefix" --static "$@" && emmake make -j"$web_jobs" \
      && emmake make install) >"$b.log" 2>&1 || { tail -40 "$b.log" >&2; exit 1; }
  fi
  echo "$id" >"$stamp"
  log "built $name in $((SECONDS - started)) s"
}

# zlib's CMake project finds no sources under emcmake; its own configure script works.
build zlib zlib configure
build libpng libpng1.6 cmake -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_ROOT="$web_prefix"
build freetype freetype cmake -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_ZLIB=ON
build sdl2 libsdl2 cmake -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_THREADS=OFF -DSDL_TEST=OFF
build sdl2_image libsdl2-image cmake -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_TIF=OFF \
  -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_QOI=OFF
# WAV only; 2.6.2 wants the Vorbis choice empty rather than OFF
build sdl2_mixer libsdl2-mixer cmake -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_WAVE=ON -DSDL2MIXER_VORBIS= -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
  -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_CMD=OFF
# HarfBuzz on FreeType shapes the captions (Arabic joined right to left, Devanagari's conjuncts), as
# Debian's own SDL2_ttf does; FreeType needs none of it back. The page runs one thread: no locks.
build harfbuzz harfbuzz cmake -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF \
  -DHB_BUILD_UTILS=OFF -DHB_BUILD_SUBSET=OFF -DHB_BUILD_TESTS=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Threads=ON \
  -DCMAKE_CXX_FLAGS="$CXXFLAGS -DHB_NO_MT"
build sdl2_ttf libsdl2-ttf cmake -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=ON
build box2d box2d cmake -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
build fmt fmtlib cmake -DFMT_DOC=OFF -DFMT_TEST=OFF
build nlohmann_json nlohmann-json3 cmake -DJSON_BuildTests=OFF
build cli11 cli11 cmake -DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF -DCLI11_BUILD_DOCS=OFF -DCLI11_PRECOMPILED=OFF
# The picture check reads SVG through expat. Debian's patched sources test XML_DTD as a number, which
# their CMake defines empty: it is left undefined there and given as 1 here.
build expat expat/expat cmake -DEXPAT_DTD=OFF "-DCMAKE_C_FLAGS=$CFLAGS -DXML_DTD=1" -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_SHARED_LIBS=OFF
