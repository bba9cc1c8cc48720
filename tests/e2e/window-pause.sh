#!/usr/bin/env bash
# Plays the game in a real window on a private X server, hides the window, waits until the game
# says it paused, shows the window again and lets the run end. Prints the game's output.
#   window-pause.sh GAME DATA_DIR WORK_DIR
set -u
game=$1 data=$2 work=$3
wait_for() { # text file seconds
    for _ in $(seq $(( $3 * 10 ))); do
        grep -q "$1" "$2" 2>/dev/null && return 0
        sleep 0.1
    done
    echo "timed out waiting for '$1'" >&2
    return 1
}
Xvfb -displayfd 3 -screen 0 800x1000x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    "$game" --log - --seconds 1 --data-dir "$data" >"$work/out" 2>"$work/err" </dev/null &
run=$!
wait_for "Game started" "$work/out" 30 || { kill $run; cat "$work/out"; exit 1; }
window=$(xdotool search --sync --name Quillmere | head -n 1)
xdotool windowunmap "$window"
wait_for "Paused" "$work/out" 10 || { kill $run; cat "$work/out"; exit 1; }
sleep 0.5 # a while away: none of it may reach the game clock
xdotool windowmap "$window"
wait "$run"
rc=$?
cat "$work/out"
exit $rc
