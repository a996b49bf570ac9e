#!/usr/bin/env bash
# The product menu, control help and the meter check in the standalone program, on a desktop of
# its own (1600x1200, a window manager), with the mouse as a person uses them:
# - the logo's menu opens the About box over the middle of the window, and its "Credits" button
#   the "Instrument Credits" window, also over the middle;
# - a knob's help shows a while after the pointer rests on it, not at once;
# - with a key change on beat 4 of measure 5, picking 3/4 in the meter box is refused with "Can't
#   change the meter" and the box goes back to 4/4.
# The template is locked with a key of the test's own, given to the program in place of its own.
#
#   product_window_on_screen.sh PROGRAM [SHOTS_FOLDER]
#
# Screenshots (product_window_*.png) go to SHOTS_FOLDER.
set -u

program="$1"
shots="${2:-$PWD}"
failure_shot=product_window_failure
shot_prefix=product_window_
source "$(dirname "$0")/program_desktop.sh"

KEY=$(/usr/bin/python3 -c "import secrets; print(secrets.token_hex(32))")
export VESK_CONTAINER_KEY="$KEY"
printf '%s' '{ "name": "Meter", "tempoBpm": 100, "meterNumerator": 4, "meterDenominator": 4,
  "keyScaleChanges": [ { "root": "C", "mode": "Major", "measure": 1, "beat": 1 },
                       { "root": "A", "mode": "Minor", "measure": 5, "beat": 4 } ],
  "parts": [ { "name": "Lead" } ] }' > "$scratch/plain.json"
/usr/bin/python3 "$tools/vtp_cipher.py" lock "$KEY" "$scratch/plain.json" "$scratch/Meter.vtp"

# The program's visible windows other than the main one (its alerts have no name).
other_window() { xdotool search --onlyvisible --classname "VESK Sampler" 2> /dev/null | grep -vx "$window" | head -n 1 | grep .; }
centre_of() { eval "$(xdotool getwindowgeometry --shell "$1")"; echo "$((X + WIDTH / 2)) $((Y + HEIGHT / 2))"; }
# Fails unless the window's centre is within 40 px of the main window's.
check_centred() {
    local x y cx cy
    read -r x y <<< "$(centre_of "$1")"
    read -r cx cy <<< "$(centre_of "$window")"
    [ $((x > cx ? x - cx : cx - x)) -le 40 ] && [ $((y > cy ? y - cy : cy - y)) -le 40 ] \
        || fail "$2 is centred at $x,$y, the window at $cx,$cy"
    echo "ok: $2 sits over the middle of the window (centre $x,$y; the window's $cx,$cy)"
}

start_program "$scratch/Meter.vtp"
xdotool mousemove 1590 1190
sleep 0.5
shot start

# The About box, from the one item of the logo's menu.
open_menu "$window" 41 52
xdotool mousemove 1590 1190 key Down Return
wait_for 10 "About box" other_window
about=$(other_window)
sleep 0.5
shot about
check_centred "$about" "the About box"
eval "$(xdotool getwindowgeometry --shell "$about")"
xdotool mousemove --window "$about" $((WIDTH / 2 - 38)) $((HEIGHT - 40)) click 1 # "Credits"
wait_for 10 "credits window" window_named "Instrument Credits"
credits=$(window_named "Instrument Credits")
sleep 0.5
shot credits
check_centred "$credits" "the Instrument Credits window"
xdotool windowactivate --sync "$credits" 2> /dev/null
xdotool key Escape
sleep 1
[ -z "$(window_named "Instrument Credits")" ] || fail "the credits window did not close"

# Help on the Gain knob: nothing 0.3 s after the pointer comes to rest, the text at 1 s.
xdotool windowactivate --sync "$window" 2> /dev/null
xdotool mousemove --window "$window" 1200 900 click 1
sleep 1
shot before_help
xdotool mousemove --window "$window" 622 440
sleep 0.3
shot help_early
sleep 0.7
shot help
tip="420x60+380+450"
early=$(differing before_help help_early "$tip")
late=$(differing before_help help "$tip")
[ "$early" -lt 1500 ] || fail "help showed at once ($early pixels changed 0.3 s after the pointer came)"
[ "$late" -gt 3000 ] || fail "no help after 1 s ($late pixels changed)"
echo "ok: the Gain knob's help shows after a pause ($early pixels changed at 0.3 s, $late at 1 s)"

# 3/4 has no fourth beat for the key change to sit on.
open_menu "$window" 620 57
xdotool mousemove 620 113 click 1 # 3/4, the second item
wait_for 60 "meter warning" window_named "Can't change the meter"
sleep 0.5
shot meter_refused
xdotool key Return
sleep 1
xdotool mousemove 1590 1190
sleep 0.5
shot meter_after
box="70x30+590+60"
d=$(differing start meter_after "$box")
[ "$d" -lt 50 ] || fail "the meter box does not show 4/4 again ($d pixels differ from the start)"
echo "ok: 3/4 is refused with \"Can't change the meter\" and the box shows 4/4 again"
echo ok
