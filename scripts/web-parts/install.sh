#!/usr/bin/env bash
# Installs Debian's emscripten, chromium (for the browser test), brotli and zopfli (for the site's
# pre-compressed copies), fontTools (to cut the fallback font), the fonts and what apt-get source needs,
# and adds deb-src entries for the release the machine already uses, so the libraries' sources come
# from Debian too.
set -euo pipefail
. "$(dirname "$0")/common.sh"

packages=(emscripten binaryen cmake ninja-build make pkg-config dpkg-dev python3 chromium
          fonts-comfortaa fonts-dejavu-core gzip brotli zopfli python3-fonttools)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# deb-src beside every deb entry: the same archives and suites, nothing else.
src_list=/etc/apt/sources.list.d/quillmere-deb-src.sources
added_src=0
if [ ! -e "$src_list" ] && ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  tmp=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    # deb822 stanzas: keep those of type deb, retyped as deb-src
    awk 'BEGIN{RS="";ORS="\n\n"} /(^|\n)Types:[^\n]*deb/ {sub(/Types:[^\n]*/,"Types: deb-src"); print}' "$f" >>"$tmp"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$f" ] || continue
    sed -n 's/^deb \(.*\)/deb-src \1/p' "$f" >>"$tmp"
  done
  if [ ! -s "$tmp" ]; then echo "scripts/web: found no deb entry to mirror as deb-src" >&2; exit 1; fi
  if grep -q '^deb-src ' "$tmp"; then src_list=/etc/apt/sources.list.d/quillmere-deb-src.list; fi
  log "adding $src_list"
  as_root install -m 644 "$tmp" "$src_list"
  rm -f "$tmp"
  added_src=1
fi

if [ ${#missing[@]} -gt 0 ] || [ $added_src -eq 1 ]; then
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  log "installing ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
