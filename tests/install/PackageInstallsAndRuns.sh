#!/usr/bin/env bash
# The Debian package as cpack makes it from this build: unpacked into a scratch root (dpkg -x, which
# needs no root and touches no system), it holds the game where Debian keeps games, its assets, menu
# entry, icon, metainfo, manual and changelog, and the unpacked game runs headless on its own assets.
# Then the package as lintian and appstreamcli read it: no error and no warning (either check is
# skipped, and said so, where its tool is missing; scripts/install-deps --tests installs both).
#   PackageInstallsAndRuns.sh BUILD_DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

command -v dpkg-deb >/dev/null || { echo "SKIP: dpkg-deb is not installed"; exit 77; }
cpack --config "$build/CPackConfig.cmake" -B "$tmp/dist" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; fail "cpack"; }
debs=("$tmp"/dist/quillmere_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single quillmere_*.deb: $(ls "$tmp/dist")"
deb=${debs[0]}

root=$tmp/root
dpkg-deb -x "$deb" "$root"
for f in usr/games/quillmere usr/share/quillmere/assets/project.json usr/share/applications/quillmere.desktop \
         usr/share/icons/hicolor/scalable/apps/quillmere.svg usr/share/metainfo/org.quillmere.quillmere.metainfo.xml \
         usr/share/man/man6/quillmere.6.gz usr/share/doc/quillmere/changelog.gz usr/share/doc/quillmere/copyright; do
  [ -e "$root/$f" ] || fail "the package has no /$f"
done
# the authoring tool and the tests are not the player's
if dpkg-deb -c "$deb" | grep -E 'quillmere-author|_tests|/bench' >/dev/null; then fail "the package carries more than the game"; fi
version=$(dpkg-deb -f "$deb" Version)
zcat "$root/usr/share/doc/quillmere/changelog.gz" | head -1 | grep -qF "quillmere ($version)" \
  || fail "the changelog does not open with version $version"

mkdir -p "$tmp/elsewhere"
out=$(cd "$tmp/elsewhere" && "$root/usr/games/quillmere" --headless --log - --seconds 0.5 --data-dir "$tmp/data" 2>&1) \
  || { echo "$out" >&2; fail "the unpacked game did not run"; }
want=$(realpath "$root/usr/share/quillmere/assets")
grep -qF "[Runner] Assets from $want" <<<"$out" || { echo "$out" >&2; fail "the unpacked game did not read $want"; }
echo "the unpacked package of $version ran headless on its own assets"

if command -v lintian >/dev/null; then
  # E: errors and W: warnings fail; I: and P: are notes. Root's own run gets a warning of lintian's.
  report=$(lintian --no-tag-display-limit "$deb" 2>&1 | grep -v 'running with root privileges' || true)
  if grep -E '^[EW]: ' <<<"$report"; then fail "lintian"; fi
  echo "lintian: no error or warning"
else
  echo "lintian is not installed: not checked"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/org.quillmere.quillmere.metainfo.xml" \
    || fail "appstreamcli validate"
else
  echo "appstreamcli is not installed: not checked"
fi
