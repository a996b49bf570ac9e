#!/usr/bin/env bash
# The editor gallery: the main window of the standalone program as a person sees it, one picture
# per view, to look at side by side with what the window should be.
#
#   editor-gallery.sh PROGRAM TEMPLATE FOLDER [SKIN]
#
# The program runs on a desktop of its own (1600x1200 Xvfb, openbox) with a scratch home and
# library, plays through a JACK server of its own (dummy driver) when jackd is installed, and opens
# TEMPLATE (the demo). With SKIN (the name of one of the starter skins the library is given) that
# skin is chosen before the program starts. xdotool and the window's keys take it to each view:
# the tabs and sections, the header's menus, the dialogs and call-outs, the part row with 1, 3 and
# 15 parts, master-FX mode, playing; the window is closed at the end and must quit by itself.
#
# FOLDER gets one numbered picture of the whole screen per view (NN-view.png) and index.txt, one
# line per view, tab-separated:
#   number  view  picture  window size  differs
# where the picture column holds the file, or why there is none ("not built yet" for a view whose
# part of the program is still to come, "not reached: ..." for one the script could not open), and
# "differs" says whether the picture must differ from the one before it ("yes"/"no"). The last
# line, "quit", says how the program ended. Every process the script started is ended with it.
set -u
source "$(dirname "$0")/private_shm.sh" "$@"

program="$1"
template="$2"
out="$3"
skin="${4:-}"
shots="$out"
failure_shot=gallery_failure
shot_prefix=gallery_
source "$(dirname "$0")/program_desktop.sh"
for tool in xdotool import convert compare wmctrl; do
    command -v "$tool" > /dev/null || fail "$tool is not installed (scripts/install-deps.sh installs it)"
done
rm -f "$out"/[0-9][0-9]-*.png "$out/index.txt"
index="$out/index.txt"

if [ -n "$skin" ]; then
    sed -i "s|</PROPERTIES>|  <VALUE name=\"selectedSkin\" val=\"$skin\"/>\n</PROPERTIES>|" \
        "$XDG_CONFIG_HOME/VESK Audio/VESK Library.settings"
fi

playing_possible=""
if command -v jackd > /dev/null; then
    source "$tools/dummy_jack.sh"
    choose_jack_for_program
    start_dummy_jack gallery
    pids+=("$jack_pid")
    jack_lsp 2> /dev/null | grep -q system:playback_1 && playing_possible=yes
fi
mkdir -p "$HOME/Desktop"
/usr/bin/python3 "$tools/make_import_midi.py" "$scratch/midi" > /dev/null 2>&1

start_program "$template"
program_pid="${pids[-1]}"
wait_for 30 "starter instruments" test -f "$library/VESK Sample Libraries/Instruments/Demo Kit.vin"

# ---- the index and its pictures --------------------------------------------------------------

