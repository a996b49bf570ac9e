#!/usr/bin/env bash
# Recording from the header as a person does it, in the standalone program on a desktop of its own
# with a JACK server of its own (dummy driver), so that the demo plays:
#
#   record_take_on_screen.sh PROGRAM TEMPLATE [SHOTS_FOLDER]
#
# Space plays the demo; the record button records about 3 s; its second click opens the save
# dialog ("Save recording as...", screenshot), and Return saves the take under its dated name in
# the library's Recordings folder, where soxi reads its length, bits, rate and channels and sox
# hears the demo; nothing is left in the temporary folder. Then the automation record button takes
# a drag of the cutoff knob, its second click stores the take, and the cutoff knob's ring shows the
# lane. Screenshots (record_take_*.png) stay in SHOTS_FOLDER.
set -u
source "$(dirname "$0")/private_shm.sh" "$@"

program="$1"
template="$2"
shots="${3:-$PWD}"
failure_shot=record_take_failure
shot_prefix=record_take_
source "$(dirname "$0")/program_desktop.sh"

# The take goes to the system's temporary folder first: one of this run's own.
export TMPDIR="$scratch/tmp"
mkdir -p "$TMPDIR"

source "$tools/dummy_jack.sh"
choose_jack_for_program
start_dummy_jack record
# The server goes after everything else (the program is its client).
trap 'cleanup; stop_dummy_jack' EXIT
jack_lsp 2> /dev/null | grep -q system:playback_1 || fail "the JACK server did not start"

start_program "$template"

# Points of the 1240 x 1000 window: the automation record button, the record button, the cutoff
# knob; two regions (W H X Y) of the cutoff knob's ring, the lane's mark at its bottom and a piece
# of its left side, which show no lane in the track's grey and a lane with its chance in green.
automation_x=857 automation_y=52
record_x=993 record_y=52
cutoff_x=75 cutoff_y=837
ring_regions=("14x8+68+844" "6x16+47+819")
click_at() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
park() { xdotool mousemove --window "$window" 620 990; }
window_shot() { import -window "$window" "$shots/${shot_prefix}$1.png" || fail "no screenshot $1"; }

# True when a region (W H X Y of the window) of a window screenshot is green: its mean green
# stands 30 or more (of 255) above its mean red.
green_in() {
    convert "$shots/${shot_prefix}$1.png" -crop "$2" +repage -format "%[fx:mean.r*255] %[fx:mean.g*255]" info: \
        | awk '{ exit !($2 - $1 >= 30) }'
}

# The take in the library, once it is there.
saved_take() { compgen -G "$library/Recordings/VESK Recording *.wav"; }

park
window_shot start
xdotool windowactivate --sync "$window" 2> /dev/null
xdotool key --window "$window" space
sleep 1.5

# About 3 s of the demo; the seconds between the two clicks are measured here.
click_at "$record_x" "$record_y"
started=$(date +%s.%N)
park
sleep 0.5
window_shot recording
# The rest of the 3 s after the screenshot, however long it took.
sleep "$(echo "$started + 3 - $(date +%s.%N)" | bc -l | awk '{ print ($1 > 0 ? $1 : 0) }')"
click_at "$record_x" "$record_y"
stopped=$(date +%s.%N)
take "Save recording as\.\.\." "save dialog" 30
shot save_dialog
xdotool key Return
wait_for 30 "saved take in $library/Recordings" saved_take
sleep 1 # the move has finished when the dialog's completion returns; let the window settle
take_file=$(saved_take | head -n 1)
echo "saved: $take_file"
[[ $(basename "$take_file") =~ ^VESK\ Recording\ [0-9]{4}-[0-9]{2}-[0-9]{2}\ [0-9]{2}-[0-9]{2}-[0-9]{2}\.wav$ ]] \
    || fail "the take's name is not the dated default: $(basename "$take_file")"
seconds=$(soxi -D "$take_file") || fail "soxi cannot read the take"
clicked=$(echo "$stopped - $started" | bc -l)
echo "soxi: $seconds s, $(soxi -b "$take_file") bits, $(soxi -r "$take_file") Hz, $(soxi -c "$take_file") channels; clicks $clicked s apart"
echo "$seconds $clicked" | awk '{ exit !($1 > 2.5 && $1 < 4.5 && $1 > $2 - 0.5 && $1 < $2 + 0.5) }' \
    || fail "the take lasts $seconds s; the clicks were $clicked s apart"
[ "$(soxi -b "$take_file")" = 24 ] || fail "the take is not 24 bits"
[ "$(soxi -r "$take_file")" = 48000 ] || fail "the take is not at the server's 48000 Hz"
[ "$(soxi -c "$take_file")" = 2 ] || fail "the take is not stereo"
rms=$(sox "$take_file" -n stat 2>&1 | awk -F: '/^RMS +amplitude/ { print $2 + 0 }')
echo "sox: RMS amplitude $rms"
echo "$rms" | awk '{ exit !($1 > 0.001) }' || fail "the take is silent (RMS amplitude $rms)"
[ -z "$(ls -A "$TMPDIR" | grep '^VESK Recording ')" ] || fail "a take was left in the temporary folder: $(ls -A "$TMPDIR")"
echo "ok: the take is in the library's Recordings folder, about 3 s long"
window_shot after_save

# An automation take: the button on, the cutoff knob dragged up, the button off.
park
sleep 0.5
window_shot before_automation
click_at "$automation_x" "$automation_y"
sleep 0.5
window_shot automation_on
xdotool mousemove --window "$window" "$cutoff_x" "$cutoff_y" mousedown 1
for _ in $(seq 1 15); do
    xdotool mousemove_relative -- 0 -4
    sleep 0.05
done
for _ in $(seq 1 15); do
    xdotool mousemove_relative -- 0 4
    sleep 0.05
done
xdotool mouseup 1
sleep 0.5
click_at "$automation_x" "$automation_y"
park
for region in "${ring_regions[@]}"; do
    green_in before_automation "$region" && fail "the cutoff ring shows a lane before the take ($region)"
done
ring_shows_lane() {
    window_shot after_automation
    local region
    for region in "${ring_regions[@]}"; do
        green_in after_automation "$region" || return 1
    done
}
wait_for 20 "lane on the cutoff ring after the take" ring_shows_lane
echo "ok: the cutoff ring shows the lane the take made"
shot end
echo ok
