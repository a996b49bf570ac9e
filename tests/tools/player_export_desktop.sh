#!/bin/bash
# The export to the companion player on its own 1600x1200 Xvfb with a window manager: the
# framework's save dialog answered with Return (its suggestion, "Desk Song.veskpack" on the
# desktop), the result alert "Exported to VESK Player" seen and closed with Escape, and the package
# on the desktop. Screenshots go to the folder named by the second argument when given.
set -u
program="$1"
shots="${2:-}"
scratch=$(mktemp -d)
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$scratch/control"

source "$(dirname "$0")/desktop.sh"

"$program" "$scratch/control" > "$scratch/out" 2>&1 &
pid=$!

dialog=$(waitfor "Export to VESK Player as..." 20)
if [ -z "$dialog" ]; then
    fail "the save dialog did not appear"
else
    sleep 0.5
    [ -n "$shots" ] && import -window root "$shots/export-save-dialog.png"
    xdotool windowactivate --sync "$dialog" 2> /dev/null || xdotool windowfocus "$dialog"
    xdotool key Return
    result=$(waitfor "Exported to VESK Player" 20)
    if [ -z "$result" ]; then
        fail "no result alert"
        [ -n "$shots" ] && import -window root "$shots/export-no-result.png"
    else
        sleep 0.3
        [ -n "$shots" ] && import -window root "$shots/export-result.png"
        xdotool windowactivate --sync "$result" 2> /dev/null || xdotool windowfocus "$result"
        xdotool key Escape
    fi
fi

touch "$scratch/control/quit"
wait "$pid"
grep -qx "package on the desktop: yes" "$scratch/out" || fail "$(cat "$scratch/out")"
[ "$failures" -eq 0 ] && echo ok
exit "$failures"
