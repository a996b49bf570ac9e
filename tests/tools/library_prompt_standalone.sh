#!/usr/bin/env bash
# The library question in the standalone program itself, on a desktop of its own (1600x1200, a
# window manager), driven by xdotool as a person would: started with no library, the program asks
# "Choose your VESK Library" shortly after its window shows; "Choose Location..." opens the
# framework's own folder chooser; a typed scratch folder is chosen; "VESK Library ready" reports it
# and the folders and starter instruments are on disk; a second start asks nothing.
#
#   library_prompt_standalone.sh PROGRAM [SHOTS_FOLDER]
#
# Screenshots (library_standalone_*.png) go to SHOTS_FOLDER.
set -u

program="$1"
shots="${2:-$PWD}"
failure_shot=library_standalone_failure
shot_prefix=library_standalone_
no_library=1
source "$(dirname "$0")/program_desktop.sh"
mkdir -p "$HOME/Documents"
# The framework's own chooser: no desktop helper programs on the path.
export PATH=$(echo "$PATH" | tr ':' '\n' | while read -r d; do [ -x "$d/zenity" ] || [ -x "$d/kdialog" ] || echo "$d"; done | paste -sd:)

start_program
take "Choose your VESK Library" "library question" 10
shot question
echo "ok: with no library the program asks for one once its window shows (library_standalone_question.png)"

# "Choose Location..." is the question's Return button.
xdotool key Return
take "Choose a location for your VESK Library" "folder chooser"
chooser="$taken"
picked="$scratch/Music folder"
mkdir -p "$picked"
eval "$(xdotool getwindowgeometry --shell "$chooser")"
# The path box sits 63 px above the chooser's bottom edge and its confirm button at the bottom
# right; a typed folder's path is opened by the first Return, then confirmed by the button.
xdotool mousemove --window "$chooser" $((WIDTH / 2)) $((HEIGHT - 63)) click 1
sleep 0.3
xdotool type --delay 20 "$picked"
xdotool key Return
sleep 0.8
shot chooser
xdotool mousemove --window "$chooser" $((WIDTH - 55)) $((HEIGHT - 25)) click 1
take "VESK Library ready" "report"
shot ready
root="$picked/VESK"
for d in "$root/Templates" "$root/VESK Sample Libraries/Instruments"; do
    [ -d "$d" ] || fail "no folder $d"
done
ls "$root/VESK Sample Libraries/Instruments"/*.vin > /dev/null 2>&1 || fail "no starter instruments in $root"
grep -qF "val=\"$root\"" "$XDG_CONFIG_HOME/VESK Audio/VESK Library.settings" || fail "the settings don't name $root"
echo "ok: the report shows; the library's folders and starter instruments are on disk and stored"
xdotool key Return
sleep 0.5
kill "${pids[-1]}"; wait "${pids[-1]}" 2> /dev/null; unset 'pids[-1]'

start_program
shot restart
[ -z "$(window_named "Choose your VESK Library")" ] || fail "the second start asked for the library again"
echo "ok: a second start asks nothing (library_standalone_restart.png)"
echo ok
