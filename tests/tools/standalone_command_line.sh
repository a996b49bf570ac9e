#!/bin/bash
# Starts the standalone program (under the display the tests run with) with each command line of
# a table, lets it open what it opens, presses its window's close button, which saves the state
# into "Vesk Sampler.settings", and reads the template file the saved chunk names
# (state_chunk.py). Each launch runs with a home and settings folder of its own. Then two launches
# must run side by side, and a launch without a display must keep running.
program="$1"
template="$2"
close_window="$3" # asks a window to close, as a window manager's close button does
notice_check="$4" # the program's application object, printing the first alert it shows
tools="$(cd "$(dirname "$0")" && pwd)"
scratch=$(mktemp -d)
"$close_window" --prepare > "$scratch/prepare.log" 2>&1 &
prepare=$!
trap 'kill "$prepare" 2> /dev/null; wait "$prepare" 2> /dev/null; rm -rf "$scratch"' EXIT
for _ in $(seq 1 50); do grep -q ready "$scratch/prepare.log" && break; sleep 0.1; done
failures=0

files="$scratch/My Templates"
mkdir -p "$files/A Folder.vtp"
ln -s "Loop.vtp" "$files/Loop.vtp" # a link to itself
cp "$(dirname "$template")"/*.vin "$files/" # the instruments the template names beside it
cp "$template" "$files/Night Drive.vtp"
cp "$template" "$files/MYTEMPLATE.VTP"
cp "$template" "$files/Night Drive.txt"

# Makes a home, settings folder and library for one launch and prints its folder.
new_home() {
    local home
    home=$(mktemp -d "$scratch/run.XXXXXX")
    mkdir -p "$home/home" "$home/config/VESK Audio" "$home/VESK/Templates" "$home/VESK/VESK Sample Libraries/Instruments"
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="veskLibraryRoot" val="%s"/>\n</PROPERTIES>\n' \
        "$home/VESK" > "$home/config/VESK Audio/VESK Library.settings"
    echo "$home"
}

# Runs the program with the given arguments; prints the "currentTemplateFile" of the saved state
# (empty when it names none) or "no state" / "no window" / "more windows". With KEY set, the
# program runs with that container key instead of its own, and the template the saved state
# carries is unlocked with it: its name and part names are printed after the file.
run() {
    local home
    home=$(new_home)
    if [ -n "$KEY" ]; then
        HOME="$home/home" XDG_CONFIG_HOME="$home/config" VESK_CONTAINER_KEY="$KEY" "$program" "$@" > /dev/null 2>&1 &
    else
        HOME="$home/home" XDG_CONFIG_HOME="$home/config" "$program" "$@" > /dev/null 2>&1 &
    fi
    local pid=$! window=""
    for _ in $(seq 1 60); do
        window=$(xdotool search --pid "$pid" --onlyvisible --name "^VESK Sampler$" 2> /dev/null | head -n 1)
        [ -n "$window" ] && break
        sleep 0.5
    done
    if [ -z "$window" ]; then
        kill "$pid" 2> /dev/null; wait "$pid" 2> /dev/null
        echo "no window"; return
    fi
    sleep 4 # the template opens through the editor's preload
    local others
    others=$(xdotool search --pid "$pid" --onlyvisible --name "." 2> /dev/null | grep -v -x "$window" | wc -l)
    "$close_window" "$window"
    for _ in $(seq 1 40); do
        kill -0 "$pid" 2> /dev/null || break
        sleep 0.25
    done
    kill "$pid" 2> /dev/null; wait "$pid" 2> /dev/null
    if [ "$others" != 0 ]; then echo "more windows"; return; fi
    /usr/bin/python3 - "$home/config/VESK Audio/Vesk Sampler.settings" <<'PY'
import os, sys, xml.etree.ElementTree as ET
sys.path.insert(0, os.environ["TOOLS"])
import state_chunk
try:
    root = ET.parse(sys.argv[1]).getroot()
    value = next(v.get("val") for v in root.iter("VALUE") if v.get("name") == "filterState")
except Exception:
    print("no state"); sys.exit()
summary = state_chunk.read_chunk(os.environ.get("KEY") or None, state_chunk.decode_block(value))
line = summary["attributes"].get("currentTemplateFile", "")
if "template" in summary:
    line += " | " + summary["template"]["name"] + ": " + ", ".join(summary["template"]["parts"])
print(line)
PY
}
export TOOLS="$tools"

# Compares what `run` (or the function named by `runner`) prints for the arguments.
check() {
    local expected="$1"; shift
    local got
    got=$("${runner:-run}" "$@")
    if [ "$got" != "$expected" ]; then
        echo "FAILED: ${runner:-run} $* -> '$got', expected '$expected'"
        failures=$((failures + 1))
    else
        echo "ok: ${runner:-run} $* -> '$got'"
    fi
}

check "$files/Night Drive.vtp" "$files/Night Drive.vtp"   # one argument with blanks: quoted for the program
check "$files/MYTEMPLATE.VTP" "$files/MYTEMPLATE.VTP"
# A folder or a loop of links named as the template opens none, and an alert says why.
check "more windows" "$files/A Folder.vtp"
check "more windows" "$files/Loop.vtp"
check "" "$files/Missing.vtp"
check "" "$files/Night Drive.txt"
check "" '"'
check "" "\"$files/MYTEMPLATE.VTP'"
check "" "$files/MYTEMPLATE.VTP" "$files/MYTEMPLATE.VTP"

# What the alert says: the path and why it wasn't opened.
notice() {
    local home
    home=$(new_home)
    HOME="$home/home" XDG_CONFIG_HOME="$home/config" "$notice_check" "$@" 2> /dev/null
}
runner=notice check "VESK Sampler. This template file is a folder: $files/A Folder.vtp" "$files/A Folder.vtp"
runner=notice check "VESK Sampler. This template file can't be read: too many levels of symbolic links: $files/Loop.vtp" "$files/Loop.vtp"

# The template inside the saved state is the one opened: a template locked with a key of the
# test's own, which the program is given in place of its built-in one, unlocks from the state.
KEY=$(/usr/bin/python3 -c "import secrets; print(secrets.token_hex(32))")
export KEY
printf '%s' '{ "name": "Keyed Song", "tempoBpm": 100, "parts": [ { "name": "Lead" }, { "name": "Bass" } ] }' > "$scratch/keyed.json"
/usr/bin/python3 "$tools/vtp_cipher.py" lock "$KEY" "$scratch/keyed.json" "$files/Keyed Song.vtp"
check "$files/Keyed Song.vtp | Keyed Song: Lead, Bass" "$files/Keyed Song.vtp"
unset KEY

# Two launches run as two processes with a window each.
home="$scratch/twice"
mkdir -p "$home/home" "$home/config/VESK Audio"
HOME="$home/home" XDG_CONFIG_HOME="$home/config" "$program" > /dev/null 2>&1 &
first=$!
HOME="$home/home" XDG_CONFIG_HOME="$home/config" "$program" > /dev/null 2>&1 &
second=$!
windows=0
for _ in $(seq 1 60); do
    windows=0
    for pid in $first $second; do
        xdotool search --pid "$pid" --onlyvisible --name "^VESK Sampler$" > /dev/null 2>&1 && windows=$((windows + 1))
    done
    [ "$windows" = 2 ] && break
    sleep 0.5
done
if [ "$windows" != 2 ] || ! kill -0 "$first" 2> /dev/null || ! kill -0 "$second" 2> /dev/null; then
    echo "FAILED: two launches gave $windows windows"
    failures=$((failures + 1))
else
    echo "ok: two launches, two processes with a window each"
fi
kill "$first" "$second" 2> /dev/null; wait "$first" "$second" 2> /dev/null

# Without a display the program runs on, with no window.
HOME="$home/home" XDG_CONFIG_HOME="$home/config" env -u DISPLAY "$program" > /dev/null 2>&1 &
pid=$!
sleep 5
if kill -0 "$pid" 2> /dev/null; then
    echo "ok: runs without a display"
else
    echo "FAILED: the program ended without a display"
    failures=$((failures + 1))
fi
kill "$pid" 2> /dev/null; wait "$pid" 2> /dev/null

exit $((failures > 0))
