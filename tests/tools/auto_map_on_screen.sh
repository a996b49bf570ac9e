#!/usr/bin/env bash
# Auto-Map in the standalone program as a person uses it, on a desktop of its own with a JACK
# server of its own (the dummy driver, so that a preview plays and ends):
#
#   auto_map_on_screen.sh PROGRAM [SHOTS_FOLDER]
#
# Two folders of sox tones: "Misnamed" (Lead_C4.wav sounding D4, Lead_E4.wav sounding E4) and
# "Felt" (C4 and G4, named right). The instrument menu's "Auto-Map a Folder of Samples..." opens
# the framework's folder chooser with its Mapping and Pitch Source lists; the folder's path is
# typed and Open pressed.
# - Misnamed: the import results window opens. Play on the misnamed row lights its key (D4); a
#   note picked in the row's list (C4) moves the lit key to the left. "Save...", "Save as New
#   Instrument...", a name, Return: the library holds the instrument.
# - Felt: no window, the banner. "Confirm & Save", "Save as New Instrument...", a name, Return.
# The library then holds two 32-hex ".vin" files named "Desk Lead" and "Desk Felt" (read back with
# the test's own key). Screenshots (auto_map_*.png) go to SHOTS_FOLDER.
set -u
source "$(dirname "$0")/private_shm.sh" "$@"

program="$1"
shots="${2:-$PWD}"
failure_shot=auto_map_failure
shot_prefix=auto_map_
source "$(dirname "$0")/program_desktop.sh"
source "$tools/popup_menus.sh"
source "$tools/dummy_jack.sh"
start_dummy_jack automap
pids+=("$jack_pid")
trap 'end_program_then_jack; cleanup' EXIT
choose_jack_for_program
instruments="$library/VESK Sample Libraries/Instruments"

KEY=$(/usr/bin/python3 -c "import secrets; print(secrets.token_hex(32))")
export VESK_CONTAINER_KEY="$KEY"
printf '%s' '{ "name": "Map Check", "key": "C", "tempoBpm": 100, "moods": [], "parts": [ { "name": "Keys", "gainDb": 0 } ] }' \
    > "$scratch/plain.json"
/usr/bin/python3 "$tools/vtp_cipher.py" lock "$KEY" "$scratch/plain.json" "$scratch/Map Check.vtp" || fail "no template"

tone() { sox -n -r 44100 -b 16 -c 1 "$1" synth "$3" sine "$2" vol 0.5 || fail "sox could not make $1"; }
mkdir -p "$scratch/samples/Misnamed" "$scratch/samples/Felt"
tone "$scratch/samples/Misnamed/Lead_C4.wav" 293.665 2.0 # sounds D4
tone "$scratch/samples/Misnamed/Lead_E4.wav" 329.628 2.0
tone "$scratch/samples/Felt/Felt_C4.wav" 261.626 0.5
tone "$scratch/samples/Felt/Felt_G4.wav" 391.995 0.5

# The middle of the lit key (the results window's selected file) along a line across the white
# keys' lower half, in screen pixels; empty when none is lit.
lit_key() {
    convert "$shots/${shot_prefix}$1.png" -crop 940x1+150+965 +repage txt:- | awk -F'[(),: ]+' '
        NR > 1 { r = $3; g = $4; b = $5; if (r < 150 && g > r + 60 && b > r + 30) { sum += $1; n++ } }
        END { if (n > 0) print int(sum / n) + 150 }'
}

vin_count() { ls "$instruments" | grep -cE '^[0-9a-f]{32}\.vin$'; }
holds_instruments() { [ "$(vin_count)" -eq "$1" ]; }

