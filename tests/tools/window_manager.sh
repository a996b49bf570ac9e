# Shared by the desktop scripts (sourced once $scratch is set and DISPLAY points at their display):
# `start_window_manager` starts openbox there and waits up to two minutes for it to announce
# itself on the root window (a window mapped before it runs gets no frame and no place in its
# stacking, which a loaded machine makes likely). Its process id is then in $wm_pid. An openbox
# that exits before announcing itself (seen once when a dozen desktops started at the same moment)
# is started again, twice at most, its words in $scratch/openbox.log; false when none announced.
start_window_manager() {
    local attempt _
    for attempt in 1 2 3; do
        openbox > "$scratch/openbox.log" 2>&1 &
        wm_pid=$!
        for _ in $(seq 1 1200); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id" && return 0
            kill -0 "$wm_pid" 2> /dev/null || break
            sleep 0.1
        done
        kill -0 "$wm_pid" 2> /dev/null && return 1 # running, and silent for two minutes: a hang
        sed "s/^/openbox (start $attempt): /" "$scratch/openbox.log" >&2
    done
    return 1
}
