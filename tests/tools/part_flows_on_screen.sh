#!/usr/bin/env bash
# The part flows as a person uses them, in the standalone program on a desktop of its own with a
# JACK server of its own (the dummy driver: the audio thread runs, and it is what copies a moved
# control into its part):
#
#   part_flows_on_screen.sh PROGRAM [SHOTS_FOLDER]
#
# The program opens a template of two generative parts, "Bell" and "Pad", locked with a key of the
# test's own. Bell's Performance settings are copied through the section button's right-click menu
# and pasted into Pad; Bell's Micro Delay value is copied through the knob's right-click menu.
# "+ Part", "MIDI part from a file...", "16th" picked in the chooser's Quantize to Grid list and
# the file's path typed: the MIDI tab shows the new part with Snap to "16th". The copied value is
# pasted on its Micro Delay knob, the part moved to the top and named "Theme" through the part list
# menu. Closed with the window manager's close button, the program's saved state holds Theme (the
# imported file, 16th, the pasted 12 ms), Bell, and Pad with Bell's seven Performance values.
# Screenshots (part_flows_*.png) go to SHOTS_FOLDER.
set -u
source "$(dirname "$0")/private_shm.sh" "$@"

program="$1"
shots="${2:-$PWD}"
failure_shot=part_flows_failure
shot_prefix=part_flows_
source "$(dirname "$0")/program_desktop.sh"
source "$tools/popup_menus.sh"
source "$tools/dummy_jack.sh"
start_dummy_jack parts
pids+=("$jack_pid")
trap 'end_program_then_jack; cleanup' EXIT
choose_jack_for_program

KEY=$(/usr/bin/python3 -c "import secrets; print(secrets.token_hex(32))")
export VESK_CONTAINER_KEY="$KEY"
cat > "$scratch/plain.json" << 'EOF_TEMPLATE'
{ "name": "Parts Check", "key": "C", "tempoBpm": 100, "moods": [], "parts": [
  { "name": "Bell", "restProbability": 0.3, "articulation": 0.4, "microDelayMs": 12, "gainDb": -4, "pan": 0.25,
    "velocityMin": 40, "velocityMax": 90 },
  { "name": "Pad" } ] }
EOF_TEMPLATE
/usr/bin/python3 "$tools/vtp_cipher.py" lock "$KEY" "$scratch/plain.json" "$scratch/Parts Check.vtp" || fail "no template"
/usr/bin/python3 "$tools/make_import_midi.py" "$scratch/midi" || fail "no MIDI files"

# A click at a point of the window; one that opens a menu waits for it, whose items are then
# taken with the keys (the pointer moved off the menu first, so that it highlights nothing itself).
left_click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 1; }
menu_click() { menu_after xdotool mousemove --window "$window" "$1" "$2" click "${3:-1}"; }
right_click() { menu_click "$1" "$2" 3; }
menu_keys() { xdotool mousemove 1590 1190 key "$@"; sleep 1; }
performance=(905 478)
melody=(1133 476)
micro_delay=(1165 547)
next_part=(795 646)
part_readout=(620 646)

start_program "$scratch/Parts Check.vtp"
shot start

# Copy Performance on Bell, then Paste on Pad (">" selects the next part).
right_click "${performance[@]}"
shot copy_menu
menu_keys Down Return
# Copy Value on Bell's Micro Delay knob.
right_click "${micro_delay[@]}"
shot value_menu
menu_keys Down Return
left_click "${next_part[@]}"
shot pad_before
right_click "${performance[@]}"
shot paste_menu
menu_keys Down Down Return
shot pad_pasted

# A MIDI part from a file, quantized to 16th notes in the chooser's options panel.
menu_click 780 734
shot add_menu
menu_keys Down Down Return
take "Select a MIDI file to import" "MIDI file chooser"
chooser="$taken"
menu_click 767 360
shot quantize_list
xdotool key Down Down Down Return
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$chooser")"
xdotool mousemove --window "$chooser" $((WIDTH / 2)) $((HEIGHT - 63)) click 1
sleep 0.3
xdotool type --delay 20 "$scratch/midi/long line.mid"
xdotool key Return
sleep 0.5
shot chooser
xdotool key Return
chooser_gone() { ! window_named "Select a MIDI file to import"; }
wait_for 20 "chooser closed" chooser_gone
sleep 2
# The file's key differs from the template's only if the reading changed; keep the template's.
if window_named "Different key" > /dev/null; then
    shot key_question
    xdotool key Escape
    sleep 1
fi
shot imported
left_click "${melody[@]}"
shot melody
right_click "${melody[@]}"
shot melody_menu
xdotool key Escape
sleep 0.5

# The copied value pasted on the MIDI part's Micro Delay (the Performance section).
left_click "${performance[@]}"
right_click "${micro_delay[@]}"
shot paste_value_menu
menu_keys Down Down Return

# The part list: Move Part to Top, then Name Part...
menu_click "${part_readout[@]}"
shot part_list
menu_keys Down Down Down Down Down Down Return
menu_click "${part_readout[@]}"
shot part_list_moved
menu_keys Down Down Down Down Down Down Down Return
take "Name this part" "part name dialog"
xdotool mousemove --window "$taken" 250 132 click 1
sleep 0.3
xdotool type --delay 20 "Theme"
sleep 0.3
shot name
xdotool key Return
sleep 1.5
shot named

# Closed as the window manager's close button does; the program saves its state as it goes.
xdotool windowactivate --sync "$window" 2> /dev/null
wmctrl -i -c "$window"
exited() { ! kill -0 "${pids[${#pids[@]} - 1]}" 2> /dev/null; }
wait_for 30 "program exit after the close button" exited

summary=$(TOOLS="$tools" /usr/bin/python3 - "$XDG_CONFIG_HOME/VESK Audio/Vesk Sampler.settings" "$KEY" << 'PY'
import json, os, sys, xml.etree.ElementTree as ET
sys.path.insert(0, os.environ["TOOLS"])
import state_chunk, vtp_cipher
root = ET.parse(sys.argv[1]).getroot()
chunk = state_chunk.decode_block(next(v.get("val") for v in root.iter("VALUE") if v.get("name") == "filterState"))
state = ET.fromstring(chunk[8:-1].decode("utf-8")[len(state_chunk.HEADER):])
template = json.loads(vtp_cipher.unlock(sys.argv[2], state_chunk.decode_block(state.get("generativeTemplateLocked"))))
parts = template["parts"]
print("parts: " + ", ".join(p.get("name", "") + " (" + p.get("kind", "") + ")" for p in parts))
theme = parts[0]
print("theme: " + str(theme.get("midiNoteLengthQuantize")) + ", " + os.path.basename(str(theme.get("importedMidi")))
      + ", " + str(theme.get("microDelayMs")) + " ms")
keys = ["restProbability", "articulation", "microDelayMs", "gainDb", "pan", "velocityMin", "velocityMax"]
bell = next(p for p in parts if p.get("name") == "Bell")
pad = next(p for p in parts if p.get("name") == "Pad")
print("pad: " + ("as bell" if all(abs(float(bell[k]) - float(pad[k])) < 1e-4 for k in keys)
                 else json.dumps({k: (bell.get(k), pad.get(k)) for k in keys})))
PY
) || fail "the saved state could not be read"
echo "$summary"
expect() { grep -qxF "$1" <<< "$summary" || fail "the saved state does not read \"$1\""; echo "ok: $1"; }
expect "parts: Theme (MidiImport), Bell (Generative), Pad (Generative)"
expect "theme: 16th, long line.mid, 12.0 ms"
expect "pad: as bell"
echo ok
