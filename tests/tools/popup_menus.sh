# Shared by the desktop scripts that open the program's pop-up menus (sourced after on_screen.sh,
# whose `fail` it uses). The framework shows a menu in a window of its own straight under the root
# (the window manager does not frame it). It gives:
#   root_children              the ids of the windows straight under the root, sorted
#   tallest_new_window BEFORE  the height of the tallest viewable one of them not in BEFORE (0: none)
#   menu_after COMMAND...      runs the command (a click) and waits up to 20 s for a menu to show;
#                              its height is then in $menu_height
#   open_menu WINDOW X Y [BUTTON] clicks there and waits for a menu that stays (below)
root_children() { xwininfo -root -children | awk '/^ +0x/ { print $1 }' | sort; }

tallest_new_window() {
    local id height tallest=0
    for id in $(comm -13 <(echo "$1") <(root_children)); do
        height=$(xwininfo -id "$id" 2> /dev/null | awk '/Map State: IsViewable/ { v = 1 } /^ *Height:/ { h = $2 } END { if (v) print h }')
        [ -n "$height" ] && [ "$height" -gt "$tallest" ] && tallest=$height
    done
    echo "$tallest"
}

# await_menu BEFORE TENTHS: waits up to TENTHS * 0.2 s for a menu not among BEFORE's windows; true
# when one showed, its height half a second later then in $menu_height (0 when it closed again).
await_menu() {
    local i
    for ((i = 0; i < $2; i++)); do
        sleep 0.2
        menu_height=$(tallest_new_window "$1")
        if [ "$menu_height" -gt 20 ]; then
            sleep 0.5
            menu_height=$(tallest_new_window "$1")
            return 0
        fi
    done
    return 1
}

menu_after() {
    local before
    before=$(root_children)
    "$@"
    await_menu "$before" 100 || fail "no menu after: $*"
}

# open_menu WINDOW X Y [BUTTON]: clicks there (a point of the window; BUTTON 1 unless given, 3 for a
# right click) as a person does, holding the button down for a moment, and waits up to 10 s for a
# menu that stays. A press brings the window to the front, and the window manager answers with a
# note of the window's place; the framework closes its menus at such a note (as when the title bar
# is dragged). A person's click lets the note in before the release opens the menu; xdotool's
# instant click opens the menu first. Should a menu still close at once, the click is made again,
# up to five times (a busy machine can answer late more than once).
open_menu() {
    local attempt before button=${4:-1}
    for ((attempt = 1; attempt <= 5; attempt++)); do
        before=$(root_children)
        xdotool mousemove --window "$1" "$2" "$3" mousedown "$button" sleep 0.15 mouseup "$button"
        await_menu "$before" 50 && [ "$menu_height" -gt 20 ] && return 0
    done
    fail "no menu stayed open after five clicks at $2,$3"
}
