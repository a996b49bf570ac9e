# Shared by the scripts that drive a program on an X display of their own: sourced after setting
# `failure_shot` (the name of the screenshot taken at a failure, without ".png"; it goes to $shots when
# the script sets it, else to the current folder). It makes the
# scratch folder ($scratch, removed at the end), the list of started processes ($pids, stopped
# newest first at the end), and gives `fail`, `wait_for` and `start_display`.

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vesk-on-screen.XXXXXX")
pids=()

cleanup() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2> /dev/null
        wait "${pids[i]}" 2> /dev/null
    done
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

fail() {
    echo "FAIL: $*"
    local shot="${shots:-$PWD}/${failure_shot}.png"
    [ -n "${DISPLAY:-}" ] && import -window root "$shot" 2> /dev/null && echo "screen: $shot"
    [ -s "$scratch/program.log" ] && { echo "--- the program's output"; tail -n 40 "$scratch/program.log"; }
    exit 1
}

wait_for() {
    local seconds="$1" what="$2" i
    shift 2
    for ((i = 0; i < seconds * 10; i++)); do
        "$@" > /dev/null 2>&1 && return 0
        sleep 0.1
    done
    fail "no $what after $seconds s"
}

# Starts Xvfb with a screen of this size (WIDTHxHEIGHT) and points DISPLAY at it.
start_display() {
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3> "$scratch/display" > "$scratch/xvfb.log" 2>&1 &
    pids+=($!)
    wait_for 20 "X display" test -s "$scratch/display"
    export DISPLAY=":$(head -n 1 "$scratch/display")"
}
