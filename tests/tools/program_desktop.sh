# Shared by the scripts that drive the real program (or the VST3 test host) on a desktop of its
# own as a person would: sourced after setting `failure_shot` and `shots` (the folder for the
# screenshots, made here) and `shot_prefix` (their names' start). It sources on_screen.sh, gives
# the program a scratch home, settings folder and library (unless `no_library` is set, when it
# gets none), starts a 1600x1200 display with openbox as its window manager, and gives:
#   shot NAME            a screenshot of the whole screen, $shots/${shot_prefix}NAME.png
#   window_named TITLE   the id of the first visible window of that exact title (a regex), or fails
#   take TITLE WHAT [S]  waits (S seconds, 20 by default) for that window, lets it settle and
#                        activates it; its id is then in $taken
#   differing A B BOX    the number of pixels that differ inside BOX (WxH+X+Y) between shots A and B
#   open_menu W X Y      (from popup_menus.sh) clicks at X,Y of window W and waits for a menu
#   start_program ARGS   starts the program ($program) with ARGS, waits for its window, moves it to
#                        the top left and lets it settle; its id is then in $window
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$tools/on_screen.sh"
source "$tools/popup_menus.sh"
mkdir -p "$shots"

export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config"
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
if [ -z "${no_library:-}" ]; then
    source "$tools/scratch_library.sh"
    use_scratch_library "$scratch"
fi

start_display 1600x1200
source "$tools/window_manager.sh"
start_window_manager
wm_started=$?
pids+=("$wm_pid")
[ "$wm_started" = 0 ] || fail "no window manager after two minutes"

shot() { import -window root "$shots/${shot_prefix}$1.png" || fail "no screenshot $1"; }

differing() {
    convert "$shots/${shot_prefix}$1.png" -crop "$3" +repage "$scratch/a.png"
    convert "$shots/${shot_prefix}$2.png" -crop "$3" +repage "$scratch/b.png"
    compare -metric AE "$scratch/a.png" "$scratch/b.png" null: 2>&1 | awk '{ print int($1) }'
}

window_named() {
    local id
    id=$(xdotool search --onlyvisible --name "^$1\$" 2> /dev/null | head -n 1)
    [ -n "$id" ] && echo "$id"
}

take() {
    wait_for "${3:-20}" "$2" window_named "$1"
    taken=$(window_named "$1")
    sleep 1
    xdotool windowactivate --sync "$taken" 2> /dev/null || xdotool windowfocus "$taken"
    sleep 0.3
}

# True when the window has the main window's size (1240 x 1000).
full_size() {
    eval "$(xdotool getwindowgeometry --shell "$1" 2> /dev/null)"
    [ "${WIDTH:-0}" = 1240 ] && [ "${HEIGHT:-0}" = 1000 ]
}

start_program() {
    "$program" "$@" > "$scratch/program.log" 2>&1 &
    pids+=($!)
    wait_for 60 "program window" window_named "VESK Sampler"
    window=$(window_named "VESK Sampler")
    # The window is mapped before it takes its size; a move sent in between can leave the window
    # manager holding the first, small size.
    wait_for 30 "window at its full size" full_size "$window"
    sleep 4 # a template on the command line opens through the editor's preload
    xdotool windowmove --sync "$window" 0 0
    sleep 0.5
    full_size "$window" || fail "the window is $WIDTH x $HEIGHT after the move, not 1240 x 1000"
}