count=0
last=""
row() { printf '%02d\t%s\t%s\t%s\t%s\n' "$count" "$1" "$2" "$3" "$4" >> "$index"; }
window_size() {
    local WIDTH=0 HEIGHT=0 X Y SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$window" 2> /dev/null)"
    echo "${WIDTH}x${HEIGHT}"
}
grab() { import -window root "$1" 2> /dev/null; }
differing() { compare -metric AE "$1" "$2" null: 2>&1 | awk '{ print int($1) }'; }
# Waits until two screens a quarter of a second apart are the same and, when the view must change,
# differ from the last picture in more than a few pixels (a button lit under the pointer is not yet
# the help it brings; 15 s at most); the settled screen is then in $scratch/settled.png.
settle() {
    local change="$1" a="$scratch/settle-a.png" b="$scratch/settle-b.png" i
    grab "$a"
    for ((i = 0; i < 60; i++)); do
        sleep 0.25
        grab "$b"
        if [ "$(differing "$a" "$b")" = 0 ]; then
            if [ "$change" = no ] || [ -z "$last" ] || [ "$(differing "$b" "$last")" -gt 20 ]; then
                break
            fi
        fi
        mv "$b" "$a"
    done
    mv "$b" "$scratch/settled.png" 2> /dev/null || mv "$a" "$scratch/settled.png"
}
# The next numbered picture, of the settled screen: picture NAME [no] ("no": it may look like the
# one before, for a view whose change is too small to count or that returns to an earlier one).
picture() {
    local change="${2:-yes}" file
    settle "$change"
    count=$((count + 1))
    file=$(printf '%02d-%s.png' "$count" "$1")
    mv "$scratch/settled.png" "$out/$file"
    row "$1" "$file" "$(window_size)" "$change"
    last="$out/$file"
}
# The next picture as it is now, with no wait (for the views that move while the program plays).
snapshot() {
    local file
    count=$((count + 1))
    file=$(printf '%02d-%s.png' "$count" "$1")
    grab "$out/$file"
    row "$1" "$file" "$(window_size)" "${2:-yes}"
    last="$out/$file"
}
# A view that shows in the main window (a call-out): its picture when the screen changed,
# else a line saying it was not reached: changed_picture NAME WHY.
changed_picture() {
    local before="$last"
    picture "$1"
    if [ -n "$before" ] && [ "$(differing "$before" "$last")" -le 20 ]; then
        rm -f "$last"
        sed -i '$ d' "$index"
        count=$((count - 1))
        last="$before"
        absent "$1" "not reached: $2"
    fi
}
# A list a click opens in the main window: its picture, the click made again (up to five times)
# while the screen shows no change. The window manager's answer to the press, late on a busy
# machine, closes a list the framework has just opened: clicked_picture NAME X Y.
clicked_picture() {
    local before="$last" attempt
    for ((attempt = 1; attempt <= 5; attempt++)); do
        click "$2" "$3"
        picture "$1"
        { [ -z "$before" ] || [ "$(differing "$before" "$last")" -gt 20 ]; } && return 0
        [ "$attempt" = 5 ] && return 0 # the last picture stays, for the check to report
        rm -f "$last"
        sed -i '$ d' "$index"
        count=$((count - 1))
        last="$before"
        tidy
    done
}
# A view with no picture: absent NAME WHY.
absent() {
    count=$((count + 1))
    row "$1" "$2" "$(window_size)" no
    echo "no picture of $1: $2"
}

# ---- moving about -----------------------------------------------------------------------------

await() {
    local seconds="$1" i
    shift
    for ((i = 0; i < seconds * 10; i++)); do
        "$@" > /dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}
park() { xdotool mousemove 1590 1190; }
focus_main() { xdotool windowactivate --sync "$window" 2> /dev/null || xdotool windowfocus "$window" 2> /dev/null; }
# A click (or with "3", a right-click) at a point of the main window; the pointer then parked.
click() {
    focus_main
    xdotool mousemove --window "$window" "$1" "$2" click "${3:-1}"
    sleep 0.3
}
# Keys to the focused window (a menu or dialog takes them when it is open).
keys() { xdotool key --delay 80 "$@"; sleep 0.3; }
# The program's visible windows other than the main one, newest last.
others() { xdotool search --onlyvisible --classname "VESK Sampler" 2> /dev/null | grep -vx "$window"; }
any_other() { others | grep -q .; }
no_other() { ! any_other; }
named() { window_named "$1"; }
# Another window of the program of this size (a call-out: its content and a 20 px border around).
sized_other() {
    local id WIDTH HEIGHT X Y SCREEN WINDOW
    for id in $(others); do
        WIDTH=0 HEIGHT=0
        eval "$(xdotool getwindowgeometry --shell "$id" 2> /dev/null)"
        [ "$WIDTH" = "$1" ] && [ "$HEIGHT" = "$2" ] && return 0
    done
    return 1
}
# Activates the newest other window; its id in $dialog.
take_other() {
    await "${1:-15}" any_other || return 1
    sleep 0.3
    dialog=$(others | tail -n 1)
    xdotool windowactivate --sync "$dialog" 2> /dev/null || xdotool windowfocus "$dialog" 2> /dev/null
    return 0
}
# Closes what is open besides the main window: Escape first (menus, alerts, choosers), then the
# window manager's close for the tool windows; the main window gets the focus back.
tidy() {
    local i id
    for ((i = 0; i < 6; i++)); do
        any_other || break
        id=$(others | tail -n 1)
        xdotool windowactivate --sync "$id" 2> /dev/null
        if [ "$i" -lt 3 ]; then xdotool key Escape; else wmctrl -i -c "$id"; fi
        sleep 0.5
    done
    # A popup menu is a window of no class; Escape closes it.
    xdotool key Escape
    sleep 0.3
    park
    focus_main
}
# The pointer moved onto a point of the main window and held there.
hover() { focus_main; xdotool mousemove --window "$window" "$1" "$2"; }
# The file box of a framework file dialog, a whole path typed into it.
type_path() {
    local WIDTH HEIGHT X Y SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$dialog")"
    xdotool mousemove --window "$dialog" $((WIDTH / 2)) $((HEIGHT - 63)) click 1
    sleep 0.3
    xdotool key ctrl+a
    xdotool type --delay 20 "$1"
    sleep 0.3
}
# Menu items are reached with Down from the top (disabled items are passed over).
menu_item() { park; xdotool key --delay 80 $(printf 'Down %.0s' $(seq 1 "$1")) Return; sleep 0.5; }

