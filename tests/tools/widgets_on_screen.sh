#!/usr/bin/env bash
# The widgets in real windows on an X display of their own, driven by xdotool:
#
#   widgets_on_screen.sh window WIDGET_WINDOW   the test window of tests/tools/WidgetWindow.cpp:
#       clicks and drags at points computed from the layout it prints reach the widget they should
#       (ring dot against ring band, arc ends, velocity band against inner knob and the gap between)
#   widgets_on_screen.sh skin PROGRAM           the standalone program with a skin selected in a
#       scratch library: the generic view's dropdowns show the skin's picture, and a replaced
#       picture shows within seconds
#
# Each leaves its screenshots in the current folder (widget_window*.png, standalone_skin*.png) to
# look at.
set -u

mode="$1"
program="$2"
failure_shot="${mode}_failure"
source "$(dirname "$0")/on_screen.sh"

for tool in Xvfb xdotool import convert; do
    command -v "$tool" > /dev/null || fail "$tool is not installed (scripts/install-deps.sh installs it)"
done
[ -x "$program" ] || fail "no program at $program"

start_display 1280x1024

# A press, a drag of 30 pixels up in steps and a release at a point of the screen.
drag_up() {
    xdotool mousemove "$1" "$2"
    sleep 0.2
    xdotool mousedown 1
    local k
    for k in 5 10 15 20 25 30; do
        xdotool mousemove "$1" $(($2 - k))
        sleep 0.03
    done
    xdotool mouseup 1
    sleep 0.3
}

# The lines the program printed since the mark.
mark() { wc -l < "$scratch/program.log"; }
since() { tail -n +$(($1 + 1)) "$scratch/program.log"; }

# Pixels of the screen in exactly one colour.
count_colour() {
    import -window root "$scratch/screen.png"
    convert "$scratch/screen.png" -alpha off -fill black +opaque "$1" -fill white -opaque "$1" -format '%[fx:round(mean*w*h)]' info:
}

if [ "$mode" = window ]; then
    "$program" > "$scratch/program.log" 2>&1 &
    pids+=($!)
    wait_for 20 "layout from the window" grep -q '^at tick ' "$scratch/program.log"
    sleep 1
    # Centres of the widgets from the layout "at NAME X Y W H".
    centre() { awk -v n="$1" '$1 == "at" && $2 == n { printf "%d %d\n", $3 + $5 / 2, $4 + $6 / 2 }' "$scratch/program.log"; }
    read -r rx ry <<< "$(centre ring)"
    read -r ax ay <<< "$(centre attack)"
    read -r vx vy <<< "$(awk '$1 == "at" && $2 == "velocity" { printf "%d %d\n", $3 + $5 / 2, $4 + ($6 - 23) / 2 }' "$scratch/program.log")"
    read -r mx my <<< "$(centre metronome)"

    check() {   # what, lines wanted (extended regex), lines not wanted
        local got
        got=$(since "$at")
        echo "$got" | grep -Eq "$2" || fail "$1: no line like '$2' in: $got"
        [ -z "$3" ] || ! echo "$got" | grep -Eq "$3" || fail "$1: a line like '$3' in: $got"
        echo "ok: $1"
    }

    at=$(mark); drag_up "$rx" $((ry + 55)); check "the ring's dot resumes and leaves the value" '^ring resume$' '^ring [0-9]'
    at=$(mark); drag_up "$rx" $((ry - 55)); check "the ring's band drags its value" '^ring 0\.[0-9]*[1-9]' '^tick '
    at=$(mark); drag_up "$rx" "$ry"; check "the ring's middle reaches the knob inside" '^tick ' '^ring '
    # The attack arc, radius 125 from its centre, ends at 5.8818 rad (clockwise from twelve).
    read -r px py <<< "$(awk -v x="$ax" -v y="$ay" 'BEGIN { a = 5.8818 + 0.04; printf "%d %d\n", x + 125 * sin(a) + 0.5, y - 125 * cos(a) + 0.5 }')"
    at=$(mark); drag_up "$px" "$py"; check "0.04 rad past the attack arc's end still drags it" '^attack ' '^gain '
    read -r px py <<< "$(awk -v x="$ax" -v y="$ay" 'BEGIN { a = 5.8818 + 0.1; printf "%d %d\n", x + 125 * sin(a) + 0.5, y - 125 * cos(a) + 0.5 }')"
    at=$(mark); drag_up "$px" "$py"
    [ -z "$(since "$at")" ] || fail "0.1 rad past the attack arc's end moved: $(since "$at")"
    echo "ok: 0.1 rad past the attack arc's end reaches nothing"
    at=$(mark); drag_up "$ax" "$ay"; check "the middle of the envelope ring reaches the gain knob" '^gain ' '^attack '
    # The velocity knob, 120 x 143: ring band 37.2..61.2 from the centre, inner knob within 36.
    at=$(mark); drag_up "$vx" $((vy - 50)); check "the velocity ring drags the minimum" '^velocityMin ' '^velocityMax '
    at=$(mark); drag_up "$vx" $((vy + 20)); check "the inner knob drags the maximum" '^velocityMax ' '^velocityMin '
    at=$(mark); drag_up $((vx - 37)) "$vy"
    [ -z "$(since "$at")" ] || fail "the gap between ring and inner knob moved: $(since "$at")"
    echo "ok: the gap between ring and inner knob moves neither"
    at=$(mark); xdotool mousemove "$mx" "$my" click 3; sleep 0.3
    check "a right click on the metronome runs its action only" '^metronome right-click$' '^metronome [01]$'
    at=$(mark); xdotool mousemove "$mx" "$my" click 1; sleep 0.3
    check "a left click toggles the metronome" '^metronome 1$' ''
    import -window root "$PWD/widget_window.png"
    xdotool mousemove "$rx" $((ry + 55)) click 3; sleep 0.5
    import -window root "$PWD/widget_window_ring_menu.png"
    echo "screens: $PWD/widget_window.png, $PWD/widget_window_ring_menu.png"
    exit 0
