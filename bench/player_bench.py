#!/usr/bin/env python3
"""The whole player (window, player area, surface, control bar on the real engine: bench/player_bench)
playing the 720p reference clip for 20 s into a 1280x720 player area, side by side with the engine alone
(tools/velmora-play, the same clip and view size) and with mpv drawing the same clip at the same size and
scaling into an X window. Prints one table with the ratios, the goals and whether they are met; every
figure is the median of --runs runs, the cases taking turns.

Run inside the private session (an Xvfb display, a clocked PulseAudio sink, a session bus):

    bash tools/session.sh /usr/bin/python3 bench/player_bench.py --build build [--runs 3]

The reference clips are those of bench/engine_bench.py (made once into <build>/bench-media). mpv is
optional (apt-get install mpv); without it its columns read "n/a". On Xvfb the OpenGL path runs on
llvmpipe, so its figure is the CPU cost of OpenGL in software: a worst case, reported, not a goal.
"""

import argparse
import json
import os
import shutil
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import engine_bench as eb  # noqa: E402

SECONDS = eb.PLAY_SECONDS
VIEW = eb.VIEW


def player(program: Path, course, name: str, extra=()):
    mid, size = course.entries[name]
    args = [str(program), "--folder", str(course.folder), "--lid", eb.LID.hex(), "--cid", eb.CID.hex(),
            "--id", mid.hex(), "--size", str(size), "--view", VIEW, "--seconds", str(SECONDS), *extra]
    # The content service is not there: the course opens from what is stored, as offline.
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", http_proxy="http://127.0.0.1:9")
    cpu, rss, wall, out, code = eb.measured(args, env=env, stdout=eb.subprocess.PIPE)
    if code != 0:
        raise RuntimeError(f"player_bench failed on {name} ({code})")
    report = json.loads(out.strip().splitlines()[-1])
    return {"cpu": cpu, "rss": rss, "painted": report["painted"], "area": report["area"]}


def engine(tool: Path, course, name: str, extra=()):
    return eb.velmora(tool, course, name, extra=extra)


def mpv_window(clip: Path):
    if not shutil.which("mpv") or not os.environ.get("DISPLAY"):
        return None
    w, h = VIEW.split("x")
    args = ["mpv", "--no-config", "--vo=x11", f"--geometry={w}x{h}", "--ao=pulse", f"--length={SECONDS}",
            "--really-quiet", f"--vf=lavfi=[{eb.SCALE},format=bgra]", str(clip)]
    cpu, rss, _, _, _ = eb.measured(args)
    return {"cpu": cpu, "rss": rss}


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", type=Path, default=eb.SOURCE / "build")
    parser.add_argument("--media", type=Path)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    build = args.build.resolve()
    program = build / "bench" / "player_bench"
    tool = build / "tools" / "velmora-play"
    for needed in (program, tool):
        if not needed.exists():
            print(f"no {needed}: build the player_bench and velmora-play targets first", file=sys.stderr)
            return 2
    if not os.environ.get("DISPLAY"):
        print("no DISPLAY: run inside tools/session.sh", file=sys.stderr)
        return 2
    clips = eb.make_clips((args.media or build / "bench-media").resolve())
    work = Path(tempfile.mkdtemp(prefix="velmora-player-bench-"))
    try:
        course = eb.Course(work, clips)
        samples = {}

        def add(key, value):
            samples.setdefault(key, []).append(value)

        for run in range(args.runs):
            print(f"run {run + 1} of {args.runs} ...", file=sys.stderr, flush=True)
            p = player(program, course, "720p")
            add("cpu player", p["cpu"])
            add("rss player", p["rss"])
            add("painted", p["painted"])
            p = player(program, course, "720p", ["--side"])
            add("cpu player side", p["cpu"])
            e = engine(tool, course, "720p")
            add("cpu engine", e["cpu"])
            add("rss engine", e["rss"])
            m = mpv_window(clips["720p"])
            add("cpu mpv", m and m["cpu"])
            add("rss mpv", m and m["rss"])
            p = player(program, course, "720p", ["--gpu"])
            add("cpu player gl", p["cpu"])
            e = engine(tool, course, "720p", ["--gpu"])
            add("cpu engine gl", e["cpu"])

        med = {key: eb.median(values) for key, values in samples.items()}
        per = {key: (value / SECONDS if value is not None and key.startswith("cpu") else value)
               for key, value in med.items()}
        rows = []

        def row(case, value, engine_value, mpv_value, goal="", met=""):
            rows.append((case, eb.fmt(value), eb.fmt(engine_value), eb.fmt(mpv_value),
                         eb.fmt(eb.ratio(value, engine_value), 2), eb.fmt(eb.ratio(value, mpv_value), 2), goal, met))

        r_engine = eb.ratio(per["cpu player"], per["cpu engine"])
        r_mpv = eb.ratio(per["cpu player"], per["cpu mpv"])
        met = "n/a" if r_engine is None else ("yes" if r_engine <= 1.15 else "no")
        if r_mpv is not None:
            met += ", " + ("yes" if r_mpv < 1 else "no")
        row("CPU s / media s, 720p, player area 1280x720, CPU path", per["cpu player"], per["cpu engine"],
            per["cpu mpv"], "<= 1.15 x engine, < mpv", met)
        row("  same, side panel open beside it", per["cpu player side"], per["cpu engine"], per["cpu mpv"])
        row("  same, OpenGL path (llvmpipe)", per["cpu player gl"], per["cpu engine gl"], per["cpu mpv"])
        rows.append(("peak memory MiB, 720p", eb.fmt(med["rss player"], 1), eb.fmt(med["rss engine"], 1),
                     eb.fmt(med["rss mpv"], 1), eb.fmt(eb.ratio(med["rss player"], med["rss engine"]), 2),
                     eb.fmt(eb.ratio(med["rss player"], med["rss mpv"]), 2), "", ""))
        rows.append(("pictures painted in 20 s", eb.fmt(med["painted"], 0), "", "", "", "", "", ""))

        eb.print_table(("case", "player", "engine", "mpv", "/engine", "/mpv", "goal", "met"), rows)
        print(f"\nmedians of {args.runs} runs of {SECONDS} s; player: the whole program under Xvfb (xcb), side "
              f"panel closed unless said; engine: velmora-play into {VIEW}; mpv: --vo=x11 at {VIEW} with the "
              "same scale filter, --ao=pulse")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
