#!/usr/bin/env bash
# The drum chooser and the Euclidean editor of the demo's Drums part in the standalone program, used
# as a person does:
#
#   drum_chooser_on_screen.sh PROGRAM DEMO_TEMPLATE [SHOTS_FOLDER]
#
# The Drums tab's Pattern section of the third part, as drum_pattern_on_screen.sh reaches it. The
# Snare lane goes through its lane menu's "Remove this drum"; "+" opens the chooser, where Snare can
# be chosen and Kick and Closed Hat are marked as in the pattern; Snare clicked and "Add" bring its
# lane back. A right click on the first lane's "E" box opens the Euclidean editor, whose Steps and
# Pulses sliders are dragged. Each step is checked by the pixels it changes; screenshots
# (drum_chooser_*.png) go to SHOTS_FOLDER.
set -u

program="$1"
demo="$2"
shots="${3:-$PWD}"
failure_shot=drum_chooser_failure
shot_prefix=drum_chooser_
source "$(dirname "$0")/program_desktop.sh"

click_at() { xdotool mousemove --window "$window" "$1" "$2" click "${3:-1}"; sleep 0.5; }
away() { xdotool mousemove 1590 1190; sleep 0.3; }

# Takes shot NAME until at least MIN pixels of BOX differ from shot BASE (for up to 20 s), then once
# more after a pause so the picture has settled; $d is then the count.
shot_until_changed() {
    local name="$1" base="$2" box="$3" min="$4" i
    for ((i = 0; i < 40; i++)); do
        shot "$name"
        d=$(differing "$base" "$name" "$box")
        if [ "$d" -ge "$min" ]; then
            sleep 0.5
            shot "$name"
            d=$(differing "$base" "$name" "$box")
            [ "$d" -ge "$min" ] && return 0
        fi
        sleep 0.5
    done
    fail "$name: only $d pixels of $box changed"
}

# The pixels of BOX in shot NAME lighter than the dimmed text of the chooser's marked rows.
bright_pixels() {
    convert "$shots/${shot_prefix}$1.png" -crop "$2" +repage -colorspace Gray -threshold 60% -format '%[fx:int(mean*w*h)]' info:
}

# The call-out of this size (its content's size and a 20 px border on each side): a desktop window
# of the program's own with no title.
call_out_sized() {
    local id
    for id in $(xdotool search --onlyvisible --classname "VESK Sampler" 2> /dev/null); do
        [ "$id" = "$window" ] && continue
        unset WIDTH HEIGHT X Y
        eval "$(xdotool getwindowgeometry --shell "$id" 2> /dev/null)"
        if [ "${WIDTH:-0}" = "$1" ] && [ "${HEIGHT:-0}" = "$2" ]; then
            echo "$X $Y"
            return 0
        fi
    done
    return 1
}

start_program "$demo"

# The panel sits at (865, 496) in the window, lanes from y 26 in rows of 21 px: the lane box 66 px
# wide, the "E" box at x 67..83, "+" at the right end of the settings row. The boxes compared on the
# screenshots (screen coordinates) take in the window frame's height too.
panel_x=865
panel_y=496
row_y() { echo $((panel_y + 26 + 21 * $1 + 10)); }
lanes="360x70+864+540"
lane_boxes="70x70+864+540"

away
shot start
click_at 795 647 # ">" twice: the third part
click_at 795 647
click_at 1087 444 # Drums
click_at 1135 478 # Pattern
away
shot_until_changed pattern start "$lanes" 3000
echo "ok: the Drums part's pattern shows ($d pixels changed)"

# The Snare lane's menu, its last item "Remove this drum".
open_menu "$window" $((panel_x + 30)) "$(row_y 1)" 3
shot_until_changed lane_menu pattern "400x400+860+500" 3000
echo "ok: the Snare lane's menu opened ($d pixels changed)"
for i in $(seq 11); do xdotool key Down; sleep 0.05; done
xdotool key Return
away
shot_until_changed removed pattern "$lanes" 500
[ "$(differing pattern removed "$lane_boxes")" -gt 200 ] || fail "the lane boxes did not change"
echo "ok: \"Remove this drum\" took the Snare lane away ($d pixels changed)"

