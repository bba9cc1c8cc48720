#!/usr/bin/env bash
# cmake --install into a fresh prefix: the game, its assets, the menu entry and the icon land where a
# desktop looks for them, and the installed game runs from any folder on its own assets, also after
# the whole prefix is moved.
#   InstalledGameRuns.sh BUILD_DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/prefix" >"$tmp/install.log" || { cat "$tmp/install.log"; fail "cmake --install"; }
for f in games/quillmere share/quillmere/assets/project.json share/quillmere/assets/scenes/Main.json \
         share/quillmere/assets/sounds/click.wav share/applications/quillmere.desktop \
         share/icons/hicolor/scalable/apps/quillmere.svg; do
  [ -e "$tmp/prefix/$f" ] || fail "the install has no $f"
done
[ -x "$tmp/prefix/games/quillmere" ] || fail "games/quillmere is not executable"

# The entry starts the installed binary by name and shows the installed icon.
grep -qx 'Exec=quillmere' "$tmp/prefix/share/applications/quillmere.desktop" || fail "the entry does not run quillmere"
grep -qx 'Icon=quillmere' "$tmp/prefix/share/applications/quillmere.desktop" || fail "the entry does not name the icon"

run_from() { # PREFIX: runs the installed game from a folder of its own, prints its log
  local prefix=$1 out code=0
  mkdir -p "$tmp/elsewhere"
  out=$(cd "$tmp/elsewhere" && "$prefix/games/quillmere" --headless --log - --seconds 0.5 --data-dir "$tmp/data" 2>&1) || code=$?
  [ "$code" -eq 0 ] || { echo "$out" >&2; fail "$prefix/games/quillmere exited $code"; }
  local want
  want=$(realpath "$prefix/share/quillmere/assets")
  grep -qF "[Runner] Assets from $want" <<<"$out" || { echo "$out" >&2; fail "the game did not read $want"; }
}

run_from "$tmp/prefix"
mv "$tmp/prefix" "$tmp/moved"
run_from "$tmp/moved"
echo "installed game ran from $tmp/elsewhere on its own assets, in place and moved"
