#!/bin/sh
# Starts the standalone program with a template on its command line (under the display the tests
# run with), waits for its window and checks that the program is still running, then quits it.
program="$1"
template="$2"
"$program" "$template" > /dev/null 2>&1 &
pid=$!
for _ in $(seq 1 40); do
    if xdotool search --name "^VESK Sampler$" > /dev/null 2>&1; then
        sleep 2
        if kill -0 "$pid" 2> /dev/null; then
            kill "$pid"
            wait "$pid" 2> /dev/null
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
