#!/usr/bin/env bash
# The Arrangement Grid in the standalone program on a desktop of its own, playing the demo through
# a JACK server of its own (the dummy driver), with the mouse and keys as a person uses them:
#
#   arrangement_grid_on_screen.sh PROGRAM TEMPLATE [SHOTS_FOLDER]
#
# The Arrange tab's "Arrangement Grid..." button opens the grid; the left edge of the Drums bar
# (the third row, playing the whole song) is dragged to measure 5, so the bar starts there; Space
# plays, and two screenshots a second apart show the cursor moving and the play button reading
# "Stop  (Space)". The screenshots (arrangement_grid_*.png) stay in SHOTS_FOLDER to look at.
set -u
source "$(dirname "$0")/private_shm.sh" "$@"

program="$1"
template="$2"
shots="${3:-$PWD}"
failure_shot=arrangement_grid_failure
shot_prefix=arrangement_grid_
source "$(dirname "$0")/program_desktop.sh"
source "$(dirname "$0")/dummy_jack.sh"
choose_jack_for_program
start_dummy_jack grid
trap 'end_program_then_jack; cleanup' EXIT

start_program "$template"
xdotool mousemove 1590 1190
sleep 0.5
shot start

# The Arrange tab, then its "Arrangement Grid..." button.
xdotool mousemove --window "$window" 1174 442 click 1
sleep 1
shot arrange
xdotool mousemove --window "$window" 1148 648 click 1
take "Arrangement Grid" "the grid window"
grid="$taken"
sleep 1
# On a busy desktop the window manager can answer the window's first size late, and the window
# then keeps its smallest size (640 x 300); the points below are for the size it opens at.
if [ "$(xdotool getwindowgeometry "$grid" | awk '/Geometry/ { print $2 }')" != "980x300" ]; then
    echo "the grid window opened at $(xdotool getwindowgeometry "$grid" | awk '/Geometry/ { print $2 }'); sized to 980x300"
    xdotool windowsize --sync "$grid" 980 300
    sleep 1
fi
shot opened
# The grid window alone, in its own pixels, beside each screenshot of the screen.
grid_shot() { import -window "$grid" "$shots/arrangement_grid_window_$1.png" || fail "no picture of the grid $1"; }
grid_shot opened

# Pixels that differ in a region (WxH+X+Y of the grid window) of two pictures of the grid.
differing() {
    convert "$shots/arrangement_grid_window_$1.png" -crop "$3" +repage "$scratch/a.png"
    convert "$shots/arrangement_grid_window_$2.png" -crop "$3" +repage "$scratch/b.png"
    compare -metric AE "$scratch/a.png" "$scratch/b.png" null: 2>&1 | awk '{ print int($1) }'
}
height=$(identify -format %h "$shots/arrangement_grid_window_opened.png")

# The Drums row (row 3) is 108..138 px down the grid; its bar starts at the name column's edge
# (196 px), whose divider takes the 4 px around it, so the press is 5 px in. Measure 5 starts
# 4 x 26 px to the right of the edge.
row_y=123
xdotool mousemove --window "$grid" 201 "$row_y"
sleep 0.3
xdotool mousedown 1
for x in 220 240 260 280 300; do
    xdotool mousemove --window "$grid" "$x" "$row_y"
    sleep 0.1
done
xdotool mouseup 1
xdotool mousemove 1590 1190
sleep 0.5
shot dragged
grid_shot dragged
# Measures 1..4 of the Drums row are empty now, darker than the bar from measure 5 on (the row
# itself is tinted now that the drag selected it).
mean() { convert "$shots/arrangement_grid_window_$1.png" -crop "$2" +repage -format "%[fx:int(mean * 1000)]" info:; }
before=$(mean dragged 100x16+200+115)
after=$(mean dragged 100x16+304+115)
[ $((after - before)) -gt 60 ] || fail "the Drums row is as bright before measure 5 as after it ($before, $after per mille)"
echo "ok: the Drums bar starts at measure 5 (brightness $before per mille before it, $after after)"

xdotool windowactivate --sync "$grid" 2> /dev/null
xdotool key space
sleep 1.5
shot playing
grid_shot playing
sleep 1.5
shot playing_later
grid_shot playing_later
moved=$(differing playing playing_later "700x100+200+48")
[ "$moved" -gt 100 ] || fail "the cursor did not move ($moved pixels changed)"
echo "ok: the cursor moves while the demo plays ($moved pixels changed in 1.5 s)"
button=$(differing opened playing "162x24+586+$((height - 78))")
[ "$button" -gt 100 ] || fail "the play button's text did not change ($button pixels)"
echo "ok: the play button changed its text ($button pixels)"
xdotool key space
sleep 0.5
echo ok
