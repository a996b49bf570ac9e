#!/usr/bin/env bash
# The drum pattern panel of the demo's Drums part in the standalone program, used as a person does:
#
#   drum_pattern_on_screen.sh PROGRAM DEMO_TEMPLATE [SHOTS_FOLDER]
#
# The third part (Drums) is chosen with the part row's ">" button, then the Drums tab's Pattern
# section. Four cells of the first lane are painted with one drag, the second lane's level bar is
# dragged to its right end (+6 dB), and the cell and lane menus are opened with right clicks and closed
# with Escape. Each step changes the panel's picture; screenshots (drum_pattern_*.png) go to
# SHOTS_FOLDER.
set -u

program="$1"
demo="$2"
shots="${3:-$PWD}"
failure_shot=drum_pattern_failure
shot_prefix=drum_pattern_
source "$(dirname "$0")/program_desktop.sh"

click_at() { xdotool mousemove --window "$window" "$1" "$2" click "${3:-1}"; sleep 0.5; }

start_program "$demo"

# The panel sits at (865, 496), 360 x 202: lanes from y 26 in rows of 21 px, cells from x 86,
# 17.125 px wide.
panel_x=865
panel_y=496
cell_x() { echo $((panel_x + 86 + ($1 * 137 + 68) / 8)); }
row_y() { echo $((panel_y + 26 + 21 * $1 + 10)); }
# The boxes compared on the screenshots (screen coordinates) take in the window frame's height
# too: the grid, the lane boxes and where the menus open.
grid="370x260+860+500"
lane_boxes="80x260+860+500"

click_at 795 647 # ">" twice: the third part
click_at 795 647
click_at 1087 444 # Drums
click_at 1135 478 # Pattern
xdotool mousemove 1590 1190
sleep 0.5
shot pattern

# A press at the first x, moves through the others along the row at y, the release, and a
# screenshot once the pointer is out of the way.
drag_along() {
    local name="$1" y="$2" x="$3"
    shift 3
    xdotool mousemove --window "$window" "$x" "$y" mousedown 1
    for x in "$@"; do
        sleep 0.1
        xdotool mousemove --window "$window" "$x" "$y"
    done
    xdotool mouseup 1
    sleep 0.3
    xdotool mousemove 1590 1190
    sleep 0.5
    shot "$name"
}

drag_along painted "$(row_y 0)" "$(cell_x 4)" "$(cell_x 5)" "$(cell_x 6)" "$(cell_x 7)"
d=$(differing pattern painted "$grid")
[ "$d" -gt 300 ] || fail "painting four cells changed only $d pixels"
echo "ok: four cells painted with one drag ($d pixels changed)"

drag_along bar "$(row_y 1)" $((panel_x + 10)) $((panel_x + 20)) $((panel_x + 40)) $((panel_x + 60)) $((panel_x + 65))
d=$(differing painted bar "$lane_boxes")
[ "$d" -gt 100 ] || fail "dragging the level bar changed only $d pixels of its lane box"
echo "ok: the second lane's bar dragged to its right end ($d pixels of its box changed)"

# A right click at x, y opens a menu over the grid; Escape closes it.
menu_at() {
    open_menu "$window" "$2" "$3" 3
    shot "$1_menu"
    d=$(differing bar "$1_menu" "400x400+860+500")
    [ "$d" -gt 3000 ] || fail "no $1 menu ($d pixels changed)"
    echo "ok: the $1 menu opened ($d pixels changed)"
    xdotool key Escape
    sleep 0.5
}
menu_at cell "$(cell_x 5)" "$(row_y 0)"
menu_at lane $((panel_x + 30)) "$(row_y 0)"
echo ok
