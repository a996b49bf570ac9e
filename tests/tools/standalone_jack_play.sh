#!/usr/bin/env bash
# Plays the demo in the standalone program as a person would, and listens to it.
#
# First the program starts with no output device at all (no JACK server, no ALSA device): its
# window must say so in the orange line under the top bar. Then a JACK server of its own (dummy driver, 48 kHz, 512-sample periods, a private server name) and
# an X display of its own; the program starts on them with the demo template, a scratch home and a
# scratch settings folder whose settings file chooses the JACK device. Play is pressed with the
# mouse, the program's output ports are recorded, and the recording must be audible (RMS above
# -40 dBFS) with no sample at full scale, and the no-device line must not show. After Stop the output must fall silent again. Last, the
# window is closed and the program must have written its settings back into that folder and
# nothing into the home folder.
#
# Every process the test starts is ended by its PID when the test ends, whether it passes or not.
# Waits poll for what they wait for, each with a time limit.
#
# Usage: standalone_jack_play.sh PROGRAM TEMPLATE CLOSE_WINDOW_TOOL
set -u
source "$(dirname "$0")/private_shm.sh" "$@"

program="$1"
template="$2"
close_window="$3" # asks a window to close, as a window manager's close button does

ports=("VESK Sampler:out_1" "VESK Sampler:out_2")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vesk-jack-play.XXXXXX")
pids=()
window=""

running() {
    local state
    state=$(ps -o stat= -p "$1" 2> /dev/null) || return 1
    [[ $state != Z* ]]
}

# Ends one of the processes this test started: asks first, insists after five seconds.
stop() {
    local pid="$1" i
    if running "$pid"; then
        kill "$pid" 2> /dev/null
        for ((i = 0; i < 50; i++)); do
            running "$pid" || break
            sleep 0.1
        done
        running "$pid" && kill -KILL "$pid" 2> /dev/null
    fi
    wait "$pid" 2> /dev/null
    forget "$pid"
}

forget() {
    local kept=() pid
    for pid in "${pids[@]}"; do
        [ "$pid" = "$1" ] || kept+=("$pid")
    done
    pids=("${kept[@]}")
}

cleanup() {
    local i
    # Newest first: the program and the recorder before the servers they are clients of.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        stop "${pids[i]}"
    done
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

fail() {
    echo "FAIL: $*"
    if [ -n "${DISPLAY:-}" ] && command -v import > /dev/null; then
        import -window root "$PWD/standalone_jack_play_failure.png" 2> /dev/null \
            && echo "screen at the failure: $PWD/standalone_jack_play_failure.png"
    fi
    local log
    for log in jackd program recorder; do
        if [ -s "$scratch/$log.log" ]; then
            echo "--- last lines of the $log's output"
            tail -n 15 "$scratch/$log.log"
        fi
    done
    exit 1
}

# wait_for, the display of its own, the program's window and where Play is.
source "$(dirname "$0")/bare_display.sh"

has_ports() {
    local listed port
    listed=$(jack_lsp 2> /dev/null) || return 1
    for port in "$@"; do
        grep -qxF "$port" <<< "$listed" || return 1
    done
}

# record FILE SECONDS: records the program's output ports into a 24-bit WAV file.
record() {
    jack_rec -f "$1" -d "$2" -b 24 "${ports[@]}" > "$scratch/recorder.log" 2>&1 &
    local pid=$! limit=$((SECONDS + $2 + 20))
    pids+=("$pid")
    while running "$pid"; do
        if [ "$SECONDS" -ge "$limit" ]; then
            stop "$pid"
            fail "jack_rec did not finish recording $1"
        fi
        sleep 0.1
    done
    wait "$pid"
    local status=$?
    forget "$pid"
    [ "$status" -eq 0 ] && [ -s "$1" ] || fail "jack_rec could not record $1 (exit code $status)"
}

# stats FILE KEY: the overall column of a line of sox's stats, e.g. "RMS lev dB" or "Pk lev dB".
stats() {
    sox "$1" -n stats 2>&1 | awk -v key="$2" 'index($0, key) == 1 { print $(split(key, k, " ") + 1); exit }'
}

# above VALUE LIMIT: whether a level in dB (possibly -inf) is above the limit.
above() {
    awk -v v="$1" -v limit="$2" 'BEGIN { if (v == "" || v == "-inf") v = -1000; exit !(v + 0 > limit + 0) }'
}

# The largest magnitude of any sample in the file, from sox's stat.
peak_amplitude() {
    sox "$1" -n stat 2>&1 | awk '/^(Maximum|Minimum) amplitude/ { a = $3 < 0 ? -$3 : $3; if (a > m) m = a } END { print m + 0 }'
}

# How many pixels of the screen have the no-device line's colour.
no_device_pixels() {
    import -window root "$scratch/screen.png" 2> /dev/null || { echo 0; return; }
    convert "$scratch/screen.png" -alpha off -fill black +opaque "#b0400c" -fill white -opaque "#b0400c" -format '%[fx:round(mean*w*h)]' info:
}
no_device_line_shows() { [ "$(no_device_pixels)" -gt 5000 ]; }

# Clicks at a point given relative to the program's window.
click_at() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$window")"
    # No --sync: it would wait for a move that never comes when the pointer is there already.
    xdotool mousemove $((X + $1)) $((Y + $2)) click 1 || fail "could not click into the window"
}

