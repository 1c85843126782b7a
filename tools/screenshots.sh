#!/usr/bin/env bash
# Takes the README's screenshots of the player on the demo course, in English and Persian, inside a private
# desktop session (tools/session.sh). Needs the build and the demo course: run tools/demo.sh once first.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${DISPLAY:-}" ] || [ "${1:-}" != inside ]; then
    exec bash "$top/tools/session.sh" bash "$0" inside
fi
build=${BUILD_DIR:-$top/build}
work=$(mktemp -d /tmp/velmora-shots.XXXXXX)
mkdir -p "$top/docs/screenshots"
for lang in English Farsi; do
    short=$([ "$lang" = English ] && echo en || echo fa)
    export XDG_DATA_HOME=$work/data-$lang
    "$build/tools/velmora-add" "$top/.demo/root/packages/"*.velmora "$work/library-$lang" >/dev/null
    # The language chosen in advance, so the first-start question does not come.
    /usr/bin/python3 -c "import sqlite3,sys; d=sqlite3.connect(sys.argv[1]); \
d.execute(\"REPLACE INTO configs (key, val) VALUES ('plang', ?)\", (sys.argv[2].encode(),)); d.commit()" \
        "$XDG_DATA_HOME/Velmora/qz5.db" "$lang"
    /usr/bin/python3 "$top/tools/store-part.py" "$XDG_DATA_HOME/Velmora/qz5.db" "$top/.demo/root" \
        be0de18d5743708c849ac0a9 0.4
    /usr/bin/python3 "$top/service/standin.py" --port 0 --root "$top/.demo/root" >"$work/port" &
    service=$!
    for _ in $(seq 50); do grep -q PORT "$work/port" 2>/dev/null && break; sleep 0.1; done
    port=$(awk '/PORT/ {print $2}' "$work/port")
    export http_proxy=http://127.0.0.1:$port no_proxy=127.0.0.1,localhost
    # Faults of the download hosts, set through the stand-in's control interface.
    hosts() { curl -s --noproxy '*' -X POST -d "$1" "http://127.0.0.1:$port/__control/config" >/dev/null; }
    "$build/velmora" &
    app=$!
    sleep 4
    xdotool windowmove "$(xdotool search --pid $app | tail -1)" 0 0
    sleep 1
    shot() { import -window root -crop 900x600+0+0 "$top/docs/screenshots/$short-$1.png"; }
    shot idle
    xdotool mousemove 240 450 click 1; sleep 0.5   # into the window, then by keyboard to the course
    for _ in $(seq 10); do xdotool key Tab; sleep 0.1; done; sleep 0.5
    shot keyboard
    xdotool mousemove 800 86 click 1; sleep 3   # the course
    shot course
    xdotool mousemove 840 87 click 1; sleep 1   # its first segment
    xdotool mousemove 810 123 click 1; sleep 5  # its first lesson
    xdotool mousemove 300 300; sleep 1
    shot playing
    xdotool key c; sleep 3   # subtitles on, in the interface's language
    xdotool mousemove 310 300; sleep 0.5
    shot subtitles
    sleep 18   # played to its end: Replay and Next lesson over the last picture, the row checked
    xdotool mousemove 300 300; sleep 0.5
    shot end
    hosts '{"dl_status": 583}'
    xdotool mousemove 810 221 click 1; sleep 3  # the second lesson: its hosts refuse it
    shot expired
    hosts '{"dl_status": null, "dl_rate": 40000}'
    xdotool mousemove 810 158 click 1; sleep 3  # again, slowly fetched
    xdotool mousemove 300 300; sleep 1
    shot loading
    xdotool mousemove 810 281 click 1; sleep 1  # the segment behind the quiz
    xdotool mousemove 810 318 click 1; sleep 2  # its first lesson, locked until the quiz is passed
    shot locked
    xdotool mousemove 700 194 click 1; sleep 1  # the reading
    xdotool mousemove 300 590; sleep 5
    shot text
    xdotool mousemove 700 229 click 1; sleep 1  # the quiz
    xdotool mousemove 300 590; sleep 5
    shot exam
    xdotool mousemove 273 250 click 1; sleep 1  # Start exam
    xdotool mousemove 300 590; sleep 5
    shot exam-running
    # Ended without answers: failed, with the retake wait. (The passed page, en-exam-passed.png and
    # fa-exam-passed.png, needs the right options clicked where the shuffle put them: taken by hand.)
    xdotool mousemove 300 400; for _ in $(seq 15); do xdotool click 5; done; sleep 0.5
    xdotool mousemove 275 507 click 1; sleep 1   # End exam, above the countdown
    shot exam-unanswered   # asked first: the questions are left unanswered
    xdotool mousemove "$([ "$lang" = English ] && echo 533 || echo 367)" 339 click 1; sleep 1   # End anyway
    xdotool mousemove 300 590; sleep 4
    shot exam-failed
    # The quiz passed, as the service says at the next opening: the lessons behind it open.
    passed=$(/usr/bin/python3 -c "import json,glob; print(json.dumps([e['_id'] for f in glob.glob('$top/.demo/root/courses/*/*.json') \
if not f.endswith('user.json') for e in json.load(open(f))['data'] if e.get('type') == 'exm']))")
    hosts "{\"refresh_lcn\": {\"exams\": $passed}, \"dl_rate\": null}"
    back=$([ "$lang" = English ] && echo 573 || echo 876)
    xdotool mousemove "$back" 29 click 1; sleep 2  # back to the library (the arrow is mirrored in Persian)
    xdotool mousemove 800 86 click 1; sleep 3   # the course again
    xdotool mousemove 810 127 click 1; sleep 1  # the segment behind the quiz
    xdotool mousemove 810 199 click 1; sleep 4  # its sound lesson
    xdotool mousemove 300 300; sleep 1
    shot audio
    xdotool mousemove "$back" 29 click 1; sleep 2  # the list says where the course was left
    # Its menu starts with Continue; it opens towards the reading direction's end, clear of the row's text.
    xdotool mousemove "$([ "$lang" = English ] && echo 800 || echo 565)" 86 click 3; sleep 1
    shot continue
    xdotool key Down Return; sleep 5               # continued: the lesson where it was left
    xdotool mousemove 300 300; sleep 1
    shot stored   # the rows' marks of what is on disk, the course's bytes and Continue in the head
    kill $app $service
    wait $app $service 2>/dev/null || true
