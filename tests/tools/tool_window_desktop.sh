#!/bin/bash
# The States window on a desktop with a window manager (openbox on its own 1600x1200 Xvfb): typed
# into with xdotool and saved with Return, opened a second time (still one window), closed through
# the title bar (wmctrl's close, as the window manager's close button does). As a plug-in the window
# carries the always-on-top hint and stays above the editor after a click on the editor; as the
# standalone program it carries no such hint. Screenshots go to the folder named by the second
# argument when given.
set -u
program="$1"
shots="${2:-}"
scratch=$(mktemp -d)
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config"
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
source "$(dirname "$0")/scratch_library.sh"
use_scratch_library "$scratch"

source "$(dirname "$0")/desktop.sh"

count() { xdotool search --name "^$1\$" 2> /dev/null | wc -l; }

stackedAbove() # window a, window b: true when a is above b in the window manager's stacking
{
    local list
    list=$(xprop -root _NET_CLIENT_LIST_STACKING | tr -d ',' | cut -d'#' -f2)
    local ia ib i=0
    for w in $list; do
        [[ $w == 0x* ]] || continue # not yet set: the window manager's answer is still to come
        [ $((w)) -eq $(($1)) ] && ia=$i
        [ $((w)) -eq $(($2)) ] && ib=$i
        i=$((i + 1))
    done
    [ -n "${ia:-}" ] && [ -n "${ib:-}" ] && [ "$ia" -gt "$ib" ]
}

carriesAbove() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }

for kind in vst3 standalone; do
    control="$scratch/$kind"
    mkdir -p "$control"
    "$program" "$kind" "$control" > "$control/out" 2>&1 &
    pid=$!
    states=$(waitfor States)
    editor=$(waitfor "VESK Editor")
    if [ -z "$states" ] || [ -z "$editor" ]; then
        fail "$kind: the editor and its States window did not appear"
        kill "$pid"
        continue
    fi
    sleep 0.5

    if [ "$kind" = vst3 ]; then
        within 30 carriesAbove "$states" || fail "vst3: the States window carries no always-on-top hint"
        clickat "$editor" 300 20
        sleep 0.5
        within 30 stackedAbove "$states" "$editor" || fail "vst3: a click on the editor put it above the States window"
    else
        ! carriesAbove "$states" || fail "standalone: the States window carries the always-on-top hint"
    fi

    # The name field, then Danger and Return. The editor takes the keyboard focus once it is on the
    # screen, which raises it over a standalone's States window: the States window is brought back
    # first, as a user would click it.
    sleep 0.5
    xdotool windowactivate --sync "$states" 2> /dev/null
    clickat "$states" 100 368
    sleep 0.3
    xdotool type --delay 40 Danger
    xdotool key Return
    sleep 0.5
    [ -n "$shots" ] && import -window root "$shots/states-$kind.png"

    touch "$control/open"
    within 60 test -e "$control/opened"
    sleep 0.3
    [ "$(count States)" -eq 1 ] || fail "$kind: a second open gave $(count States) States windows"

    # By id: the framework names its windows only in a WM_NAME of type UTF8_STRING, which wmctrl
    # does not read, so "wmctrl -c States" finds no window of that title.
    wmctrl -i -c "$(xdotool search --name '^States$' | head -1)"
    within 60 test "$(count States)" -eq 0
    [ "$(count States)" -eq 0 ] || fail "$kind: the title-bar close left the States window"
    [ -n "$shots" ] && import -window root "$shots/closed-$kind.png"

    touch "$control/quit"
    wait "$pid"
    grep -qx "states: Danger" "$control/out" || fail "$kind: the states saved were $(grep states: "$control/out")"
    grep -qx "tool windows open: 0" "$control/out" || fail "$kind: $(grep 'tool windows' "$control/out")"
done

[ "$failures" -eq 0 ] && echo ok
exit "$failures"
