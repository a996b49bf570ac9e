# Shared by the desktop scripts: `await_window_manager` waits up to 20 s for the window manager
# just started on $DISPLAY to announce itself on the root window (a window mapped before it runs
# gets no frame and no place in its stacking, which a loaded machine makes likely).
await_window_manager() {
    local _
    for _ in $(seq 1 200); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id" && return 0
        sleep 0.1
    done
    return 1
}
