#!/bin/bash
# The import results window on a desktop with a window manager (openbox on its own Xvfb): it
# carries _NET_WM_STATE_ABOVE while this program's window is active, loses it once another
# program's window (xeyes) is activated, and gets it back when ours is active again. The window is
# looked up by title every time, as the framework builds a window anew for some changes.
# Screenshots go to the folder named by the second argument when given.
set -u
program="$1"
shots="${2:-}"
scratch=$(mktemp -d)
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config"
mkdir -p "$HOME" "$XDG_CONFIG_HOME"

source "$(dirname "$0")/desktop.sh"

results() { xdotool search --name '^Auto-Map Import Results$' 2> /dev/null | head -1; }

# Whether the results window carries the flag, after the poll had time to set it.
above()
{
    local id
    sleep 1
    id=$(results)
    [ -n "$id" ] && xprop -id "$id" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE
}

sox -n -r 44100 -b 16 -c 1 "$scratch/Tone C4.wav" synth 0.5 sine 261.63
control="$scratch/control"
mkdir -p "$control"
"$program" "$scratch/Tone C4.wav" "$control" > "$control/out" 2>&1 &
pid=$!
[ -n "$(waitfor 'Auto-Map Import Results')" ] || fail "the results window did not appear"
editor=$(waitfor "VESK Editor")

xdotool windowactivate --sync "$editor" 2> /dev/null
above || fail "the results window is not on top while the program's own window is active"
[ -n "$shots" ] && import -window root "$shots/front-ours.png"

# xeyes asks for no keyboard input, and a window manager then never makes it the active window.
xeyes -xrm '*input: true' -geometry 300x300+200+200 &
eyes=$!
eyesWindow=$(waitfor xeyes)
xdotool windowactivate --sync "$eyesWindow" 2> /dev/null
above && fail "the results window stays on top while another program's window is active"
[ -n "$shots" ] && import -window root "$shots/front-another.png"

xdotool windowactivate --sync "$(results)" 2> /dev/null
above || fail "the results window did not come back on top once it was active again"

kill "$eyes"
touch "$control/quit"
wait "$pid"
grep -qx "results window open: 1" "$control/out" || fail "$(cat "$control/out")"

[ "$failures" -eq 0 ] && echo ok
exit "$failures"
