# Shared by the scripts whose program plays through a JACK server of its own (the dummy driver,
# 48 kHz, periods of 512): sourced after `scratch` and XDG_CONFIG_HOME are set. It gives
#   start_dummy_jack NAME   starts the server under a name of this run's own (exported, with
#                           auto-start off, so the program and JACK's tools find it), its output in
#                           $scratch/jackd.log, its process id in $jack_pid, and waits up to 20 s
#                           for its playback ports
#   choose_jack_for_program writes the program's settings file choosing JACK's "system" ports at
#                           the server's rate and period, as the program reads it at start
#   stop_dummy_jack         ends the server, after its clients: asked to, it can take minutes
#                           once a client has gone, so after 5 s it is ended outright
#   end_program_then_jack   for on_screen.sh's scripts, at exit: ends the process started last
#                           (the program), the same way, and then the server
start_dummy_jack() {
    export JACK_DEFAULT_SERVER="vesk-$1-$$-$RANDOM" JACK_NO_START_SERVER=1
    # A long client time-out, so that a machine busy with other work does not get the program
    # thrown off the server.
    jackd -n "$JACK_DEFAULT_SERVER" -t 10000 -d dummy -r 48000 -p 512 > "$scratch/jackd.log" 2>&1 &
    jack_pid=$!
    # Up to a minute: a machine busy with other work can take long to start the server.
    for _ in $(seq 1 300); do
        jack_lsp 2> /dev/null | grep -q system:playback_1 && break
        sleep 0.2
    done
    jack_lsp 2> /dev/null | grep -q system:playback_1 ||
        { echo "--- jackd's output"; grep -v '^Copyright\|^jackdmp\|free software\|COPYING' "$scratch/jackd.log"; } >&2
}

choose_jack_for_program() {
    mkdir -p "$XDG_CONFIG_HOME/VESK Audio"
    cat > "$XDG_CONFIG_HOME/VESK Audio/Vesk Sampler.settings" << 'EOF_SETTINGS'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""
                 audioDeviceRate="48000.0" audioDeviceBufferSize="512" audioDeviceOutChans="11"/>
  </VALUE>
</PROPERTIES>
EOF_SETTINGS
}

# Asks a process to end and ends it outright when it has not after 5 s.
end_within_five_seconds() {
    local _
    kill "$1" 2> /dev/null
    for _ in $(seq 1 50); do
        kill -0 "$1" 2> /dev/null || break
        sleep 0.1
    done
    kill -KILL "$1" 2> /dev/null
    wait "$1" 2> /dev/null
}

stop_dummy_jack() {
    [ -n "${jack_pid:-}" ] || return 0
    end_within_five_seconds "$jack_pid"
}

end_program_then_jack() {
    end_within_five_seconds "${pids[${#pids[@]} - 1]}"
    stop_dummy_jack
}
