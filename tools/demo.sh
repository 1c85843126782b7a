#!/usr/bin/env bash
# Installs what is needed, builds, makes the demo course, starts the stand-in content service with it and
# runs the player against it with the course already in its library.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/setup.sh"
bash "$top/tools/build.sh"
demo=$top/.demo
mkdir -p "$demo"
export XDG_DATA_HOME=$demo/data
# The course is made once; adding it is repeated at every start (a course already in the library is left as
# it is), so deleting only the data folder starts with the demo course again. Delete .demo to start afresh.
# Made again, with a fresh library, when the demo's outline changed since: the lessons stored from the old
# one are not prefixes of the new files.
if [ ! -d "$demo/root/packages" ] || [ "$top/tools/make-demo.py" -nt "$demo/root/packages" ]; then
    rm -rf "$demo/root" "$demo/data" "$demo/library"
    echo "Making the demo course with FFmpeg's test sources..."
    /usr/bin/python3 "$top/tools/make-demo.py" --root "$demo/root" >/dev/null
fi
for package in "$demo/root/packages/"*.velmora; do
    "${BUILD_DIR:-$top/build}/tools/velmora-add" "$package" "$demo/library" >/dev/null
done
# "Counting" stored in part, as an interrupted fetch leaves it: it plays from disk, then fetches the rest.
/usr/bin/python3 "$top/tools/store-part.py" "$XDG_DATA_HOME/Velmora/qz5.db" "$demo/root" be0de18d5743708c849ac0a9 0.4
/usr/bin/python3 "$top/service/standin.py" --port 0 --root "$demo/root" --log "$demo/requests.log" >"$demo/port" &
service=$!
# shellcheck source=tools/sound.sh
. "$top/tools/sound.sh"
trap 'kill $service 2>/dev/null || true; stop_sound_server' EXIT
ensure_sound_server "$demo/sound" || true
for _ in $(seq 50); do grep -q PORT "$demo/port" 2>/dev/null && break; sleep 0.1; done
port=$(awk '/PORT/ {print $2}' "$demo/port")
# The player keeps the desktop's proxy configuration; the stand-in answers for the .test hosts.
export http_proxy=http://127.0.0.1:$port no_proxy=127.0.0.1,localhost
echo "Stand-in service on port $port; player data in $XDG_DATA_HOME"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: starting the player under Xvfb (set DISPLAY to see it)."
    exec_cmd=(xvfb-run -a -s "-screen 0 1600x1000x24")
else
    exec_cmd=()
fi
"${exec_cmd[@]}" "${BUILD_DIR:-$top/build}/velmora"
