# Shared by the scripts that run the standalone program on an X display of its own with no window
# manager (sourced after `scratch`, `pids` and `fail` are set). It gives
#   wait_for SECONDS WHAT COMMAND...  runs COMMAND until it succeeds, failing after SECONDS
#   start_bare_display                starts Xvfb (1280x1024) and points DISPLAY at it
#   program_window_shows              whether the program's window is on the screen
#   find_program_window SECONDS       waits for the program's window and moves it to the top left
#                                     (all of it on the screen); its id is then in $window
# and play_x, play_y: the middle of the play word-mark. The window has the system's title bar,
# which this display does not draw: the editor fills the window, and the word-mark is 185 by 45
# pixels at (528, 120).
play_x=$((528 + 92))
play_y=$((120 + 22))

wait_for() {
    local limit=$((SECONDS + $1)) what="$2"
    shift 2
    until "$@" > /dev/null 2>&1; do
        [ "$SECONDS" -lt "$limit" ] || fail "no $what after waiting for it"
        sleep 0.2
    done
}

start_bare_display() {
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$scratch/display" > "$scratch/xvfb.log" 2>&1 &
    pids+=($!)
    wait_for 20 "X display" test -s "$scratch/display"
    export DISPLAY=":$(head -n 1 "$scratch/display")"
}

program_window_shows() {
    xdotool search --onlyvisible --name '^VESK Sampler$' > /dev/null 2>&1
}

find_program_window() {
    wait_for "$1" "program window" program_window_shows
    window=$(xdotool search --onlyvisible --name '^VESK Sampler$' | head -n 1)
    xdotool windowmove "$window" 0 0
}
