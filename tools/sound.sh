# Sourced by scripts that run the player for a person (the demo): makes sure a sound server answers.
# ensure_sound_server DIR: when no PulseAudio server answers (over SSH, in a container), starts a private one
# with its socket in DIR that plays into a silent, clocked sink, points PULSE_SERVER at it, says so in one
# line and sets sound_server_pid; stop_sound_server ends it.
ensure_sound_server() {
    sound_server_pid=
    pactl info >/dev/null 2>&1 && return 0
    local dir=$1
    mkdir -p -m700 "$dir"
    rm -f "$dir/native"
    HOME=$dir XDG_RUNTIME_DIR=$dir pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit=yes -n \
        --log-target=file:"$dir/pulse.log" \
        --load="module-native-protocol-unix auth-anonymous=1 socket=$dir/native" \
        --load="module-null-sink sink_name=silent" </dev/null >/dev/null 2>&1 &
    sound_server_pid=$!
    export PULSE_SERVER=unix:$dir/native
    for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
    if ! pactl info >/dev/null 2>&1; then
        echo "No sound server answers and a private one could not start (see $dir/pulse.log): lessons will not play."
        return 1
    fi
    pactl set-default-sink silent
    echo "No sound server answered: started a private one that plays into silence."
}

# Ends the private server and waits until it has gone: it writes into its folder while it exits.
stop_sound_server() {
    [ -n "${sound_server_pid:-}" ] || return 0
    kill "$sound_server_pid" 2>/dev/null || true
    wait "$sound_server_pid" 2>/dev/null || true
    sound_server_pid=
}
