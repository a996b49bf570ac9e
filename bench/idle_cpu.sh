#!/usr/bin/env bash
# How much of a core the standalone program takes with its editor open, stopped and playing, and
# its memory (RSS) meanwhile. A benchmark run on demand, not a test.
#
# Each program given is started in turn on an X display and a dummy JACK server of its own
# (48 kHz, periods of 512) with the template, a scratch home and settings choosing JACK. After the
# window shows and the program settles, the CPU time it used (user + system, from /proc/PID/stat)
# is read over SECONDS stopped, then Play is pressed and it is read over SECONDS playing. Several
# programs (say, a build from before a change and one from after) are measured in one run, so
# that they see the same machine; --rounds repeats the whole set.
#
# --play-minutes M goes on playing for M minutes after the playing figure and prints the RSS once
# a minute and its growth per second from the first minute on.
# --no-audio starts the program without a device (no JACK), for comparing its memory.
# --memory-map prints, stopped, where the RSS is: per mapping (from /proc/PID/smaps), the largest
# first, with its proportional share (a segment shared with the JACK server or the X server counts
# half when two processes map it) and how much of it is locked.
#
# Usage: bench/idle_cpu.sh [--seconds S] [--rounds R] [--play-minutes M] [--no-audio] TEMPLATE PROGRAM...
set -u
source "$(dirname "$0")/../tests/tools/private_shm.sh" "$@"

seconds=20
rounds=1
play_minutes=0
audio=1
memory_map=0
while [ $# -gt 0 ]; do
    case "$1" in
        --seconds) seconds="$2"; shift 2 ;;
        --rounds) rounds="$2"; shift 2 ;;
        --play-minutes) play_minutes="$2"; shift 2 ;;
        --no-audio) audio=0; shift ;;
        --memory-map) memory_map=1; shift ;;
        *) break ;;
    esac
done
[ $# -ge 2 ] || { echo "usage: $0 [--seconds S] [--rounds R] [--play-minutes M] [--no-audio] TEMPLATE PROGRAM..." >&2; exit 2; }
template="$1"
shift

tools="$(cd "$(dirname "$0")/../tests/tools" && pwd)"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vesk-idle-cpu.XXXXXX")
pids=()

cleanup() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        end_within_five_seconds "${pids[i]}"
    done
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The JACK server and the display with the program's window, as the playing test has them.
source "$tools/dummy_jack.sh"
source "$tools/bare_display.sh"

# The process's CPU time so far in clock ticks (user + system, its threads included).
cpu_ticks() {
    awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"
}

rss_kib() {
    awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"
}

# The RSS by mapping, in KiB, the largest first, with the proportional set and the locked part of
# each; anonymous mappings are summed by kind.
memory_map_of() {
    awk '/^[0-9a-f]+-[0-9a-f]+ / { name = (NF >= 6 ? $6 : "[anonymous]") }
         /^Rss:/ { rss[name] += $2; total += $2 }
         /^Pss:/ { pss[name] += $2; totalPss += $2 }
         /^Locked:/ { locked[name] += $2; totalLocked += $2 }
         END {
             for (n in rss) if (rss[n] >= 1024) printf "  %8d KiB  (proportional %8d, locked %8d)  %s\n", rss[n], pss[n], locked[n], n
             printf "  %8d KiB  (proportional %8d, locked %8d)  total\n", total, totalPss, totalLocked
         }' "/proc/$1/smaps" | sort -rn | head -n 25
}

# percent_of_core PID SECONDS: the share of one core the process used over that time.
percent_of_core() {
    local hz before after t0 t1
    hz=$(getconf CLK_TCK)
    before=$(cpu_ticks "$1")
    t0=$(date +%s.%N)
    sleep "$2"
    after=$(cpu_ticks "$1")
    t1=$(date +%s.%N)
    awk -v a="$after" -v b="$before" -v hz="$hz" -v t0="$t0" -v t1="$t1" \
        'BEGIN { printf "%.2f", 100.0 * (a - b) / hz / (t1 - t0) }'
}

for tool in jackd jack_lsp Xvfb xdotool; do
    command -v "$tool" > /dev/null || fail "$tool is not installed (scripts/install-deps.sh installs it)"
done
[ -f "$template" ] || fail "no template at $template"

export HOME="$scratch/home"
export XDG_CONFIG_HOME="$scratch/config"
mkdir -p "$HOME"
source "$tools/scratch_library.sh"
use_scratch_library "$scratch"

start_bare_display

measure() {
    local program="$1" program_pid
    rm -f "$XDG_CONFIG_HOME/VESK Audio/Vesk Sampler.settings"
    if [ "$audio" = 1 ]; then
        start_dummy_jack idle
        pids+=("$jack_pid")
        choose_jack_for_program
    fi

    "$program" "$template" > "$scratch/program.log" 2>&1 &
    program_pid=$!
    pids+=("$program_pid")
    if [ "$audio" = 1 ]; then
        wait_for 90 "output ports of the program" sh -c 'jack_lsp | grep -q "VESK Sampler:out_1"'
    fi
    find_program_window 60
    # Past the start's own work: the demo's instruments load in the background.
    sleep 8
    kill -0 "$program_pid" 2> /dev/null || { tail -n 20 "$scratch/program.log" >&2; fail "$program ended at start"; }

    local stopped playing rss_stopped rss_playing
    rss_stopped=$(rss_kib "$program_pid")
    [ "$memory_map" = 1 ] && memory_map_of "$program_pid"
    # The pointer off the window, as for the playing figure: an idle window is one nobody points at.
    xdotool mousemove 1200 1000
    sleep 1
    stopped=$(percent_of_core "$program_pid" "$seconds")
    xdotool mousemove "$play_x" "$play_y" click 1
    xdotool mousemove 1200 1000 # off the window, so no hover is drawn
    sleep 3
    playing=$(percent_of_core "$program_pid" "$seconds")
    rss_playing=$(rss_kib "$program_pid")
    kill -0 "$program_pid" 2> /dev/null || { tail -n 20 "$scratch/program.log" >&2; fail "$program ended while measured"; }
    printf '%-60s stopped %6s %%  playing %6s %%  RSS stopped %6d MiB  playing %6d MiB\n' \
        "$program" "$stopped" "$playing" $((rss_stopped / 1024)) $((rss_playing / 1024))

    if [ "$play_minutes" -gt 0 ]; then
        local first="" minute now
        for ((minute = 1; minute <= play_minutes; minute++)); do
            sleep 60
            now=$(rss_kib "$program_pid")
            [ -n "$first" ] || first=$now
            printf '  minute %3d  RSS %8d KiB' "$minute" "$now"
            [ "$minute" -gt 1 ] && awk -v a="$now" -v b="$first" -v s=$(((minute - 1) * 60)) \
                'BEGIN { printf "  growth since minute 1: %.0f bytes/s", (a - b) * 1024 / s }'
            echo
        done
    fi

    end_within_five_seconds "$program_pid"
    [ "$audio" = 1 ] && stop_dummy_jack
    pids=("${pids[0]}")
}

for ((round = 1; round <= rounds; round++)); do
    for program in "$@"; do
        [ -x "$program" ] || fail "no program at $program"
        measure "$program"
    done
done