for tool in jackd jack_lsp jack_rec Xvfb xdotool sox; do
    command -v "$tool" > /dev/null || fail "$tool is not installed (scripts/install-deps.sh installs it)"
done
[ -x "$program" ] || fail "no program at $program"
[ -f "$template" ] || fail "no template at $template"

export HOME="$scratch/home"
export XDG_CONFIG_HOME="$scratch/config"
mkdir -p "$HOME"

# The settings file the program reads at start chooses JACK.
source "$(dirname "$0")/dummy_jack.sh"
choose_jack_for_program
settings="$XDG_CONFIG_HOME/VESK Audio/Vesk Sampler.settings"

# A library of the program's own, the library question already answered: the question is modal
# and would keep Play from being pressed.
source "$(dirname "$0")/scratch_library.sh"
use_scratch_library "$scratch"

# A display of its own: windows of other tests running at the same time can't get the clicks.
start_bare_display
"$close_window" --prepare > "$scratch/prepare.log" 2>&1 &
pids+=($!)
wait_for 10 "close requests on the display" grep -q ready "$scratch/prepare.log"

# No device: JACK's server name names no server (and none is started for it), and ALSA reads an
# empty configuration, so it has no device to offer either.
: > "$scratch/no-alsa.conf"
JACK_DEFAULT_SERVER="vesk-none-$$" JACK_NO_START_SERVER=1 ALSA_CONFIG_PATH="$scratch/no-alsa.conf" \
    "$program" "$template" > "$scratch/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")
wait_for 60 "program window without a device" program_window_shows
wait_for 60 "no-device line in the window" no_device_line_shows
cp "$scratch/screen.png" "$PWD/standalone_no_device.png" 2> /dev/null
echo "without a device the window says so ($(no_device_pixels) pixels of its line): $PWD/standalone_no_device.png"
stop "$program_pid"
wait_for 30 "window gone" eval '! program_window_shows'
choose_jack_for_program # whatever that run kept of its devices

start_dummy_jack play
pids+=("$jack_pid")
wait_for 20 "JACK server" has_ports system:playback_1 system:playback_2

"$program" "$template" > "$scratch/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")
wait_for 90 "output ports of the program on the JACK server" has_ports "${ports[@]}"
find_program_window 30

record "$scratch/before.wav" 1
above "$(stats "$scratch/before.wav" "Pk lev dB")" -60 && fail "the program makes sound before Play is pressed"

click_at "$play_x" "$play_y"
record "$scratch/playing.wav" 4
rms=$(stats "$scratch/playing.wav" "RMS lev dB")
peak=$(peak_amplitude "$scratch/playing.wav")
echo "playing: RMS $rms dBFS, largest sample $peak"
above "$rms" -40 || fail "the demo is not audible after Play: RMS $rms dBFS"
pixels=$(no_device_pixels)
cp "$scratch/screen.png" "$PWD/standalone_playing.png" 2> /dev/null
[ "$pixels" -lt 100 ] || fail "the no-device line shows while JACK plays ($pixels pixels)"
awk -v p="$peak" 'BEGIN { exit !(p < 0.9999) }' || fail "samples reach full scale: largest $peak"

click_at "$play_x" "$play_y"
silent_after=""
for ((second = 1; second <= 15; second++)); do
    record "$scratch/stopped.wav" 1
    if ! above "$(stats "$scratch/stopped.wav" "Pk lev dB")" -60; then
        silent_after=$second
        break
    fi
done
[ -n "$silent_after" ] || fail "still sounding 15 seconds after Stop: peak $(stats "$scratch/stopped.wav" "Pk lev dB") dBFS"
echo "silent (peak below -60 dBFS) within $silent_after s after Stop"

# Closed as the window manager's close button would.
"$close_window" "$window" || fail "could not ask the window to close"
for ((i = 0; i < 300; i++)); do
    running "$program_pid" || break
    sleep 0.1
done
running "$program_pid" && fail "the program did not quit when its window was closed"
wait "$program_pid"
status=$?
forget "$program_pid"
[ "$status" -eq 0 ] || fail "the program ended with exit code $status"

grep -q 'name="filterState"' "$settings" || fail "the program did not write its state into $settings"
grep -q 'deviceType="JACK"' "$settings" || fail "the saved device set-up is not JACK's"
written_at_home=$(find "$HOME" -name '*.settings' -o -name '.Vesk Sampler')
[ -z "$written_at_home" ] || fail "settings written into the home folder: $written_at_home"

echo "passed: played through JACK, silent after Stop, settings kept in $XDG_CONFIG_HOME/VESK Audio"
