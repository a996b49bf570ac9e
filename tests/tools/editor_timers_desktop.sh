#!/usr/bin/env bash
# The window's timers in the standalone program on a desktop of its own, driven by xdotool:
#
#   editor_timers_desktop.sh PROGRAM TEMPLATE [SHOTS_FOLDER]
#
# Space starts the template; two screenshots 2 s apart show the measure counter moving on and the
# metronome icon's flash; four clicks on the tempo knob 0.5 s apart tap in 120 BPM; Space stops
# and starts again. Then another program (ImageMagick's display) takes the focus: the window
# leaves it there for 2 s, and after a click back Space works again. The screenshots
# (editor_timers_*.png) stay in SHOTS_FOLDER to look at.
set -u
source "$(dirname "$0")/private_shm.sh" "$@"

program="$1"
template="$2"
shots="${3:-$PWD}"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vesk-timers.XXXXXX")
source "$(dirname "$0")/desktop.sh"
mkdir -p "$shots"

# What this script starts besides the desktop, ended by PID (newest first) with it.
started=()
cleanup() {
    local i
    for ((i = ${#started[@]} - 1; i >= 0; i--)); do
        kill "${started[i]}" 2> /dev/null
        wait "${started[i]}" 2> /dev/null
    done
    [ -n "${jack_pid:-}" ] && stop_dummy_jack
    kill "$wm" "$xvfb" 2> /dev/null
    wait 2> /dev/null
    rm -rf "$scratch"
}

export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config"
mkdir -p "$HOME"
source "$(dirname "$0")/scratch_library.sh"
use_scratch_library "$scratch"

# Audio from a JACK server of its own (dummy driver), so that the engine plays and its counters move.
source "$(dirname "$0")/dummy_jack.sh"
choose_jack_for_program
start_dummy_jack timers

"$program" "$template" > "$scratch/program.log" 2>&1 &
started+=($!)
waitfor "VESK Sampler" 60 > /dev/null
sleep 4 # the template opens and the window settles
window=$(xdotool search --onlyvisible --name '^VESK Sampler$' | head -n 1)
[ -n "$window" ] || { echo "FAILED: no window"; tail -n 30 "$scratch/program.log"; exit 1; }
xdotool windowmove "$window" 0 0
xdotool windowactivate --sync "$window" 2> /dev/null
sleep 1

shot() { import -window "$window" "$shots/editor_timers_$1.png" || fail "no screenshot $1"; }
# A click at a point of the window, or the pointer parked below the keyboard (no tooltip in the shots).
click_at() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
park() { xdotool mousemove --window "$window" 620 990; }

# Pixels that differ in one region (W H X Y of the window) of two screenshots.
region_difference() {
    convert "$shots/editor_timers_$1.png" -crop "$3" +repage "$scratch/a.png"
    convert "$shots/editor_timers_$2.png" -crop "$3" +repage "$scratch/b.png"
    compare -metric AE "$scratch/a.png" "$scratch/b.png" null: 2>&1 | awk '{ print int($1) }'
}

# Regions of the window: the measure counter, the metronome icon, the play word-mark, and the tempo
# knob with its text box.
counter="92x51+730+27"
metronome="52x48+670+27"
wordmark="185x45+528+120"
tempo_x=1162 tempo_y=935

park
shot start
xdotool key --window "$window" space
sleep 1.2
shot playing_a
sleep 2
shot playing_b
[ "$(region_difference start playing_a "$wordmark")" -gt 100 ] || fail "Space did not start playback"
[ "$(region_difference playing_a playing_b "$counter")" -gt 20 ] || fail "the measure counter did not move on"
# The flash: of shots a tenth of a second apart, some differ on the icon.
flashes=0
for i in 1 2 3 4 5 6; do
    shot "flash_$i"
    [ "$i" -gt 1 ] && [ "$(region_difference "flash_$((i - 1))" "flash_$i" "$metronome")" -gt 20 ] && flashes=$((flashes + 1))
    sleep 0.1
done
[ "$flashes" -gt 0 ] || fail "the metronome icon did not flash"
echo "the metronome icon changed in $flashes of 5 steps"

# Four taps half a second apart on the tempo knob, timed by one xdotool (a command per tap would add
# its start-up time to each interval).
xdotool mousemove --window "$window" "$tempo_x" "$tempo_y"
sleep 0.3
xdotool click --repeat 4 --delay 500 1
park
sleep 0.5
shot tapped

# Space stops, Space starts.
xdotool key --window "$window" space
sleep 1
shot stopped
xdotool key --window "$window" space
sleep 1
shot restarted
[ "$(region_difference restarted stopped "$wordmark")" -gt 100 ] || fail "Space did not start playback again"

# Another program takes the focus and keeps it.
convert -size 300x200 xc:'#336699' "$scratch/other.png"
display -title "Other program" "$scratch/other.png" &
started+=($!)
other=$(waitfor "Other program" 20)
[ -n "$other" ] || fail "no second program's window"
if [ -n "$other" ]; then
    xdotool windowmove "$other" 1300 100
    xdotool windowfocus "$other"
    sleep 2.2
    focused=$(xdotool getwindowfocus)
    [ "$focused" = "$other" ] || fail "the focus went from the other program ($other) to $focused"
    echo "focus after 2.2 s: $focused (other program $other)"
    shot other_focused
fi
click_at 470 600
sleep 0.8
xdotool key --window "$window" space
sleep 1
shot after_click_back
[ "$(region_difference restarted after_click_back "$wordmark")" -gt 100 ] || fail "Space did nothing after the click back"

echo "screens: $shots/editor_timers_*.png"
[ "$failures" = 0 ] && echo "all checks passed"
exit "$failures"
