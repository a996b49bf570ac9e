# Shared by the scripts that need a desktop with a window manager: sourced after setting $scratch,
# it starts openbox on an Xvfb of its own (1600x1200), points DISPLAY at it, stops both at the end
# and removes $scratch; it gives `fail` (counted in $failures), `within SECONDS COMMAND...` and
# `waitfor NAME [SECONDS]`, which prints the id of the first window of that exact name, or nothing
# when none came in time (a minute unless SECONDS are given).
exec 3> "$scratch/display"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
for _ in $(seq 1 300); do [ -s "$scratch/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$scratch/display")"
wm_pid=
cleanup() { kill $wm_pid "$xvfb" 2> /dev/null; wait 2> /dev/null; rm -rf "$scratch"; }
trap cleanup EXIT
source "$(dirname "${BASH_SOURCE[0]}")/window_manager.sh"
start_window_manager || echo "no window manager after two minutes" >&2

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# within SECONDS COMMAND...: true as soon as the command is, checked every tenth of a second; false
# once SECONDS have passed (a bound that only catches a hang).
within()
{
    local tenths=$(($1 * 10))
    shift
    for _ in $(seq 1 "$tenths"); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

waitfor()
{
    local tenths=$((${2:-60} * 10))
    for _ in $(seq 1 "$tenths"); do
        local id
        id=$(xdotool search --name "^$1\$" 2> /dev/null | head -1)
        [ -n "$id" ] && { echo "$id"; return; }
        sleep 0.1
    done
}

# Moves the pointer to a point of a window's client area; clickat clicks there too.
movein() # window, x, y
{
    local info x y
    info=$(xwininfo -id "$1")
    x=$(echo "$info" | sed -n 's/.*Absolute upper-left X: *//p')
    y=$(echo "$info" | sed -n 's/.*Absolute upper-left Y: *//p')
    xdotool mousemove $((x + $2)) $((y + $3))
}

clickat() # window, x, y
{
    movein "$@" && xdotool click 1
}
