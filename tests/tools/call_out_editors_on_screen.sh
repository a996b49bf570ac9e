#!/usr/bin/env bash
# The call-out editors in the standalone program on a desktop of its own, with the mouse and keys as
# a person uses them:
# - the Arrange tab's "Key/Scale Arrangement..." opens its editor: "+" adds a change at measure 2
#   and the "Schedule" toggle is turned on, which the tab's status line then reports;
# - "Edit Automation..." in the cutoff knob's menu opens the lane editor: Loop is chosen, the second
#   point dragged down, Off chosen, and "Highest" picked in the question where the knob should stay,
#   after which the editor shows an Off lane again.
#
#   call_out_editors_on_screen.sh PROGRAM TEMPLATE [SHOTS_FOLDER]
#
# Screenshots (call_out_*.png) go to SHOTS_FOLDER.
set -u

program="$1"
template="$2"
shots="${3:-$PWD}"
failure_shot=call_out_failure
shot_prefix=call_out_
source "$(dirname "$0")/program_desktop.sh"

away() { xdotool mousemove 1590 1190; sleep 0.5; }
# The points below are on the screen, the window's top left corner (its title bar) at 0,0.

start_program "$template"
away
shot start

# A left click (or the button given) at X,Y on the screen, then a wait.
click() { xdotool mousemove "$1" "$2" click "${4:-1}"; sleep "${3:-1}"; }
# The lane editor's mode box, the item a key (Down or Up) away from the one it shows.
choose_mode() { click 342 483; xdotool key "$1" Return; sleep "${2:-1}"; }
graph="360x120+160+600"

# The Arrange tab, then its key/scale button; "+" on the first row, then the Schedule toggle.
click 1172 466
away
shot arrange
click 974 669 1.5
away
shot key_scale_open
click 287 576
click 558 403
away
shot key_scale_scheduled
rows=$(differing key_scale_open key_scale_scheduled "480x24+300+592")
[ "$rows" -gt 500 ] || fail "no second change row after \"+\" ($rows pixels changed)"
toggle=$(differing key_scale_open key_scale_scheduled "560x24+274+392")
[ "$toggle" -gt 500 ] || fail "the Schedule toggle did not change ($toggle pixels changed)"
echo "ok: \"+\" adds a change row ($rows pixels) and Schedule turns on ($toggle pixels)"
xdotool key Escape
sleep 1

# The cutoff knob's menu, its first item "Edit Automation...", then Loop, under Off.
click 77 845 1 3
shot knob_menu
click 157 748 1.5
away
shot lane_off
choose_mode Down
away
shot lane_loop
shown=$(differing lane_off lane_loop "$graph")
[ "$shown" -gt 2000 ] || fail "Loop shows no graph ($shown pixels changed)"
echo "ok: Loop shows the graph and the point rows ($shown pixels changed)"

# The second point, at the loop's end, dragged down.
xdotool mousemove 344 630 mousedown 1
sleep 0.3
xdotool mousemove 330 660
sleep 0.2
xdotool mousemove 320 690
sleep 0.3
shot lane_dragging
xdotool mouseup 1
sleep 1
away
shot lane_dragged
moved=$(differing lane_loop lane_dragged "$graph")
[ "$moved" -gt 300 ] || fail "the drag changed nothing in the graph ($moved pixels)"
echo "ok: the dragged point reshapes the graph ($moved pixels changed)"

# Off asks where the knob should stay; the menu sits below the editor; its first item is Highest.
choose_mode Up 1.5
shot question
click 224 1044 1.2
away
shot lane_turned_off
left=$(differing lane_off lane_turned_off "$graph")
[ "$left" -lt 300 ] || fail "after Highest the editor still shows a graph ($left pixels differ from the Off lane)"
echo "ok: Off and Highest leave the lane off, the editor as it opened ($left pixels differ)"
echo ok
