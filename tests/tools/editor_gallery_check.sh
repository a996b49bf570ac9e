#!/usr/bin/env bash
# The editor gallery as a smoke check:
#
#   editor_gallery_check.sh PROGRAM TEMPLATE [SKIN] FOLDER
#
# runs editor-gallery.sh into FOLDER in a session of its own and then reads its index: every view
# that must differ from the one before does (in more than a few pixels), the main window is 1240 x
# 1000 in every view, every view was reached (or is one still to be built), the program quit by
# itself when its window was closed, and nothing the gallery started is still running.
set -u

program="$1"
template="$2"
if [ $# -ge 4 ]; then skin="$3"; folder="$4"; else skin=""; folder="$3"; fi
mkdir -p "$folder"
failures=0
problem() { echo "FAIL: $*"; failures=$((failures + 1)); }

setsid -w bash "$(dirname "$0")/editor-gallery.sh" "$program" "$template" "$folder" ${skin:+"$skin"} \
    > "$folder/gallery.log" 2>&1 &
gallery=$!
own=$(ps -o sid= -p $$ | tr -d ' ')
for _ in $(seq 1 50); do
    session=$(ps -o sid= -p "$gallery" | tr -d ' ')
    [ "$session" != "$own" ] && break
    sleep 0.1
done
[ "$session" != "$own" ] || problem "the gallery did not get a session of its own"
wait "$gallery"
status=$?
cat "$folder/gallery.log"
[ "$status" = 0 ] || problem "the gallery ended with status $status"

# Whatever is left of the gallery's session (its display, window manager, JACK server, program).
sleep 1
left=""
[ "$session" != "$own" ] && left=$(ps -o pid=,args= -s "$session" 2> /dev/null)
[ -z "$left" ] || problem "processes left running: $left"
[ -z "$left" ] || kill $(awk '{ print $1 }' <<< "$left") 2> /dev/null

index="$folder/index.txt"
[ -s "$index" ] || { problem "no index"; exit 1; }
previous=""
views=0
while IFS=$'\t' read -r number view file size differs; do
    case "$file" in
        *.png)
            views=$((views + 1))
            [ "$size" = 1240x1000 ] || problem "$number $view: the window is $size"
            if [ "$differs" = yes ] && [ -n "$previous" ]; then
                d=$(compare -metric AE "$folder/$previous" "$folder/$file" null: 2>&1 | awk '{ print int($1) }')
                [ "${d:-0}" -gt 20 ] || problem "$number $view looks like the view before it ($d pixels differ)"
            fi
            previous="$file"
            ;;
        "not built yet") ;;
        "the program ended by itself, status 0") ;;
        *) problem "$number $view: $file" ;;
    esac
done < "$index"
grep -q "^[0-9]*	quit	" "$index" || problem "the index has no quit line"
echo "$views pictures, $(grep -c 'not built yet' "$index") views not built yet, $failures problems"
[ "$failures" = 0 ] && echo ok
exit "$failures"