done

# The download list (one entry refused with 498, one being fetched slowly, two waiting; then paused) and the
# settings page, with a window that is always open.
for lang in English Farsi; do
    short=$([ "$lang" = English ] && echo en || echo fa)
    export XDG_DATA_HOME=$work/lists-$lang
    "$build/tools/velmora-add" "$top/.demo/root/packages/"*.velmora "$work/lists-library" >/dev/null
    /usr/bin/python3 - "$XDG_DATA_HOME/Velmora/qz5.db" "$lang" "$top/.demo/root/media" <<'PY'
import os, sqlite3, sys
db, lang, media = sys.argv[1:4]
d = sqlite3.connect(db)
for key, value in (("plang", lang), ("dlfrom", "0"), ("dltill", "24")):
    d.execute("REPLACE INTO configs (key, val) VALUES (?, ?)", (key, value.encode()))
lid, cid = d.execute("SELECT lid, cid FROM courses").fetchone()
for mid, name in (("07891cf9a28129b1af4b5d97", "Colour bars"), ("f1120923699b5f78101f59cd", "Colours and motion"),
                  ("be0de18d5743708c849ac0a9", "Counting"), ("48e8d5e93ab4da9f248c6fb5", "A chord to listen to")):
    size = os.path.getsize(os.path.join(media, mid + ".mp4"))
    d.execute("INSERT INTO downloads (lid, cid, mid, low, size, name) VALUES (?, ?, ?, 0, ?, ?)",
              (lid, cid, bytes.fromhex(mid), size, name))
d.commit()
PY
    /usr/bin/python3 "$top/service/standin.py" --port 0 --root "$top/.demo/root" >"$work/port" &
    service=$!
    for _ in $(seq 50); do grep -q PORT "$work/port" 2>/dev/null && break; sleep 0.1; done
    port=$(awk '/PORT/ {print $2}' "$work/port")
    curl -s --noproxy '*' -X POST -d '{"dl_rate": 60000, "dl_status": 498, "dl_status_times": 1}' \
        "http://127.0.0.1:$port/__control/config" >/dev/null
    export http_proxy=http://127.0.0.1:$port no_proxy=127.0.0.1,localhost
    "$build/velmora" &
    app=$!
    sleep 4
    xdotool windowmove "$(xdotool search --pid $app | tail -1)" 0 0
    sleep 1
    shot() { import -window root -crop "${2:-900}x600+0+0" "$top/docs/screenshots/$short-$1.png"; }
    # Header buttons and the first entry's error icon; the panel mirrors in Persian.
    at() { [ "$lang" = English ] && echo "$1" || echo $((1450 - $1)); }
    xdotool mousemove "$(at 843)" 30 click 1; sleep 2   # "Scheduled Downloads"
    xdotool mousemove 300 300; sleep 1
    shot downloads
    xdotool mousemove "$(at 876)" 86; sleep 2           # the refused entry's tool tip
    shot downloads-error 1300   # the tool tip reaches past the window
    xdotool mousemove "$(at 843)" 30 click 1; sleep 1   # pause
    xdotool mousemove 300 300; sleep 1
    shot downloads-paused
    xdotool mousemove "$(at 573)" 30 click 1; sleep 1   # back to the courses
    xdotool mousemove "$(at 873)" 30 click 1; sleep 1   # "Settings"
    xdotool mousemove 300 300; sleep 1
    shot settings
    xdotool mousemove "$(at 700)" 300; for _ in $(seq 25); do xdotool click 5; done; sleep 0.5
    shot settings-keys   # the end of the page: the keys
    kill $app $service
    wait $app $service 2>/dev/null || true
done
rm -rf "$work"