# ---- the views --------------------------------------------------------------------------------

park
focus_main
picture start

# Control help on the master gain knob, and a button under the pointer.
hover 622 440
picture control-help
hover 780 734
picture hover-add-part
park

# The header's menus.
click 41 52
picture logo-menu
menu_item 1
if take_other 10; then
    picture about
    local_about="$dialog"
    eval "$(xdotool getwindowgeometry --shell "$local_about")"
    xdotool mousemove --window "$local_about" $((WIDTH / 2 - 38)) $((HEIGHT - 40)) click 1
    if await 10 named "Instrument Credits"; then park; picture credits; else absent credits "not reached: no Instrument Credits window"; fi
else
    absent about "not reached: no About box"
fi
tidy

click 99 52
picture template-menu
tidy
click 157 52
picture instrument-menu
menu_item 1
picture instrument-load-menu
tidy
click 1197 52
picture settings-menu
tidy
click 620 57
picture meter-menu
tidy

# The settings menu's windows (nothing has been changed yet, so Undo and Redo are passed over).
settings_window() { # NAME ITEM
    click 1197 52
    menu_item "$2"
    if take_other 15; then park; picture "$1"; else absent "$1" "not reached: nothing opened"; fi
    tidy
}
settings_window audio-midi-settings 1
settings_window cc-mappings 3
settings_window osc-mapping 5
settings_window library-location-chooser 6

# The template menu's questions and windows.
template_item() { click 99 52; menu_item "$1"; }
template_item 1
if take_other 10; then picture new-template-question; else absent new-template-question "not reached: no question"; fi
tidy
template_item 2
if take_other 15; then picture load-template-chooser; else absent load-template-chooser "not reached: no chooser"; fi
tidy
template_item 4
if take_other 15; then
    picture save-as-chooser
    type_path "$library/Templates/Gallery"
    keys Return
    keys Return
    if await 15 named 'Save "Gallery"'; then picture save-moods-question; else absent save-moods-question "not reached"; fi
else
    absent save-as-chooser "not reached: no chooser"
fi
tidy
template_item 5
if take_other 15; then
    picture export-chooser
    keys Return
    before_progress="$last"
    snapshot export-progress no
    if await 90 named "Exported to VESK Player"; then
        # A quick export shows its report already in the progress picture: that one is dropped.
        sleep 1
        grab "$scratch/report.png"
        if [ "$(differing "$last" "$scratch/report.png")" -le 20 ]; then
            rm -f "$last"
            sed -i '$ d' "$index"
            count=$((count - 1))
            last="$before_progress"
        fi
        picture export-report
    else
        absent export-report "not reached"
    fi
else
    absent export-chooser "not reached: no chooser"
fi
tidy
for item in "6 loudness" "7 states" "8 check-template"; do
    set -- $item
    template_item "$1"
    if take_other 20; then park; picture "$2"; else absent "$2" "not reached: nothing opened"; fi
    tidy
done
template_item 9
if take_other 10; then picture reset-template-question; else absent reset-template-question "not reached"; fi
tidy

# The tabs and their sections, the demo's first (Generative) part selected.
section() { click "$2" 478; park; picture "$1"; }
section gen-runs 977
section gen-chords 1043
section gen-look-ahead 1115
section gen-rules 1189
section gen-performance 905
click 1002 444; park; picture tab-midi
click 1087 444; park; picture tab-drums
click 1172 444; park; picture tab-arrange
click 974 650
park
changed_picture key-scale-callout "the Key/Scale Arrangement button opened nothing"
tidy
click 1148 650
if await 15 any_other; then park; picture arrangement-grid; else absent arrangement-grid "not reached: the Arrangement Grid button opened nothing"; fi
tidy
click 917 444; park; picture tab-generative

