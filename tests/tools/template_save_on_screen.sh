#!/usr/bin/env bash
# Saving a template as a person does it, in the standalone program on a desktop of its own:
#
#   template_save_on_screen.sh PROGRAM [SHOTS_FOLDER]
#
# The program opens a template locked with a key of the test's own (given to it in place of its
# built-in one, so that the saved files can be unlocked here). Through the template menu, "Save
# Template As..." is chosen with the keys, a name typed into the framework's save dialog, "Calm"
# ticked in the moods question and Return pressed: the library then holds Templates/Sunrise/
# Sunrise.vtp, unlocked by the independent reader with the name and the one mood. Saving as "Dawn",
# another template already in the library, asks whether to overwrite it: Escape keeps its file
# byte for byte, Return replaces it. Screenshots (template_save_*.png) go to SHOTS_FOLDER.
set -u

program="$1"
shots="${2:-$PWD}"
failure_shot=template_save_failure
shot_prefix=template_save_
source "$(dirname "$0")/program_desktop.sh"

KEY=$(/usr/bin/python3 -c "import secrets; print(secrets.token_hex(32))")
export VESK_CONTAINER_KEY="$KEY"
lock() { printf '%s' "$2" > "$scratch/plain.json" && /usr/bin/python3 "$tools/vtp_cipher.py" lock "$KEY" "$scratch/plain.json" "$1"; }
# Prints the saved template's name and moods, as "name: mood, mood".
read_template() {
    /usr/bin/python3 "$tools/vtp_cipher.py" unlock "$KEY" "$1" "$scratch/read.json" || return
    /usr/bin/python3 -c 'import json, sys; t = json.load(open(sys.argv[1])); print(t.get("name", "") + ": " + ", ".join(t.get("moods", [])))' "$scratch/read.json"
}

lock "$scratch/Dusk.vtp" '{ "name": "Dusk", "tempoBpm": 100, "moods": [], "parts": [ { "name": "Lead" } ] }'
mkdir -p "$library/Templates/Dawn"
lock "$library/Templates/Dawn/Dawn.vtp" '{ "name": "Dawn", "tempoBpm": 90, "moods": [ "Fantasy" ], "parts": [ { "name": "Pad" } ] }'
cp "$library/Templates/Dawn/Dawn.vtp" "$scratch/dawn-before.vtp"

start_program "$scratch/Dusk.vtp"

# Save Template As... is the fourth item of the template menu (under the floppy disk button).
save_as() {
    xdotool windowactivate --sync "$window" 2> /dev/null
    open_menu "$window" 99 52
    xdotool mousemove 1590 1190 key Down Down Down Down Return
    take "Save Generative Template as..." "save dialog"
    local dialog="$taken"
    # The file name box sits 63 px above the dialog's bottom edge. A whole path typed there is
    # taken in two steps: the first Return moves the dialog to its folder, the second saves.
    eval "$(xdotool getwindowgeometry --shell "$dialog")"
    xdotool mousemove --window "$dialog" $((WIDTH / 2)) $((HEIGHT - 63)) click 1
    sleep 0.3
    xdotool type --delay 20 "$1"
    sleep 0.5
    xdotool key Return
    sleep 0.5
    shot "dialog_$2"
    xdotool key Return
}

shot start

# The moods question: "Calm" is the middle box of the first row.
save_as "$library/Templates/Sunrise" sunrise
take 'Save "Sunrise"' "moods question"
xdotool mousemove --window "$taken" 165 344 click 1
sleep 0.3
shot moods
xdotool key Return
wait_for 20 "saved template" test -f "$library/Templates/Sunrise/Sunrise.vtp"
sleep 0.5
saved=$(read_template "$library/Templates/Sunrise/Sunrise.vtp")
[ "$saved" = "Sunrise: Calm" ] || fail "the saved template reads \"$saved\", not \"Sunrise: Calm\""
echo "ok: Templates/Sunrise/Sunrise.vtp holds the name and the ticked mood ($saved)"

# Another template's file is replaced only when the user says so.
for answer in Escape Return; do
    save_as "$library/Templates/Dawn.vtp" "dawn_$answer"
    take 'Save "Dawn"' "moods question"
    xdotool key Return
    take 'Overwrite "Dawn"\?' "overwrite question"
    shot "overwrite_$answer"
    xdotool key "$answer"
    sleep 1.5
    if [ "$answer" = Escape ]; then
        cmp -s "$scratch/dawn-before.vtp" "$library/Templates/Dawn/Dawn.vtp" || fail "Escape changed Dawn.vtp"
        echo "ok: Escape on the overwrite question keeps Dawn.vtp byte for byte"
    else
        saved=$(read_template "$library/Templates/Dawn/Dawn.vtp")
        [ "$saved" = "Dawn: Calm" ] || fail "after Overwrite, Dawn.vtp reads \"$saved\", not \"Dawn: Calm\""
        echo "ok: Return on the overwrite question replaces Dawn.vtp ($saved)"
    fi
done
shot end
echo ok
