# Shared by the desktop scripts that open the program's pop-up menus (sourced after on_screen.sh,
# whose `fail` it uses). The framework shows a menu in a window of its own straight under the root
# (the window manager does not frame it). It gives:
#   root_children              the ids of the windows straight under the root, sorted
#   tallest_new_window BEFORE  the height of the tallest viewable one of them not in BEFORE (0: none)
#   menu_after COMMAND...      runs the command (a click) and waits up to 20 s for a menu to show;
#                              its height is then in $menu_height
root_children() { xwininfo -root -children | awk '/^ +0x/ { print $1 }' | sort; }

tallest_new_window() {
    local id height tallest=0
    for id in $(comm -13 <(echo "$1") <(root_children)); do
        height=$(xwininfo -id "$id" 2> /dev/null | awk '/Map State: IsViewable/ { v = 1 } /^ *Height:/ { h = $2 } END { if (v) print h }')
        [ -n "$height" ] && [ "$height" -gt "$tallest" ] && tallest=$height
    done
    echo "$tallest"
}

menu_after() {
    local before i
    before=$(root_children)
    "$@"
    for ((i = 0; i < 100; i++)); do
        sleep 0.2
        menu_height=$(tallest_new_window "$before")
        if [ "$menu_height" -gt 20 ]; then
            sleep 0.5
            menu_height=$(tallest_new_window "$before")
            return 0
        fi
    done
    fail "no menu after: $*"
}