fi

[ "$mode" = skin ] || fail "unknown mode $mode"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config"
skin="$scratch/library/VESK/Skins/Plain"
mkdir -p "$HOME" "$XDG_CONFIG_HOME/VESK Audio" "$skin"
convert -size 120x24 xc:'#ff8800' -fill '#2244aa' -draw 'rectangle 3,3 116,20' "PNG32:$skin/dropdown.png"
cat > "$skin/skin.json" << 'EOF2'
{ "name": "Plain", "controls": { "dropdown": { "normal": "dropdown.png", "slice": 4 } } }
EOF2
cat > "$XDG_CONFIG_HOME/VESK Audio/VESK Library.settings" << EOF2
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="veskLibraryRoot" val="$scratch/library/VESK"/>
  <VALUE name="veskLibraryPrompted" val="1"/>
  <VALUE name="selectedSkin" val="Plain"/>
</PROPERTIES>
EOF2

"$program" > "$scratch/program.log" 2>&1 &
pids+=($!)
wait_for 60 "program window" xdotool search --onlyvisible --name '^VESK Sampler$'
window=$(xdotool search --onlyvisible --name '^VESK Sampler$' | head -n 1)
sleep 2
eval "$(xdotool getwindowgeometry --shell "$window")"
# The choice parameters come last in the generic view: scroll to the end.
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
for i in $(seq 1 80); do xdotool click 5; done
sleep 1
orange=$(count_colour '#ff8800')
cp "$scratch/screen.png" "$PWD/standalone_skin.png"
[ "$orange" -gt 200 ] || fail "the dropdowns don't show the skin's picture ($orange pixels of its border)"
echo "ok: the dropdowns wear the skin's picture ($orange pixels of its border)"

convert -size 120x24 xc:'#00aa44' -fill '#202020' -draw 'rectangle 3,3 116,20' "PNG32:$scratch/replacement.png"
mv "$scratch/replacement.png" "$skin/dropdown.png"
for ((i = 0; i < 50; i++)); do
    green=$(count_colour '#00aa44')
    [ "$green" -gt 200 ] && break
    sleep 0.1
done
cp "$scratch/screen.png" "$PWD/standalone_skin_replaced.png"
[ "$green" -gt 200 ] || fail "the replaced picture didn't show within about 5 s"
[ "$(count_colour '#ff8800')" -eq 0 ] || fail "the old picture still shows"
echo "ok: the replaced picture shows ($green pixels of its border)"
echo "screens: $PWD/standalone_skin.png, $PWD/standalone_skin_replaced.png"