# The part row's menus and dialogs.
clicked_picture part-list-menu 620 647
# The demo's third part is its drum part.
menu_item 3
park
picture drum-part
section drum-pattern 1135
# The pattern panel sits at (865, 496): "+" at the right end of its settings row opens the drum
# chooser, a right click on the first lane's "E" box (its Euclidean mode) the Euclidean editor.
click 1213 509
if await 20 sized_other 290 380; then park; picture drum-chooser; else absent drum-chooser "not reached: \"+\" opened no chooser"; fi
tidy
click 940 532 3
if await 20 sized_other 270 218; then park; picture euclidean-editor; else absent euclidean-editor "not reached: the \"E\" box opened no editor"; fi
tidy
click 620 647
menu_item 1
park
picture first-part-again
# "Name Part..." is the last item of the part list menu: after the 4 parts, "Duplicate Part",
# "Move Part Down" and "Move Part to Bottom" (the first part cannot move up).
click 620 647
menu_item 8
if take_other 10; then picture name-part-question; else absent name-part-question "not reached"; fi
tidy
click 780 734
picture add-part-menu
tidy
click 710 734
if take_other 10; then picture remove-part-question; else absent remove-part-question "not reached"; fi
tidy

# Copy and paste of a value, and of a tab's settings.
click 1165 825 3
picture knob-menu
menu_item 1
tidy
click 905 478 3
picture tab-menu
tidy
# The cutoff knob's menu offers the copied value; its automation lane.
click 75 837 3
picture cutoff-menu
menu_item 1
park
changed_picture automation-lane-callout "\"Edit Automation...\" opened nothing"
tidy

# Master-FX mode and back.
click 620 217
park
picture master-fx
click 620 217
park
picture master-fx-off

# Pressed and toggled: Solo held down, then on; off again.
focus_main
xdotool mousemove --window "$window" 460 734 mousedown 1
sleep 0.3
picture solo-pressed
xdotool mouseup 1
park
picture solo-on
click 460 734
park
picture solo-off no

# Playing: the measure counter, the metronome's flash and the rings move.
if [ -n "$playing_possible" ]; then
    focus_main
    keys space
    sleep 1
    snapshot playing
    sleep 2
    snapshot playing-later
    for i in 1 2 3 4 5 6; do
        snapshot "playing-flash-$i" no
        sleep 0.1
    done
    focus_main
    keys space
    picture stopped
else
    if command -v jackd > /dev/null; then
        tail -n 5 "$scratch/jackd.log" >&2
        absent playing "not reached: the JACK server did not start"
    else
        absent playing "not reached: no JACK server (jackd is not installed)"
    fi
fi

# A MIDI part from a file: the chooser, the import's options, the part it makes.
click 780 734
menu_item 2
if take_other 15; then
    picture midi-import-chooser
    type_path "$scratch/midi/Theme in A Minor.mid"
    picture midi-import-file-typed
    # The first Return takes the chooser to the file's folder, the second opens the file.
    keys Return
    keys Return
    # The file's name says A minor, its notes C major: the import says so in a report.
    chooser="$dialog"
    await 15 eval '! others | grep -qx "$chooser"'
    if take_other 15; then picture midi-import-report; keys Return; else absent midi-import-report "not reached"; fi
    await 10 no_other
    park
    picture midi-part
    section midi-melody 1135
else
    absent midi-import-chooser "not reached: no chooser"
fi
tidy

# The part row with 3, 1 and 15 parts: "- Part" removes the selected part, "+ Part" adds a
# generative one.
remove_selected() {
    click 710 734
    take_other 10 || return 1
    keys Return
    await 10 no_other
}
add_generative() { click 780 734; menu_item 1; }
for _ in 1 2; do remove_selected; done
park
picture parts-3
for _ in 1 2; do remove_selected; done
park
picture parts-1
for _ in $(seq 1 14); do add_generative; done
park
picture parts-15
clicked_picture part-list-menu-15 620 647
tidy

# Closed as the window manager's close button does: the program ends by itself.
wmctrl -i -c "$window"
count=$((count + 1))
if await 30 eval '! kill -0 '"$program_pid"; then
    wait "$program_pid"
    row quit "the program ended by itself, status $?" - no
else
    row quit "the program was still running 30 s after its window was closed" - no
fi
echo "index: $index ($count lines)"
