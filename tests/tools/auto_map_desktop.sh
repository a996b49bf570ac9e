#!/bin/bash
# Auto-Map on a desktop with a window manager (openbox on its own 1600x1200 Xvfb), driven by
# xdotool as a user would: the instrument menu's "Auto-Map a Folder of Samples...", the folder
# typed into the framework's chooser (which shows the options panel), Open; then the banner's
# "Confirm & Save", "Save as New Instrument...", a name and Return. The instrument file must be in
# the library under that name. Screenshots go to the folder named by the second argument when given.
set -u
program="$1"
shots="${2:-}"
scratch=$(mktemp -d)
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config"
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
source "$(dirname "$0")/scratch_library.sh"
use_scratch_library "$scratch"
instruments="$library/VESK Sample Libraries/Instruments"

source "$(dirname "$0")/desktop.sh"
source "$(dirname "$0")/popup_menus.sh"

shot() { [ -n "$shots" ] && import -window root "$shots/auto-map-$1.png"; }

clickat() # window, x, y in the window's client area
{
    local info x y
    info=$(xwininfo -id "$1")
    x=$(echo "$info" | sed -n 's/.*Absolute upper-left X: *//p')
    y=$(echo "$info" | sed -n 's/.*Absolute upper-left Y: *//p')
    xdotool mousemove $((x + $2)) $((y + $3)) click 1
}

# Two tones of a felt piano, named by their notes.
samples="$scratch/Samples/Felt"
mkdir -p "$samples"
sox -n -r 44100 -b 16 -c 1 "$samples/Felt_C4.wav" synth 0.3 sine 261.626 vol 0.5
sox -n -r 44100 -b 16 -c 1 "$samples/Felt_G4.wav" synth 0.3 sine 391.995 vol 0.5

control="$scratch/control"
mkdir -p "$control"
"$program" "$control" > "$control/out" 2>&1 &
pid=$!
editor=$(waitfor "VESK Editor")
[ -n "$editor" ] || { fail "the editor did not appear"; kill "$pid"; exit 1; }
sleep 1
xdotool windowactivate --sync "$editor" 2> /dev/null

# The instrument menu (the guitar), its fourth item.
clickat "$editor" 157 52
sleep 0.7
shot menu
xdotool key Down Down Down Return
chooser=$(waitfor "Select a folder of samples to auto-map")
[ -n "$chooser" ] || fail "no folder chooser"
sleep 0.7
shot chooser
# The folder's path in the file name box goes into the folder; Open chooses it.
xdotool windowactivate --sync "$chooser" 2> /dev/null
clickat "$chooser" 248 436
xdotool type --delay 20 "$samples"
xdotool key Return
sleep 0.7
shot chooser-in-folder
clickat "$chooser" 427 476
for _ in $(seq 1 100); do [ -z "$(xdotool search --name '^Select a folder of samples to auto-map$' 2> /dev/null)" ] && break; sleep 0.1; done
sleep 2
shot banner
[ "$(grep -c . <<< "$(xdotool search --name '^Select a folder of samples to auto-map$' 2> /dev/null)")" -eq 0 ] \
    || fail "the chooser is still open"

# The banner's "Confirm & Save", then the menu's first item.
xdotool windowactivate --sync "$editor" 2> /dev/null
open_menu "$editor" 1056 33
shot save-menu
xdotool key Down Return
dialog=$(waitfor "Name This Instrument")
[ -n "$dialog" ] || fail "no name dialog"
sleep 0.7
clickat "$dialog" 287 102
xdotool key ctrl+a
xdotool type --delay 30 "Desk Felt"
sleep 0.3
shot name
xdotool key Return

for _ in $(seq 1 100); do ls "$instruments"/*.vin > /dev/null 2>&1 && break; sleep 0.1; done
sleep 1
shot saved
saved=$(ls "$instruments" | grep -E '^[0-9a-f]{32}\.vin$' | head -1)
[ -n "$saved" ] || fail "no instrument file in the library: $(ls "$instruments")"

touch "$control/quit"
wait "$pid"
grep -qx "banner shown: 0" "$control/out" || fail "after the save: $(grep banner "$control/out")"
grep -qx "saved: $saved Desk Felt" "$control/out" || fail "the library holds: $(grep saved: "$control/out")"

[ "$failures" -eq 0 ] && echo ok
exit "$failures"
