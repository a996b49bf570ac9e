#!/usr/bin/env bash
# The settings menu in the standalone program on a desktop of its own (openbox on a 1600x1200
# Xvfb) with a JACK server of its own (dummy driver), driven by xdotool:
#
#   settings_menu_on_screen.sh PROGRAM SHOTS_FOLDER
#
# the gear's menu opens Audio/MIDI Settings..., JACK is picked as the device type and the dialog
# closed with Escape; a hovered knob shows its help after half a second, and none once help is
# switched off; the program, asked to stop with SIGINT while the dialog is open again, ends
# cleanly, and its settings file names JACK. Screenshots (settings_*.png) stay in SHOTS_FOLDER.
set -u
source "$(dirname "$0")/private_shm.sh" "$@"
program="$1"
shots="$2"
mkdir -p "$shots"
scratch=$(mktemp -d)
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config"
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
source "$(dirname "$0")/scratch_library.sh"
use_scratch_library "$scratch"
source "$(dirname "$0")/desktop.sh"
source "$(dirname "$0")/popup_menus.sh"

source "$(dirname "$0")/dummy_jack.sh"
start_dummy_jack settings
jack="$jack_pid"
program_pid=""
# A server or program that does not end within 5 s of being asked is ended outright; only they are
# waited for here (the window manager and display are still running until `cleanup`).
stopall() {
    [ -n "$program_pid" ] && kill "$program_pid" 2> /dev/null
    kill "$jack" 2> /dev/null
    for _ in $(seq 1 50); do
        kill -0 "$jack" 2> /dev/null || { [ -n "$program_pid" ] && kill -0 "$program_pid" 2> /dev/null; } || break
        sleep 0.1
    done
    kill -9 "$jack" ${program_pid:+"$program_pid"} 2> /dev/null
    wait "$jack" ${program_pid:+"$program_pid"} 2> /dev/null
    cleanup
}
trap stopall EXIT

shot() { import -window root "$shots/settings_$1.png"; }

"$program" > "$scratch/program.log" 2>&1 &
program_pid=$!
waitfor "VESK Sampler" 60 > /dev/null
sleep 4
window=$(xdotool search --onlyvisible --name '^VESK Sampler$' | head -n 1)
[ -n "$window" ] || { fail "no program window"; exit 1; }
xdotool windowmove "$window" 0 0
sleep 1

# The gear, then the first enabled item: Audio/MIDI Settings...
open_menu "$window" 1197 50
shot menu
xdotool key Down Return
dialog=$(waitfor "Audio/MIDI Settings" 10)
[ -n "$dialog" ] || fail "no Audio/MIDI Settings window"
sleep 1
shot audio_midi
grep -q . <(xdotool search --name '^Audio/MIDI Settings$') && echo "ok: the gear's first item opens Audio/MIDI Settings"

# The device type box: the type above JACK, then JACK again, so that the choice is the user's
# own and is saved; then Escape closes the dialog. Each list is awaited open, and closed after
# its key, before the next step: a key sent while a list is still open goes to the list.
no_new_menu() { [ "$(tallest_new_window "$1")" -le 20 ]; }
# The box opens its list at the press, and a release over the list picks the item there, so the
# click is an instant one; a list the window manager's late note closed is opened again.
combo() {
    local before attempt
    before=$(root_children)
    for ((attempt = 1; attempt <= 5; attempt++)); do
        xdotool mousemove --window "$dialog" 321 38 click 1
        await_menu "$before" 50 && [ "$menu_height" -gt 20 ] && break
    done
    [ "$menu_height" -gt 20 ] || fail "the device type list did not open"
    xdotool key "$1" Return
    within 60 no_new_menu "$before" || fail "the device type list stayed open"
}
dialog_closed() { [ -z "$(xdotool search --onlyvisible --name '^Audio/MIDI Settings$' 2> /dev/null)" ]; }
combo Up
combo Down
shot jack
xdotool windowactivate --sync "$dialog" 2> /dev/null
xdotool key Escape
within 60 dialog_closed || fail "Escape left the dialog open"
shot closed

# Help: a hovered knob shows its text after half a second; with help off, nothing comes.
region="360x120+1000+780"
hover_shot() # name, tries
{
    xdotool mousemove 1590 1190
    sleep 1
    shot "$1_away"
    movein "$window" 1165 825
    local changed=0 _
    # With help on, the text is awaited (a minute bounds a hang); with it off, 1.5 s show nothing.
    for _ in $(seq 1 "$2"); do
        sleep 1.5
        shot "$1"
        convert "$shots/settings_$1_away.png" -crop "$region" +repage "$scratch/a.png"
        convert "$shots/settings_$1.png" -crop "$region" +repage "$scratch/b.png"
        changed=$(compare -metric AE "$scratch/a.png" "$scratch/b.png" null: 2>&1 | awk '{ print int($1) }')
        [ "$changed" -gt 500 ] && break
    done
    echo "$changed"
}
on=$(hover_shot help_on 40)
echo "pixels that change when the knob is hovered, help on: $on"
gear_before=$(root_children)
open_menu "$window" 1197 50
xdotool key Down Down Return
within 60 no_new_menu "$gear_before" || fail "the gear's menu stayed open"
sleep 1
off=$(hover_shot help_off 1)
echo "pixels that change when the knob is hovered, help off: $off"
[ "$on" -gt $((off + 500)) ] || fail "the help tooltip did not show, or still shows with help off ($on / $off)"

# Closed as the window manager's close button does: the settings file names JACK.
wmctrl -i -c "$window"
sleep 3
shot quit
for _ in $(seq 1 100); do kill -0 "$program_pid" 2> /dev/null || break; sleep 0.1; done
kill -0 "$program_pid" 2> /dev/null && fail "the program is still running after its window was closed"
kill "$program_pid" 2> /dev/null
program_pid=""
grep -q 'deviceType="JACK"' "$XDG_CONFIG_HOME/VESK Audio/Vesk Sampler.settings" 2> /dev/null \
    && echo "ok: the settings file names JACK" || fail "the settings file does not name JACK"

# Started again, Audio/MIDI Settings open, then SIGINT: the program ends by itself.
"$program" > "$scratch/program2.log" 2>&1 &
program_pid=$!
waitfor "VESK Sampler" 60 > /dev/null
sleep 4
window=$(xdotool search --onlyvisible --name '^VESK Sampler$' | head -n 1)
xdotool windowmove "$window" 0 0
sleep 1
open_menu "$window" 1197 50
xdotool key Down Return
[ -n "$(waitfor "Audio/MIDI Settings" 10)" ] || fail "no Audio/MIDI Settings the second time"
kill -INT "$program_pid"
status=""
for _ in $(seq 1 100); do
    if ! kill -0 "$program_pid" 2> /dev/null; then wait "$program_pid"; status=$?; break; fi
    sleep 0.1
done
program_pid=""
[ "$status" = 0 ] && echo "ok: SIGINT with the dialog open ends the program cleanly" \
    || fail "the program did not end cleanly on SIGINT (status '$status')"
[ "$failures" = 0 ] && echo ok
