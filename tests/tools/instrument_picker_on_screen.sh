#!/usr/bin/env bash
# Loading a library instrument from the instrument menu in the standalone program, on a desktop of
# its own (1600x1200, a window manager), with the mouse as a person does: the guitar button, "Load
# Instrument...", the "Percussion" submenu, "Demo Kit"; then the info icon beside the status line
# opens "About Demo Kit". The program runs the demo template over a scratch library holding the
# starter instruments.
#
#   instrument_picker_on_screen.sh PROGRAM TEMPLATE [SHOTS_FOLDER]
#
# Screenshots (instrument_picker_*.png) go to SHOTS_FOLDER.
set -u

program="$1"
template="$2"
shots="${3:-$PWD}"
failure_shot=instrument_picker_failure
shot_prefix=instrument_picker_
source "$(dirname "$0")/program_desktop.sh"

start_program "$template"
# The starter instruments are copied into the library when it is first used.
wait_for 20 "starter kit" test -f "$library/VESK Sample Libraries/Instruments/Demo Kit.vin"

# Positions on the screen: the window sits at the top left, its menus open under their buttons.
open_menu "$window" 157 52 # the guitar button
xdotool mousemove 210 108 click 1                   # Load Instrument...
sleep 1
xdotool mousemove 190 130                           # Percussion
sleep 0.8
xdotool mousemove 330 130 mousemove 353 151         # across into its submenu, onto Demo Kit
sleep 0.5
shot submenu
xdotool click 1
sleep 3
shot loaded
xdotool mousemove 737 702 click 1                   # the info icon after "Instrument: Demo Kit, ..."
wait_for 10 "About window" window_named "About Demo Kit"
sleep 0.5
shot about
echo "ok: Demo Kit loads from the Percussion submenu and its info icon opens \"About Demo Kit\""
echo ok
