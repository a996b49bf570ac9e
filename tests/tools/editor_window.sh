#!/usr/bin/env bash
# The main window in the standalone program, on an X display of its own, driven by xdotool:
#
#   editor_window.sh PROGRAM TEMPLATE [SHOTS_FOLDER]
#
# starts the program with the template on its command line, checks the window's size, takes a
# screenshot at the start, after a click on each tab and after Space, and checks regions of them
# with ImageMagick: the logo, the word-mark and the three menu glyphs are drawn, the tab panel
# differs from tab to tab, and Space turns playback on. The screenshots (editor_window_*.png) stay
# in SHOTS_FOLDER (the current folder by default) to look at.
set -u

program="$1"
template="$2"
shots="${3:-$PWD}"
failure_shot=editor_window_failure
source "$(dirname "$0")/on_screen.sh"

for tool in Xvfb xdotool import convert compare; do
    command -v "$tool" > /dev/null || fail "$tool is not installed (scripts/install-deps.sh installs it)"
done
[ -x "$program" ] || fail "no program at $program"
[ -f "$template" ] || fail "no template at $template"
mkdir -p "$shots"

# A home, settings and library of the program's own, the library question already answered.
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config"
mkdir -p "$HOME"
source "$(dirname "$0")/scratch_library.sh"
use_scratch_library "$scratch"

start_display 1400x1100

"$program" "$template" > "$scratch/program.log" 2>&1 &
pids+=($!)
wait_for 60 "program window" xdotool search --onlyvisible --name '^VESK Sampler$'
window=$(xdotool search --onlyvisible --name '^VESK Sampler$' | head -n 1)
sleep 4 # the template opens and the window settles
# The whole window on the screen, the pointer away from it (no tooltip in the pictures).
xdotool windowmove "$window" 0 0
xdotool mousemove 1390 1090
sleep 1

eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" = 1240 ] && [ "$HEIGHT" = 1000 ] || fail "the window is $WIDTH x $HEIGHT, not 1240 x 1000"
echo "ok: the window is 1240 x 1000"

shot() { import -window "$window" "$shots/editor_window_$1.png" || fail "no screenshot $1"; }

# Pixels of a region (W H X Y in the window) within 12% of a colour.
count_near() {
    convert "$shots/editor_window_$1.png" -crop "${2}x${3}+${4}+${5}" +repage -alpha off -fuzz 12% \
        -fill black +opaque "$6" -fill white -opaque "$6" -format '%[fx:round(mean*w*h)]' info:
}

# The mean difference of one region between two screenshots (0 = the same).
region_difference() {
    convert "$shots/editor_window_$1.png" -crop "$3" +repage "$scratch/a.png"
    convert "$shots/editor_window_$2.png" -crop "$3" +repage "$scratch/b.png"
    compare -metric AE "$scratch/a.png" "$scratch/b.png" null: 2>&1 | awk '{ print int($1) }'
}

click_in_window() {
    xdotool mousemove --window "$window" "$1" "$2" click 1
    sleep 0.8
}

shot start
# The header's pictures: the logo mark (its blue ring), the floppy disk (blue), the guitar
# (orange), the gear (dim grey) and the word-mark's letters (light text colour).
logo=$(count_near start 52 45 15 30 '#4c8dff')
floppy=$(count_near start 52 45 73 30 '#4c8dff')
guitar=$(count_near start 52 45 131 30 '#ffb454')
gear=$(count_near start 52 45 1173 30 '#9a9dab')
word=$(count_near start 185 45 528 120 '#e7e9ee')
echo "pixels drawn: logo $logo, floppy disk $floppy, guitar $guitar, gear $gear, word-mark $word"
[ "$logo" -gt 40 ] || fail "the logo is not drawn ($logo pixels of its blue)"
[ "$floppy" -gt 80 ] || fail "the floppy disk glyph is not drawn ($floppy pixels)"
[ "$guitar" -gt 80 ] || fail "the guitar glyph is not drawn ($guitar pixels)"
[ "$gear" -gt 80 ] || fail "the gear glyph is not drawn ($gear pixels)"
[ "$word" -gt 300 ] || fail "the word-mark is not drawn ($word pixels of its letters)"
echo "ok: the logo, the three glyphs and the word-mark are drawn"

# The four tabs, at the centres of their buttons; the panel below them changes with each.
panel="360x330+865+430"
previous=start
for tab in midi drums arrange generative; do
    case "$tab" in
        generative) x=917 ;;
        midi) x=1002 ;;
        drums) x=1087 ;;
        arrange) x=1172 ;;
    esac
    click_in_window "$x" 444
    shot "$tab"
    d=$(region_difference "$previous" "$tab" "$panel")
    [ "$d" -gt 500 ] || fail "the tab panel did not change for the $tab tab ($d pixels differ)"
    echo "ok: the $tab tab shows its own panel ($d pixels differ from the one before)"
    previous="$tab"
done
for pair in "midi drums" "midi arrange" "drums arrange"; do
    set -- $pair
    d=$(region_difference "$1" "$2" "$panel")
    [ "$d" -gt 500 ] || fail "the $1 and $2 tabs show the same panel"
done
echo "ok: every tab's panel differs from every other's"

# Space starts playback: the play button lights its blue outline.
before=$(count_near generative 185 45 528 120 '#4c8dff')
xdotool windowfocus "$window" 2> /dev/null
xdotool key --window "$window" space
sleep 1
shot playing
after=$(count_near playing 185 45 528 120 '#4c8dff')
[ "$after" -gt $((before + 100)) ] || fail "Space did not start playback (blue pixels $before before, $after after)"
echo "ok: Space starts playback (blue pixels of the play button $before before, $after after)"
echo "screens: $shots/editor_window_{start,midi,drums,arrange,generative,playing}.png"
