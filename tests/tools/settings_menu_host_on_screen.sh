#!/usr/bin/env bash
# The settings menu on a desktop of its own (1600x1200, openbox), in the plug-in and the program:
#
#   settings_menu_host_on_screen.sh HOST BUNDLE STANDALONE [SHOTS_FOLDER]
#
# In the VST3 test host (its window "VST3 Test Host") the gear's menu holds the two DAW items,
# "Start/Stop With DAW Transport" and "Follow DAW Tempo", where the standalone program's holds the
# one "Audio/MIDI Settings...": the plug-in's menu is one item taller. In the program, the Skin
# submenu's "VESK Starter" (the starter skin) is picked: the window wears it and the library's
# settings name it; "Export Skin Template...", a name and Return: the library's Skins folder holds
# the template with its skin.json and layout.png (1240 x 1034 to ImageMagick's `identify`).
# Screenshots (settings_host_*.png) go to SHOTS_FOLDER.
set -u

host="$1"
bundle="$2"
program="$3"
shots="${4:-$PWD}"
failure_shot=settings_host_failure
shot_prefix=settings_host_
source "$(dirname "$0")/program_desktop.sh"
source "$tools/popup_menus.sh"

# Opens the gear's menu in the window and prints the menu's height.
gear_menu_height() # window, shot name
{
    xdotool windowactivate --sync "$1" 2> /dev/null
    sleep 0.5
    open_menu "$1" 1197 52
    shot "$2"
    xdotool key Escape
    sleep 0.5
    echo "$menu_height"
}

# The plug-in in the test host.
"$host" "$bundle" --show "$scratch/quit" > "$scratch/host.log" 2>&1 &
host_pid=$!
pids+=("$host_pid")
take "VST3 Test Host" "host window" 60
hostWindow="$taken"
sleep 3
host_menu=$(gear_menu_height "$hostWindow" host_menu)
[ "$host_menu" -gt 100 ] || fail "no settings menu in the host (height '$host_menu')"
touch "$scratch/quit"
host_gone() { ! kill -0 "$host_pid" 2> /dev/null; }
wait_for 30 "host exit" host_gone

# The program.
start_program
program_menu=$(gear_menu_height "$window" program_menu)
echo "menu heights: plug-in $host_menu, program $program_menu"
[ "$host_menu" -gt "$program_menu" ] && [ "$host_menu" -lt $((program_menu + 40)) ] \
    || fail "the plug-in's menu is not one item taller than the program's ($host_menu / $program_menu)"
echo "ok: the plug-in's settings menu is one item taller than the program's (the two DAW items for Audio/MIDI Settings...)"

# The Skin submenu (the last item), opened with the keys on its first item: Default, VESK Starter,
# Open Skins Folder, Export Skin Template...
skin_menu() # keys in the submenu
{
    xdotool windowactivate --sync "$window" 2> /dev/null
    open_menu "$window" 1197 52
    xdotool mousemove 1590 1190 key Up
    sleep 0.3
    xdotool key Right
    sleep 0.7
    xdotool key "$@"
    sleep 0.5
}
shot before_skin
skin_menu Down
shot skin_menu
xdotool key Return
sleep 2
shot skin
changed=$(compare -metric AE "$shots/${shot_prefix}before_skin.png" "$shots/${shot_prefix}skin.png" null: 2>&1 | awk '{ print int($1) }')
[ "${changed:-0}" -gt 20000 ] || fail "the window did not change with the starter skin ($changed pixels)"
skin_saved() { grep -q 'name="selectedSkin" val="VESK Starter"' "$XDG_CONFIG_HOME/VESK Audio/VESK Library.settings"; }
wait_for 10 "the skin named in the library's settings" skin_saved
echo "ok: VESK Starter picked from the Skin submenu ($changed pixels of the screen change) and saved as the selected skin"

skin_menu Down Down Down
shot export_menu
xdotool key Return
take "Export Skin Template" "skin template name question"
shot export_question
# The name box sits 78 px above the question's bottom edge, across its middle.
eval "$(xdotool getwindowgeometry --shell "$taken")"
xdotool mousemove --window "$taken" $((WIDTH / 2)) $((HEIGHT - 78)) click 1
sleep 0.3
xdotool key ctrl+a
xdotool type --delay 20 "Desk Skin"
sleep 0.3
shot export_named
xdotool key Return
exported="$library/Skins/Desk Skin"
wait_for 20 "exported skin template" test -f "$exported/layout.png"
sleep 1.5
shot exported
[ -f "$exported/skin.json" ] || fail "the exported template has no skin.json: $(ls "$exported")"
size=$(identify -format '%w x %h' "$exported/layout.png")
[ "$size" = "1240 x 1034" ] || fail "layout.png is $size"
cp "$exported/layout.png" "$shots/${shot_prefix}layout.png"
echo "ok: Export Skin Template... writes Skins/Desk Skin with skin.json and a $size layout.png"
echo ok
