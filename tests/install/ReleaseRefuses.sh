#!/usr/bin/env bash
# scripts/release refuses, before building anything, a tree with changes not committed, a version
# the changelog already lists as released, and an Unreleased section with nothing in it; each with
# its reason and exit code 1. Run on a scratch repository holding the three files it reads.
#   ReleaseRefuses.sh SOURCE_DIR
set -euo pipefail
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v git >/dev/null || { echo "SKIP: git is not installed"; exit 77; }

repo() { # CHANGELOG_TEXT: a fresh repository at version 1.2.3 with that changelog, committed
  rm -rf "$tmp/r" && mkdir -p "$tmp/r/scripts"
  cp "$src/scripts/release" "$tmp/r/scripts/"
  printf 'cmake_minimum_required(VERSION 3.25)\nproject(Quillmere VERSION 1.2.3 LANGUAGES CXX)\n' >"$tmp/r/CMakeLists.txt"
  printf '%s\n' "$1" >"$tmp/r/CHANGELOG.md"
  git -C "$tmp/r" init -q && git -C "$tmp/r" add -A
  git -C "$tmp/r" -c user.name=t -c user.email=t@t.invalid commit -qm start
}
expect_refusal() { # WHAT PATTERN
  local out code=0
  out=$(cd "$tmp/r" && scripts/release --no-web 2>&1) || code=$?
  [ "$code" -eq 1 ] || { echo "$out"; fail "$1: exit $code, not 1"; }
  grep -q "$2" <<<"$out" || { echo "$out"; fail "$1: the reason does not say '$2'"; }
  echo "refused $1: $(tail -1 <<<"$out")"
}

repo $'# Changelog\n\n## [Unreleased]\n\n### Added\n- A thing.\n\n## [1.2.3] - 2027-01-01\n\n### Added\n- The first.'
expect_refusal "a version already released" "already lists 1.2.3 as released"

repo $'# Changelog\n\n## [Unreleased]\n\n## [1.2.2] - 2027-01-01\n\n### Added\n- The first.'
expect_refusal "an empty Unreleased section" "lists no change to release"

repo $'# Changelog\n\n## [Unreleased]\n\n### Added\n- A thing.'
echo "changed" >>"$tmp/r/CHANGELOG.md"
expect_refusal "a changed file" "changes not committed"
git -C "$tmp/r" checkout -q CHANGELOG.md && touch "$tmp/r/new-file"
expect_refusal "a file not committed" "changes not committed"

out=$(cd "$tmp/r" && rm new-file && scripts/release --site-url 'http://x/$(id)' 2>&1) && fail "a plain http site address was taken"
grep -q "is not an https:// address" <<<"$out" || { echo "$out"; fail "the bad site address's reason"; }
echo "refused a site address that is not https"