# The instrument menu's Auto-Map item, the folder typed into the chooser, Open.
auto_map() # folder, shot name
{
    xdotool windowactivate --sync "$window" 2> /dev/null
    open_menu "$window" 157 52
    xdotool mousemove 1590 1190 key Down Down Down Return
    take "Select a folder of samples to auto-map" "folder chooser"
    local chooser="$taken"
    shot "$2_chooser"
    eval "$(xdotool getwindowgeometry --shell "$chooser")"
    xdotool mousemove --window "$chooser" $((WIDTH / 2)) $((HEIGHT - 63)) click 1
    sleep 0.3
    xdotool type --delay 20 "$1"
    xdotool key Return
    sleep 1
    shot "$2_chooser_in_folder"
    xdotool mousemove --window "$chooser" $((WIDTH - 59)) $((HEIGHT - 24)) click 1
    chooser_gone() { ! window_named "Select a folder of samples to auto-map"; }
    wait_for 20 "chooser closed" chooser_gone
}

# "Save as New Instrument..." from the save menu just opened, then the name and Return.
save_as_new() # name, shot name
{
    xdotool mousemove 1590 1190 key Down Return
    take "Name This Instrument" "name dialog"
    xdotool mousemove --window "$taken" 287 102 click 1
    xdotool key ctrl+a
    xdotool type --delay 20 "$1"
    sleep 0.3
    shot "$2_name"
    xdotool key Return
}

start_program "$scratch/Map Check.vtp"
shot start

# The misnamed folder: the results window.
auto_map "$scratch/samples/Misnamed" misnamed
take "Auto-Map Import Results" "import results window"
results="$taken"
shot results
# Play on the misnamed row (the first: its file is worth a look).
xdotool mousemove --window "$results" 55 145 click 1
sleep 0.3
shot playing
played=$(lit_key playing)
[ -n "$played" ] || fail "no key is lit after Play on the misnamed row"
sleep 2.5
shot played
# C4 from the row's note list: its "C4 to B4" submenu, then across and up to "C4   MIDI 60".
open_menu "$results" 649 145
xdotool mousemove --window "$results" 607 315
sleep 0.8
xdotool mousemove --window "$results" 822 315
sleep 0.5
xdotool mousemove --window "$results" 822 268
sleep 0.5
shot note_list
xdotool click 1
sleep 1
shot picked
picked=$(lit_key picked)
[ -n "$picked" ] && [ "$picked" -lt $((played - 5)) ] \
    || fail "the lit key did not move left after C4 was picked (x $played, then '${picked}')"
echo "ok: Play lights the misnamed file's key (x $played); C4 picked moves it to x $picked"

# Saved from the window's "Save..." button.
open_menu "$results" 681 490
shot results_save_menu
save_as_new "Desk Lead" results
wait_for 30 "first saved instrument" holds_instruments 1
results_gone() { ! window_named "Auto-Map Import Results"; }
wait_for 10 "results window closed after the save" results_gone
sleep 1
shot results_saved

# The agreeing folder: the banner, no window.
auto_map "$scratch/samples/Felt" felt
sleep 3
window_named "Auto-Map Import Results" > /dev/null && fail "the results window opened for an agreeing folder"
shot banner
xdotool windowactivate --sync "$window" 2> /dev/null
open_menu "$window" 1056 33
shot banner_save_menu
save_as_new "Desk Felt" banner
wait_for 30 "second saved instrument" holds_instruments 2
sleep 1
shot banner_saved

names=$(ls "$instruments" | grep -E '^[0-9a-f]{32}\.vin$' | while read -r f; do
    rm -rf "$scratch/dump" && mkdir -p "$scratch/dump"
    /usr/bin/python3 "$tools/sampler_containers.py" vin-dump "$KEY" "$instruments/$f" "$scratch/dump" > /dev/null \
        || echo "unreadable $f"
    cat "$scratch/dump/name.txt"
    echo
done | sort | paste -sd '|')
[ "$names" = "Desk Felt|Desk Lead" ] || fail "the library's instruments are named '$names'"
echo "ok: the library holds two 32-hex .vin files, named $names"
echo ok
