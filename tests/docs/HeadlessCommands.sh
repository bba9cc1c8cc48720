#!/usr/bin/env bash
# Runs every command the documentation marks as runnable headless, against a build, and fails
# naming the page and line of each command that fails.
#
#   HeadlessCommands.sh SOURCE_DIR BUILD_DIR [--list]
#
# A marked block is a fenced block whose info string is "sh headless"; each line of it is one
# command (a line ending in a backslash goes on on the next), comments and blank lines aside. Each
# runs with bash, as it stands, from a scratch copy of the source tree: the pages of docs/ copied (so
# a command that writes its figures into a page writes into the copy), everything else linked,
# build/release the build given; commands run in the order of the pages, so a block's later
# command may use what an earlier one wrote there. The word DIR stands for an empty folder of the
# command's own and HOME for another (so nothing touches the real data folder), the build's programs
# are on PATH, there is no display and no sound device, and each command has QUILLMERE_DOC_TIMEOUT
# seconds (default 120).
set -uo pipefail

source_dir="$(cd "${1:?source folder}" && pwd)"
build_dir="$(cd "${2:?build folder}" && pwd)"
list_only="${3:-}"

# Page, line and command of every marked command: "page<TAB>line<TAB>command".
extract() {
    local page
    for page in "$source_dir/README.md" "$source_dir"/docs/*.md; do
        awk -v page="${page#"$source_dir"/}" '
            /^```/ {
                if (!inside) { inside = 1; marked = ($0 ~ /^```sh headless[ \t]*$/); next }
                if (pending != "") { printf "%s\t%d\t%s\n", page, at, pending; pending = "" }
                inside = 0; marked = 0; next
            }
            inside && marked {
                line = $0
                if (pending == "") {
                    if (line ~ /^[ \t]*(#.*)?$/) next
                    at = NR
                }
                if (line ~ /\\$/) { pending = pending substr(line, 1, length(line) - 1); next }
                pending = pending line
                printf "%s\t%d\t%s\n", page, at, pending
                pending = ""
            }' "$page"
    done
}

commands="$(extract)"
if [[ -z "$commands" ]]; then
    echo "no command is marked as headless (a fenced block with the info string \"sh headless\") in the pages" >&2
    exit 1
fi
if [[ "$list_only" == "--list" ]]; then
    printf '%s\n' "$commands"
    exit 0
fi

scratch="$(mktemp -d "${TMPDIR:-/tmp}/quillmere-doc-commands-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
tree="$scratch/tree"
mkdir -p "$tree/build" "$tree/docs"
for entry in "$source_dir"/* "$source_dir"/.[!.]*; do
    name="${entry##*/}"
    case "$name" in
    build | docs | .git | '.[!.]*') ;;
    *) ln -s "$entry" "$tree/$name" ;;
    esac
done
for entry in "$source_dir"/docs/*; do
    if [[ -f "$entry" && "$entry" == *.md ]]; then
        cp "$entry" "$tree/docs/"
    else
        ln -s "$entry" "$tree/docs/${entry##*/}"
    fi
done
ln -s "$build_dir" "$tree/build/release"

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
unset DISPLAY WAYLAND_DISPLAY
export PATH="$build_dir:$build_dir/src:$build_dir/bench:$PATH"
limit="${QUILLMERE_DOC_TIMEOUT:-120}"

ran=0
failed=0
n=0
while IFS=$'\t' read -r page line command; do
    n=$((n + 1))
    dir="$scratch/dir-$n"
    mkdir -p "$dir" "$scratch/home-$n"
    home="$scratch/home-$n"
    # DIR as a word of its own, or before a slash: the command's empty folder.
    run="$(printf '%s' "$command" | sed -E "s#(^|[^A-Za-z0-9_])DIR([^A-Za-z0-9_]|\$)#\1$dir\2#g; s#(^|[^A-Za-z0-9_])DIR([^A-Za-z0-9_]|\$)#\1$dir\2#g")"
    started=$(date +%s.%N)
    (cd "$tree" && HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" timeout --kill-after=10 "$limit" bash -o pipefail -c "$run") </dev/null >"$scratch/out" 2>&1
    code=$?
    took=$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
    ran=$((ran + 1))
    if [[ $code -eq 0 ]]; then
        echo "ok   ${took} s  $page:$line  $command"
        continue
    fi
    failed=$((failed + 1))
    if [[ $code -eq 124 || $code -eq 137 ]]; then
        echo "FAIL $page:$line: still running after ${limit} s: $command"
    else
        echo "FAIL $page:$line: exit $code after ${took} s: $command"
    fi
    tail -n 25 "$scratch/out" | sed 's/^/     | /'
done <<<"$commands"

echo "$ran documented command(s) run, $failed failed"
[[ $failed -eq 0 ]]
