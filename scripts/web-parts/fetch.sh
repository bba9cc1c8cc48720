#!/usr/bin/env bash
# Fetches Debian's source packages of the game's libraries into the cache (once) and prints nothing
# else. Each lands unpacked in $web_cache/src/<package>/<package>-<version>/.
set -euo pipefail
. "$(dirname "$0")/common.sh"

sources=(libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer box2d freetype harfbuzz zlib libpng1.6 fmtlib nlohmann-json3 cli11 expat)
mkdir -p "$web_cache/src"
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
for s in "${sources[@]}"; do
  dir="$web_cache/src/$s"
  [ -e "$dir/.fetched" ] && continue
  log "fetching the source of $s"
  rm -rf "$dir"; mkdir -p "$dir"
  # as root apt fetches without its sandbox user; the files stay ours either way
  # the newest version first; a mirror that lacks it (seen with security updates) gets the release's
  if ! (cd "$dir" && apt-get source -qq "$s" >/dev/null 2>"$dir/.fetch.log"); then
    rm -rf "${dir:?}"/*
    (cd "$dir" && apt-get source -qq "$s/$codename" >/dev/null 2>>"$dir/.fetch.log") || {
      cat "$dir/.fetch.log" >&2; echo "scripts/web: apt-get source $s failed" >&2; exit 1; }
  fi
  touch "$dir/.fetched"
done
