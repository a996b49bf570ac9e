#!/usr/bin/env bash
# The library location flow on the real dialogs, on an X display of its own (1600x1200), driven by
# xdotool: the window of tests/tools/LibraryPromptWindow.cpp opens without a library and shows the
# prompt; "Choose Location..." opens the framework's own folder chooser; a typed scratch folder is
# chosen; the "VESK Library ready" report shows and the folders are on disk; a second start with
# that library shows no prompt.
#
#   library_prompt_on_screen.sh PROMPT_WINDOW
#
# It leaves its screenshots in the current folder (library_prompt*.png) to look at.
set -u

program="$1"
failure_shot=library_prompt_failure
source "$(dirname "$0")/on_screen.sh"

for tool in Xvfb xdotool import; do
    command -v "$tool" > /dev/null || fail "$tool is not installed (scripts/install-deps.sh installs it)"
done
[ -x "$program" ] || fail "no program at $program"

start_display 1600x1200
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config"
mkdir -p "$HOME/Documents" "$XDG_CONFIG_HOME"
# The framework's own chooser: no desktop helper programs on the path.
export PATH=$(echo "$PATH" | tr ':' '\n' | while read -r d; do [ -x "$d/zenity" ] || [ -x "$d/kdialog" ] || echo "$d"; done | paste -sd:)
command -v zenity kdialog > /dev/null 2>&1 && fail "a desktop chooser program is still on the path"

start() {
    : > "$scratch/program.log"
    "$program" > "$scratch/program.log" 2>&1 &
    pids+=($!)
}

# The centre of the latest listed button with this text.
button() { awk -v t="$1" '$1 == "button" { n = NF; text = $2; for (i = 3; i <= n - 4; i++) text = text " " $i; if (text == t) c = sprintf ("%d %d", $(n-3) + $(n-1) / 2, $(n-2) + $n / 2) } END { print c }' "$scratch/program.log"; }
field() { awk '$1 == "field" { c = sprintf ("%d %d", $2 + $4 / 2, $3 + $5 / 2) } END { print c }' "$scratch/program.log"; }

start
sleep 1
import -window root "$PWD/library_prompt.png"
grep -q '^modal Choose your VESK Library$' "$scratch/program.log" || fail "no prompt 1 s after the start"
echo "ok: the prompt shows 1 s after the start (library_prompt.png)"

read -r x y <<< "$(button 'Choose Location...')"
[ -n "${x:-}" ] || fail "no 'Choose Location...' button listed"
xdotool mousemove "$x" "$y" click 1
wait_for 10 "folder chooser" grep -q '^modal Choose a location for your VESK Library$' "$scratch/program.log"
sleep 0.5
import -window root "$PWD/library_prompt_chooser.png"
echo "ok: 'Choose Location...' opens the chooser (library_prompt_chooser.png)"

picked="$scratch/Music folder"
mkdir -p "$picked"
read -r x y <<< "$(field)"
[ -n "${x:-}" ] || fail "no text field in the chooser"
xdotool mousemove "$x" "$y" click 1
sleep 0.2
xdotool type --delay 20 "$picked"
xdotool key Return
sleep 0.5
import -window root "$PWD/library_prompt_typed.png"
ok_button=""
for verb in Open Choose OK; do
    [ -n "$(button "$verb")" ] && { ok_button="$verb"; break; }
done
[ -n "$ok_button" ] || fail "no confirm button in the chooser"
read -r x y <<< "$(button "$ok_button")"
xdotool mousemove "$x" "$y" click 1
wait_for 10 "report" grep -q '^modal VESK Library ready$' "$scratch/program.log"
sleep 0.5
import -window root "$PWD/library_prompt_ready.png"
echo "ok: the 'VESK Library ready' report shows (library_prompt_ready.png)"

root="$picked/VESK"
grep -qxF "tooltip $root" "$scratch/program.log" || fail "the logo was not told the library $root"
for d in "$root/Templates" "$root/VESK Sample Libraries/Instruments"; do
    [ -d "$d" ] || fail "no folder $d"
done
ls "$root/VESK Sample Libraries/Instruments"/*.vin > /dev/null 2>&1 || fail "no starter instruments in $root"
grep -qF "val=\"$root\"" "$XDG_CONFIG_HOME/VESK Audio/VESK Library.settings" || fail "the settings don't name $root"
echo "ok: the library's folders and starter instruments are on disk and stored"

read -r x y <<< "$(button OK)"
xdotool mousemove "$x" "$y" click 1
sleep 0.5
kill "${pids[-1]}"; wait "${pids[-1]}" 2> /dev/null; unset 'pids[-1]'

start
sleep 2
import -window root "$PWD/library_prompt_restart.png"
grep -q '^modal ' "$scratch/program.log" && fail "a dialog opened at the second start: $(grep '^modal ' "$scratch/program.log")"
grep -qxF "tooltip $root" "$scratch/program.log" || fail "the second start didn't show the library $root"
echo "ok: a second start shows no prompt and names the library (library_prompt_restart.png)"
echo ok