# "+" opens the chooser beside it. Its content (250 x 340) starts 20 px inside the box: a hint
# line, then the drums in rows of 22 px from y 28, the Add button at the bottom left.
# The window is made the active one first: a press that makes the window manager raise it could
# otherwise raise it over the chooser just opened, on a slow machine after the chooser shows.
xdotool windowactivate --sync "$window" 2> /dev/null
click_at $((panel_x + 360 - 12)) $((panel_y + 13))
wait_for 20 "drum chooser" call_out_sized 290 380
read -r box_x box_y <<< "$(call_out_sized 290 380)"
content_x=$((box_x + 20))
content_y=$((box_y + 20))
chooser="290x380+$box_x+$box_y"
drum_row() { echo "230x22+$((content_x + 8))+$((content_y + 28 + 22 * $1))"; }
shot_until_changed chooser removed "$chooser" 20000
kick=$(bright_pixels chooser "$(drum_row 0)")
snare=$(bright_pixels chooser "$(drum_row 1)")
hat=$(bright_pixels chooser "$(drum_row 2)")
[ "$snare" -gt 40 ] || fail "Snare is not shown as choosable ($snare light pixels in its row)"
[ "$kick" -lt 5 ] || fail "Kick is not dimmed as in the pattern ($kick light pixels in its row)"
[ "$hat" -lt 5 ] || fail "Closed Hat is not dimmed as in the pattern ($hat light pixels in its row)"
echo "ok: the chooser shows Snare choosable ($snare light pixels), Kick and Closed Hat dimmed ($kick, $hat)"

xdotool mousemove "$((content_x + 60))" "$((content_y + 28 + 22 + 11))" click 1
away
shot_until_changed snare_clicked chooser "$(drum_row 1)" 1000
call_out_sized 290 380 > /dev/null || fail "the chooser closed at the click on Snare"
echo "ok: Snare selected ($d pixels of its row changed)"
xdotool mousemove "$((content_x + 65))" "$((content_y + 318))" click 1
away
shot_until_changed added removed "$lanes" 500
call_out_sized 290 380 > /dev/null && fail "the chooser stayed open after Add"
back=$(differing pattern added "$lane_boxes")
gone=$(differing removed added "$lane_boxes")
[ "$back" -lt "$gone" ] || fail "the lane boxes look more like the removed state ($gone) than the first ($back)"
echo "ok: \"Add\" closed the chooser and brought the Snare lane back ($d pixels changed, $back of the lane boxes differ from the first picture)"

# A right click on the Kick lane's "E" box turns its Euclidean mode on and opens the editor
# (230 x 178): four slider rows of 24 px from y 10, every 28 px, the bars from x 74 to 220.
click_at $((panel_x + 75)) "$(row_y 0)" 3
wait_for 20 "Euclidean editor" call_out_sized 270 218
read -r box_x box_y <<< "$(call_out_sized 270 218)"
content_x=$((box_x + 20))
content_y=$((box_y + 20))
editor="270x218+$box_x+$box_y"
shot_until_changed euclidean added "$editor" 10000
echo "ok: the Euclidean editor opened at $box_x,$box_y ($d pixels changed)"
kick_row="300x20+950+545"

slider_row() { echo "150x24+$((content_x + 72))+$((content_y + 10 + 28 * $1))"; }
# A press on slider ROW at its x FROM, moves to TO, the release.
drag_slider() {
    local row="$1" from="$2" to="$3" y x
    y=$((content_y + 10 + 28 * row + 12))
    xdotool mousemove "$((content_x + from))" "$y" mousedown 1
    for x in $(seq "$from" 8 "$to"); do
        sleep 0.05
        xdotool mousemove "$((content_x + x))" "$y"
    done
    xdotool mousemove "$((content_x + to))" "$y"
    sleep 0.2
    xdotool mouseup 1
    away
}

drag_slider 0 110 220 # Steps up
shot_until_changed steps_dragged euclidean "$(slider_row 0)" 100
grid=$(differing euclidean steps_dragged "$kick_row")
[ "$grid" -gt 100 ] || fail "more steps changed only $grid pixels of the Kick lane's cells"
echo "ok: the Steps slider dragged ($d pixels of it changed, $grid of the Kick row)"
drag_slider 1 110 220 # Pulses up
shot_until_changed pulses_dragged steps_dragged "$(slider_row 1)" 100
grid=$(differing steps_dragged pulses_dragged "$kick_row")
[ "$grid" -gt 100 ] || fail "more pulses changed only $grid pixels of the Kick lane's cells"
echo "ok: the Pulses slider dragged ($d pixels of it changed, $grid of the Kick row)"
xdotool key Escape
echo ok
