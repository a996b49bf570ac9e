#!/bin/sh
# Starts the standalone program with a template on its command line (under the display the tests
# run with), waits for its window and checks that the program is still running, then quits it.
# It runs with a home and settings folder of its own, whose library settings name a library: the
# program seeds it from the starter content beside its executable.
program="$1"
template="$2"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home"
export XDG_CONFIG_HOME="$scratch/config"
library="$scratch/Music/VESK"
mkdir -p "$HOME" "$XDG_CONFIG_HOME/VESK Audio" "$library/Templates" "$library/VESK Sample Libraries/Instruments"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="veskLibraryRoot" val="%s"/>\n</PROPERTIES>\n' \
    "$library" > "$XDG_CONFIG_HOME/VESK Audio/VESK Library.settings"

"$program" "$template" > /dev/null 2>&1 &
pid=$!
for _ in $(seq 1 40); do
    if xdotool search --name "^VESK Sampler$" > /dev/null 2>&1; then
        sleep 2
        if kill -0 "$pid" 2> /dev/null; then
            kill "$pid"
            wait "$pid" 2> /dev/null
            starter="$(dirname "$program")/StarterContent"
            for item in "$starter"/Instruments/*.vin "$starter"/"Extra Instruments"/*.vin; do
                if ! cmp -s "$item" "$library/VESK Sample Libraries/Instruments/$(basename "$item")"; then
                    echo "the starter instrument $(basename "$item") was not copied into the library"
                    exit 1
                fi
            done
            for item in "$starter"/Templates/*/; do
                if [ ! -d "$library/Templates/$(basename "$item")" ]; then
                    echo "the starter template $(basename "$item") was not copied into the library"
                    exit 1
                fi
            done
            exit 0
        fi
        echo "the program ended after opening its window"
        exit 1
    fi
    sleep 0.5
done
echo "no window appeared"
kill "$pid" 2> /dev/null
exit 1
