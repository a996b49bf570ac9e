#!/usr/bin/env bash
# A tool window of the plug-in stays above its host's window; the standalone's does not ask to.
# On a desktop of its own (1600x1200, openbox), the VST3 test host shows the plug-in's editor in
# its window "VST3 Test Host"; the template menu's "Load Template..." opens the demo template
# through the framework's dialog, then "States..." opens the States window: it carries
# _NET_WM_STATE_ABOVE, and after a click on the host's window (which then is the active one) it
# still stacks above it (_NET_CLIENT_LIST_STACKING, bottom to top). The standalone program's States
# window carries no such state.
#
#   tool_window_above_host.sh HOST BUNDLE STANDALONE TEMPLATE [SHOTS_FOLDER]
#
# Screenshots (tool_window_above_*.png) go to SHOTS_FOLDER.
set -u

host="$1"
bundle="$2"
standalone="$3"
template="$4"
shots="${5:-$PWD}"
failure_shot=tool_window_above_failure
shot_prefix=tool_window_above_
source "$(dirname "$0")/program_desktop.sh"

above() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
# The position of a window in the stacking list, bottom to top.
stack_place() {
    xprop -root _NET_CLIENT_LIST_STACKING | tr -d ',' | awk -v w="$(printf '0x%x' "$1")" '{ for (i = 5; i <= NF; i++) if ($i == w) print i - 4 }'
}
# "States..." is the seventh item of the template menu under the window's floppy disk button.
open_states() {
    xdotool windowactivate --sync "$1" 2> /dev/null
    open_menu "$1" 99 52
    xdotool mousemove 1590 1190 key Down Down Down Down Down Down Down Return
    take "States" "States window"
}

"$host" "$bundle" --show "$scratch/quit" > "$scratch/program.log" 2>&1 &
pids+=($!)
wait_for 60 "host window" window_named "VST3 Test Host"
hostWindow=$(window_named "VST3 Test Host")
sleep 3

# Load Template... (the second item); a fresh instance may first ask to discard its changes.
xdotool windowactivate --sync "$hostWindow" 2> /dev/null
open_menu "$hostWindow" 99 52
xdotool mousemove 1590 1190 key Down Down Return
sleep 1.5
if [ -n "$(window_named "Unsaved changes")" ]; then
    take "Unsaved changes" "question"
    xdotool key Return
fi
take "Select a Generative Template \\(\\.vtp\\)" "template dialog"
eval "$(xdotool getwindowgeometry --shell "$taken")"
xdotool mousemove --window "$taken" $((WIDTH / 2)) $((HEIGHT - 63)) click 1
sleep 0.3
xdotool type --delay 10 "$template"
xdotool key Return
sleep 0.5
xdotool key Return
sleep 4

open_states "$hostWindow"
states="$taken"
shot host_states
above "$states" || fail "the plug-in's States window does not ask to stay above ($(xprop -id "$states" _NET_WM_STATE))"
xdotool mousemove --window "$hostWindow" 1200 950 click 1
sleep 1
shot host_clicked
[ "$(xprop -root _NET_ACTIVE_WINDOW | awk '{ print $NF }')" = "$(printf '0x%x' "$hostWindow")" ] || fail "the click did not activate the host's window"
[ "$(stack_place "$states")" -gt "$(stack_place "$hostWindow")" ] || fail "the States window went below the host's window"
echo "ok: in the VST3 host the States window asks to stay above and stays above the active host window"
touch "$scratch/quit"
sleep 2

program="$standalone"
start_program "$template"
open_states "$window"
shot standalone_states
above "$taken" && fail "the standalone's States window asks to stay above"
echo "ok: the standalone's States window carries no stay-above state"
echo ok
