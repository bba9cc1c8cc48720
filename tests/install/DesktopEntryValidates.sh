#!/usr/bin/env bash
# The menu entry as desktop-file-validate (Debian: desktop-file-utils) reads it; skipped (77) without it.
#   DesktopEntryValidates.sh SOURCE_DIR
set -euo pipefail
if ! command -v desktop-file-validate >/dev/null 2>&1; then
  echo "SKIP: desktop-file-validate is not installed (scripts/install-deps --tests installs it)"
  exit 77
fi
out=$(desktop-file-validate "$1/desktop/quillmere.desktop" 2>&1) || { echo "$out"; exit 1; }
# It also prints hints that are not errors; any output is something to fix.
[ -z "$out" ] || { echo "$out"; exit 1; }
echo "desktop/quillmere.desktop is valid"
