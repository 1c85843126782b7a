#!/usr/bin/env bash
# Runs a command inside a private desktop session: a clocked PulseAudio sink (real-time audio without a
# sound card), an Xvfb display and a D-Bus session bus. Everything is stopped when the command ends.
set -euo pipefail
dir=$(mktemp -d /tmp/velmora-session.XXXXXX)
export XDG_RUNTIME_DIR=$dir/xdg HOME=$dir/home
mkdir -p -m700 "$XDG_RUNTIME_DIR" "$HOME"

cleanup() {
    pulseaudio --kill >/dev/null 2>&1 || true
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" >/dev/null 2>&1 || true
    rm -rf "$dir"
}
trap cleanup EXIT

pulseaudio --daemonize=yes --exit-idle-time=-1 --disallow-exit=yes -n --log-target=file:"$dir/pulse.log" \
    --load="module-native-protocol-unix auth-anonymous=1" \
    --load="module-pipe-sink sink_name=ci_out file=$dir/sink.fifo rate=48000 channels=2 use_system_clock_for_timing=yes" \
    </dev/null
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl set-default-sink ci_out

# Xvfb picks a free display itself and writes its number once it accepts clients: sessions started side by
# side never share one.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
if [ ! -s "$dir/display" ]; then
    echo "session: Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
fi
export DISPLAY=:$(head -n1 "$dir/display")

dbus-run-session -- "$@"
