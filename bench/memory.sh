#!/usr/bin/env bash
# Peak resident memory of the game with level 1 played to its win by the bot (a window plays in real
# time, where the level's recorded taps, timed for fixed frames, may lose) and on into the next
# level's start: in a window on SDL's software renderer, in one on OpenGL, and headless; and
# bench_window_floor, what a window and one frame of nothing cost on this driver. Peak RSS by
# /usr/bin/time -v of the game's own process (inside xvfb-run), each case from a fresh data folder.
#
#   bench/memory.sh [--build DIR] [--runs N] [--only software|opengl|headless|floor] [--markdown]
#
# The window opens whatever sound device SDL finds (SDL_AUDIODRIVER as set outside).
# A run that did not reach the next level is reported as such: its peak is not a won level's.

set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build/release"
runs=1
only=""
markdown=0
while [[ $# -gt 0 ]]; do
    case "$1" in
    --build) build="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --only) only="$2"; shift 2 ;;
    --markdown) markdown=1; shift ;;
    *) echo "bench/memory.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done

game="$build/quillmere"
floor="$build/bench/bench_window_floor"
xvfb=(xvfb-run -a -s "-screen 0 1280x1024x24")

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Peak RSS in KB from /usr/bin/time -v's report in $1.
peak() { sed -n 's/.*Maximum resident set size (kbytes): //p' "$1"; }

# One run of the level; prints "KB won" or "KB lost".
level() {
    local how="$1" data="$work/data" report="$work/time.txt" log="$work/log.txt"
    rm -rf "$data"
    mkdir -p "$data"
    local cmd=(/usr/bin/time -v -o "$report" "$game" --seed 5 --data-dir "$data" --autoplay --levels 1
        --log "$log")
    case "$how" in
    headless) SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "${cmd[@]}" --headless >/dev/null ;;
    # a real window on the private X server, whatever driver the shell asked for
    *) SDL_RENDER_DRIVER="$how" env -u SDL_VIDEODRIVER "${xvfb[@]}" "${cmd[@]}" >/dev/null ;;
    esac
    local result=lost
    if grep -q "1 of 1 level(s) won" "$log" && grep -q "Game started, level 2" "$log"; then
        result=won
    fi
    echo "$(peak "$report") $result"
}

floor_kb() {
    env -u SDL_VIDEODRIVER "${xvfb[@]}" /usr/bin/time -v -o "$work/time.txt" "$floor" >/dev/null ||
        { echo "bench/memory.sh: $floor failed: no floor to measure against" >&2; return 1; }
    peak "$work/time.txt"
}

mb() { awk -v kb="$1" 'BEGIN { printf "%.1f", kb / 1024 }'; }

declare -A label=(
    [software]="window, SDL_RENDER_DRIVER=software, level 1 won"
    [opengl]="window, SDL_RENDER_DRIVER=opengl, level 1 won"
    [headless]="headless, level 1 won"
    [floor]="bench_window_floor (a window and one frame of nothing)"
)
rows=()
opengl_kb=()
floor_kbs=()
for case in software opengl headless floor; do
    [[ -n "$only" && "$only" != "$case" ]] && continue
    figures=()
    for ((i = 0; i < runs; ++i)); do
        if [[ "$case" == floor ]]; then
            kb="$(floor_kb)" || exit 1
            floor_kbs+=("$kb")
            figures+=("$(mb "$kb") MB")
        else
            read -r kb result < <(level "$case")
            [[ "$case" == opengl ]] && opengl_kb+=("$kb")
            f="$(mb "$kb") MB"
            [[ "$result" == won ]] || f="$f (not won)"
            figures+=("$f")
        fi
    done
    joined="$(printf '%s / ' "${figures[@]}")"
    rows+=("${label[$case]}|${joined% / }")
done
# The OpenGL window above the floor, run by run (the floor's runs came after the window's).
if [[ ${#opengl_kb[@]} -gt 0 && ${#floor_kbs[@]} -gt 0 ]]; then
    figures=()
    for ((i = 0; i < runs; ++i)); do
        figures+=("$(mb $((opengl_kb[i] - floor_kbs[i]))) MB")
    done
    joined="$(printf '%s / ' "${figures[@]}")"
    rows+=("OpenGL window above bench_window_floor|${joined% / }")
fi

if [[ $markdown -eq 1 ]]; then
    echo "| peak RSS ($runs run(s) each) | MB |"
    echo "|---|---|"
    for r in "${rows[@]}"; do echo "| ${r%%|*} | ${r#*|} |"; done
else
    for r in "${rows[@]}"; do printf '%-58s %s\n' "${r%%|*}" "${r#*|}"; done
fi
