#!/usr/bin/env python3
"""Benchmarks of the playback engine, measured through tools/velmora-play, side by side with FFmpeg
(the floor: the same decoding and scaling work and nothing else) and mpv (what a user would run
instead). Prints one table; every figure is the median of --runs runs, the cases taking turns.

Run inside the private session, which gives the engine a real-time audio device:

    bash tools/session.sh /usr/bin/python3 bench/engine_bench.py --build build [--runs 3] [--skip-fetch]

Reference clips are made once into --media (default <build>/bench-media): 60 s of H.264 (CRF 23,
keyint 60, yuv420p) and AAC stereo 48 kHz at 854x480, 1280x720 and 1920x1080, MP4 with the index at
the front, plus the 720p clip's sound alone and, for the streaming fetch, a clip of about 300 MB.
mpv is optional: without it its columns read "n/a".
"""

import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent
LID = bytes.fromhex("0b0e0c0d0a0b0c0d0e0f1011")
CID = bytes.fromhex("0c0c0c0c0c0c0c0c0c0c0c0c")
SIZES = {"480p": (854, 480), "720p": (1280, 720), "1080p": (1920, 1080)}
VIEW = "1280x720"
PLAY_SECONDS = 20
FPS = 30  # the reference clips' picture rate
SCALE = "scale=1280:720:flags=bicubic:force_original_aspect_ratio=decrease"


def run_quiet(args, **kwargs):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kwargs)


def make_clips(media: Path) -> dict:
    media.mkdir(parents=True, exist_ok=True)
    clips = {}
    for name, (w, h) in SIZES.items():
        path = media / f"clip-{name}.mp4"
        if not path.exists():
            print(f"making {path.name} ...", file=sys.stderr, flush=True)
            run_quiet(["ffmpeg", "-v", "error", "-y",
                       "-f", "lavfi", "-i", f"testsrc2=size={w}x{h}:rate=30:duration=60",
                       "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=60",
                       "-c:v", "libx264", "-crf", "23", "-g", "60", "-pix_fmt", "yuv420p",
                       "-c:a", "aac", "-ac", "2", "-ar", "48000", "-movflags", "+faststart",
                       str(path) + ".part.mp4"])
            os.replace(str(path) + ".part.mp4", path)
        clips[name] = path
    audio = media / "clip-audio.m4a"
    if not audio.exists():
        run_quiet(["ffmpeg", "-v", "error", "-y", "-i", str(clips["720p"]), "-vn", "-c:a", "copy",
                   "-movflags", "+faststart", str(audio) + ".part.m4a"])
        os.replace(str(audio) + ".part.m4a", audio)
    clips["audio"] = audio
    big = media / "clip-300mb.mp4"
    if not big.exists():
        print(f"making {big.name} ...", file=sys.stderr, flush=True)
        # Nearly lossless pictures make a large file quickly.
        run_quiet(["ffmpeg", "-v", "error", "-y",
                   "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=60",
                   "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=60",
                   "-c:v", "libx264", "-preset", "ultrafast", "-qp", "2", "-g", "60", "-pix_fmt", "yuv420p",
                   "-c:a", "aac", "-ac", "2", "-movflags", "+faststart", str(big) + ".part.mp4"])
        os.replace(str(big) + ".part.mp4", big)
    clips["big"] = big
    return clips


def header(mid: bytes) -> bytes:
    head = bytearray(184)
    head[0] = 3
    head[1:13] = LID
    head[13:25] = mid
    return bytes(head)


def entry_id(n: int) -> bytes:
    return bytes([0xe0 + n] + [n] * 11)


class Course:
    """A storage folder holding complete media files for velmora-play."""

    def __init__(self, root: Path, clips: dict):
        self.folder = root / "course"
        self.folder.mkdir(parents=True, exist_ok=True)
        self.entries = {}
        for n, name in enumerate(["480p", "720p", "1080p", "audio"]):
            mid = entry_id(n)
            target = self.folder / f"{mid.hex()}.orvo"
            size = clips[name].stat().st_size
            if not target.exists() or target.stat().st_size != size + 184:
                with open(target, "wb") as out, open(clips[name], "rb") as src:
                    out.write(header(mid))
                    shutil.copyfileobj(src, out, 1 << 20)
            self.entries[name] = (mid, size)


def play_args(tool: Path, folder: Path, mid: bytes, size: int, extra=()):
    return [str(tool), "--folder", str(folder), "--lid", LID.hex(), "--cid", CID.hex(), "--id", mid.hex(),
            "--size", str(size), "--view", VIEW, *extra]


def measured(args, env=None, stdout=subprocess.DEVNULL, timeout=300):
    """Runs a process to its end; returns (cpu seconds, peak resident MiB, wall seconds, stdout text)."""
    start = time.monotonic()
    process = subprocess.Popen(args, stdout=stdout, stderr=subprocess.DEVNULL, env=env)
    output = b""
    if stdout == subprocess.PIPE:
        output = process.stdout.read()
    deadline = start + timeout
    while True:
        pid, status, usage = os.wait4(process.pid, os.WNOHANG)
        if pid:
            break
        if time.monotonic() > deadline:
            process.kill()
        time.sleep(0.02)
    wall = time.monotonic() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    cpu = usage.ru_utime + usage.ru_stime
    return cpu, usage.ru_maxrss / 1024.0, wall, output.decode("utf-8", "replace"), process.returncode


def signals(text: str):
    for line in text.splitlines():
        try:
            yield json.loads(line)
        except ValueError:
            pass


def velmora(tool, course, name, seconds=PLAY_SECONDS, extra=()):
    mid, size = course.entries[name]
    args = play_args(tool, course.folder, mid, size, ["--seconds", str(seconds), *extra])
    cpu, rss, wall, out, code = measured(args, stdout=subprocess.PIPE)
    if code != 0:
        raise RuntimeError(f"velmora-play failed on {name}: {out.splitlines()[-1:]}")
    paints = [s["t"] for s in signals(out) if s["signal"] == "Paint"]
    return {"cpu": cpu, "rss": rss, "first_paint_ms": paints[0] if paints else None, "paints": len(paints)}


def ffmpeg_floor(clip: Path, seconds: float):
    args = ["ffmpeg", "-v", "error", "-threads", "1", "-filter_threads", "4", "-i", str(clip), "-t", str(seconds),
            "-vf", SCALE + ",format=rgb32", "-f", "null", "-"]
    cpu, rss, wall, _, _ = measured(args)
    return {"cpu": cpu, "rss": rss}


def picture_check(tool, course, clips, name, seconds=6, rate=1):
    """Hashes of the pictures the engine paints against ffmpeg's "framemd5" of the same decoding, scale and
    rgb32 conversion, matched by frame number: (identical, compared)."""
    mid, size = course.entries[name]
    args = play_args(tool, course.folder, mid, size, ["--seconds", str(seconds), "--rate", str(rate), "--hashes"])
    _, _, _, out, code = measured(args, stdout=subprocess.PIPE)
    if code != 0:
        raise RuntimeError(f"velmora-play --hashes failed on {name}")
    ours = {}
    for s in signals(out):
        if s["signal"] == "Paint" and len(s["args"]) == 4 and s["args"][2] >= 0:
            ours[round(s["args"][2] * FPS / 1000)] = s["args"][3]
    text = subprocess.run(["ffmpeg", "-v", "error", "-threads", "1", "-filter_threads", "4", "-i", str(clips[name]),
                           "-t", str(seconds * rate + 1), "-vf", SCALE + ",format=rgb32", "-fps_mode", "passthrough",
                           "-an", "-f", "framemd5", "-"], capture_output=True, text=True, check=True).stdout
    base, theirs = (1, FPS), {}
    for line in text.splitlines():
        if line.startswith("#tb 0:"):
            num, den = line.split(":", 1)[1].strip().split("/")
            base = (int(num), int(den))
        elif line and not line.startswith("#"):
            fields = [f.strip() for f in line.split(",")]
            theirs[round(int(fields[2]) * base[0] * FPS / base[1])] = fields[5]
    compared = [n for n in ours if n in theirs]
    return sum(ours[n] == theirs[n] for n in compared), len(compared)


def ffmpeg_first_frame(clip: Path):
    _, _, wall, _, _ = measured(["ffmpeg", "-v", "error", "-i", str(clip), "-frames:v", "1", "-f", "null", "-"])
    return wall * 1000


def mpv(clip: Path, seconds: float, speed: float = 1.0, video=True):
    if not shutil.which("mpv"):
        return None
    # Sound only, mpv plays into the same sound server as the engine; with pictures, sound output is left out.
    args = ["mpv", "--no-config", "--vo=null", "--ao=null" if video else "--ao=pulse", f"--length={seconds}",
            f"--speed={speed}", "--really-quiet"]
    if video:
        args.append(f"--vf=lavfi=[{SCALE},format=bgra]")
    cpu, rss, _, _, _ = measured(args + [str(clip)])
    return {"cpu": cpu, "rss": rss}


def fetch_case(tool: Path, clips: dict, work: Path):
    """The engine fetching a large file, paused (nothing else runs) and while it plays, against curl from
    the same stand-in."""
    big = clips["big"]
    root = work / "serve"
    (root / "media").mkdir(parents=True, exist_ok=True)
    mid = entry_id(9)
    served = root / "media" / f"{mid.hex()}.mp4"
    if not served.exists():
        try:
            os.link(big, served)
        except OSError:
            shutil.copy(big, served)
    size = big.stat().st_size
    total = size + 184
    server = subprocess.Popen(["/usr/bin/python3", str(SOURCE / "service" / "standin.py"), "--port", "0",
                               "--root", str(root)], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        port = int(server.stdout.readline().split()[1])
        proxy = f"http://127.0.0.1:{port}"
        url = f"http://dl0.velmora.test/{LID.hex()}/access/{CID.hex()}/{mid.hex()}.orvo?bytes=0&f=3"
        target = work / "curl.out"
        cpu_curl, _, wall_curl, _, _ = measured(["curl", "-s", "-x", proxy, "-o", str(target), url])
        result = {"curl_mb_s": target.stat().st_size / wall_curl / 1e6, "curl_cpu": cpu_curl}
        target.unlink()

        for mode, extra in [("paused", ["--pause"]), ("playing", [])]:
            folder = work / "fetch"
            shutil.rmtree(folder, ignore_errors=True)
            folder.mkdir()
            path = folder / f"{mid.hex()}.orvo"
            args = [str(tool), "--folder", str(folder), "--lid", LID.hex(), "--cid", CID.hex(), "--id", mid.hex(),
                    "--size", str(size), "--view", VIEW, "--seconds", "600", *extra]
            start = time.monotonic()
            process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                       env=dict(os.environ, http_proxy=proxy))
            first = None
            while time.monotonic() - start < 300:
                length = path.stat().st_size if path.exists() else 0
                if first is None and length > 0:
                    first = time.monotonic()
                if length >= total:
                    break
                time.sleep(0.01)
            done = time.monotonic()
            process.send_signal(signal.SIGTERM)
            _, _, usage = os.wait4(process.pid, 0)
            result[f"{mode}_mb_s"] = total / (done - (first or start)) / 1e6
            result[f"{mode}_cpu"] = usage.ru_utime + usage.ru_stime
        # The same paused run over the file now complete: what starting and opening cost without any fetch.
        args = [str(tool), "--folder", str(folder), "--lid", LID.hex(), "--cid", CID.hex(), "--id", mid.hex(),
                "--size", str(size), "--view", VIEW, "--seconds", "600", "--pause"]
        process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   env=dict(os.environ, http_proxy=proxy))
        time.sleep(2)
        process.send_signal(signal.SIGTERM)
        _, _, usage = os.wait4(process.pid, 0)
        result["baseline_cpu"] = usage.ru_utime + usage.ru_stime
        return result
    finally:
        server.terminate()
        server.wait()


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def fmt(value, digits=3):
    return "n/a" if value is None else f"{value:.{digits}f}"


def ratio(a, b):
    return None if a is None or b in (None, 0) else a / b


def print_table(head, rows):
    """The rows under their head, each column as wide as its widest cell."""
    widths = [max(len(str(row[i])) for row in rows + [head]) for i in range(len(head))]
    line = "  ".join(h.ljust(w) for h, w in zip(head, widths))
    print(line)
    print("-" * len(line))
    for row in rows:
        print("  ".join(str(c).ljust(w) for c, w in zip(row, widths)))


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", type=Path, default=SOURCE / "build")
    parser.add_argument("--media", type=Path)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--skip-fetch", action="store_true")
    parser.add_argument("--prepare", action="store_true", help="only make the reference clips")
    parser.add_argument("--pictures", action="store_true",
                        help="only compare the painted pictures with ffmpeg's; exit status 1 if any differs")
    args = parser.parse_args()
    tool = args.build.resolve() / "tools" / "velmora-play"
    if not tool.exists():
        print(f"no {tool}: build the velmora-play target first", file=sys.stderr)
        return 2
    clips = make_clips((args.media or args.build / "bench-media").resolve())
    if args.prepare:
        return 0
    work = Path(tempfile.mkdtemp(prefix="velmora-bench-"))
    try:
        course = Course(work, clips)
        samples = {}

        def add(key, value):
            samples.setdefault(key, []).append(value)

        # The speed work must not change a single painted pixel.
        pictures = [(f"{name}{' x2' if rate == 2 else ''}", picture_check(tool, course, clips, name, rate=rate))
                    for name, rate in [("480p", 1), ("720p", 1), ("1080p", 1), ("720p", 2)]]
        if args.pictures:
            for name, (same, compared) in pictures:
                print(f"pictures identical to ffmpeg's, {name}: {same} of {compared}")
            return 0 if all(same == compared > 0 for _, (same, compared) in pictures) else 1

        for run in range(args.runs):
            print(f"run {run + 1} of {args.runs} ...", file=sys.stderr, flush=True)
            for name in ["480p", "720p", "1080p"]:
                v = velmora(tool, course, name)
                add(f"{name} velmora", v["cpu"] / PLAY_SECONDS)
                add(f"{name} floor", ffmpeg_floor(clips[name], PLAY_SECONDS)["cpu"] / PLAY_SECONDS)
                m = mpv(clips[name], PLAY_SECONDS)
                add(f"{name} mpv", m and m["cpu"] / PLAY_SECONDS)
                add(f"{name} velmora rss", v["rss"])
                add(f"{name} mpv rss", m and m["rss"])
                add(f"{name} first paint", v["first_paint_ms"])
                add(f"{name} paints", v["paints"])
                add(f"{name} ffmpeg first", ffmpeg_first_frame(clips[name]))
            v = velmora(tool, course, "720p", extra=["--rate", "2"])
            add("720p x2 velmora", v["cpu"] / (2 * PLAY_SECONDS))
            add("720p x2 paints", v["paints"])
            add("720p x2 floor", ffmpeg_floor(clips["720p"], 2 * PLAY_SECONDS)["cpu"] / (2 * PLAY_SECONDS))
            m = mpv(clips["720p"], 2 * PLAY_SECONDS, speed=2)
            add("720p x2 mpv", m and m["cpu"] / (2 * PLAY_SECONDS))
            v = velmora(tool, course, "audio")
            add("audio velmora", v["cpu"] / PLAY_SECONDS)
            m = mpv(clips["audio"], PLAY_SECONDS, video=False)
            add("audio mpv", m and m["cpu"] / PLAY_SECONDS)
            add("audio velmora rss", v["rss"])
            add("audio mpv rss", m and m["rss"])
            if not args.skip_fetch:
                f = fetch_case(tool, clips, work)
                for key, value in f.items():
                    add(f"fetch {key}", value)

        med = {key: median(values) for key, values in samples.items()}
        rows = []
        for name, goal_floor in [("480p", None), ("720p", 1.25), ("1080p", 1.15)]:
            v, fl, mp = med[f"{name} velmora"], med[f"{name} floor"], med[f"{name} mpv"]
            goal = "" if goal_floor is None else f"<= {goal_floor} x floor"
            met = "" if goal_floor is None else ("yes" if ratio(v, fl) <= goal_floor else "no")
            rows.append((f"CPU s / media s, {name} into {VIEW}", fmt(v), fmt(fl), fmt(mp),
                         fmt(ratio(v, fl), 2), fmt(ratio(v, mp), 2), goal, met))
        v, fl, mp = med["720p x2 velmora"], med["720p x2 floor"], med["720p x2 mpv"]
        rows.append(("CPU s / media s, 720p at rate 2", fmt(v), fmt(fl), fmt(mp), fmt(ratio(v, fl), 2),
                     fmt(ratio(v, mp), 2), "", ""))
        for name in ["480p", "720p", "1080p", "720p x2"]:
            rows.append((f"pictures painted, {name} ({PLAY_SECONDS} s)", fmt(med[f"{name} paints"], 0), "", "", "",
                         "", "", ""))
        for name, (same, compared) in pictures:
            rows.append((f"pictures identical to ffmpeg's decode and scale, {name}", f"{same} of {compared}", "", "",
                         "", "", "all", "yes" if same == compared > 0 else "no"))
        v, mp = med["audio velmora"], med["audio mpv"]
        r = ratio(v, mp)
        rows.append(("CPU s / media s, sound only", fmt(v), "", fmt(mp), "", fmt(r, 2), "<= 0.6 x mpv",
                     "n/a" if r is None else ("yes" if r <= 0.6 else "no")))
        for name in ["720p", "1080p"]:
            v, mp = med[f"{name} velmora rss"], med[f"{name} mpv rss"]
            goal, met = ("", "")
            if name == "1080p":
                goal = f"< mpv ({fmt(mp, 0)} MiB)"
                met = "n/a" if mp is None else ("yes" if v < mp else "no")
            rows.append((f"peak memory MiB, {name}", fmt(v, 1), "", fmt(mp, 1), "", fmt(ratio(v, mp), 2), goal, met))
        rows.append(("peak memory MiB, sound only", fmt(med["audio velmora rss"], 1), "",
                     fmt(med["audio mpv rss"], 1), "", fmt(ratio(med["audio velmora rss"], med["audio mpv rss"]), 2),
                     "", ""))
        for name in ["480p", "720p", "1080p"]:
            v, ff = med[f"{name} first paint"], med[f"{name} ffmpeg first"]
            r = ratio(v, ff)
            rows.append((f"ms from Open to first picture, {name}", fmt(v, 0), fmt(ff, 0), "", fmt(r, 2), "",
                         "<= 1.5 x ffmpeg", "yes" if r is not None and r <= 1.5 else "no"))
        if not args.skip_fetch:
            c = med["fetch curl_mb_s"]
            mb = clips["big"].stat().st_size // 1000000
            for mode, goal in [("paused", ">= 0.8 x curl"), ("playing", "")]:
                e = med[f"fetch {mode}_mb_s"]
                r = ratio(e, c)
                met = "" if not goal else ("yes" if r is not None and r >= 0.8 else "no")
                rows.append((f"streaming fetch MB/s, {mb} MB, engine {mode}", fmt(e, 1), fmt(c, 1) + " curl", "",
                             fmt(r, 2), "", goal, met))
            rows.append(("  CPU s of the fetch run: paused / playing / curl", fmt(med["fetch paused_cpu"], 2),
                         fmt(med["fetch playing_cpu"], 2), fmt(med["fetch curl_cpu"], 2) + " curl", "", "", "", ""))
            rows.append(("  CPU s of the same paused run over the complete file (start, open)",
                         fmt(med["fetch baseline_cpu"], 2), "", "", "", "", "", ""))
            fetch_cpu = med["fetch paused_cpu"] - med["fetch baseline_cpu"]
            r = ratio(fetch_cpu, med["fetch curl_cpu"])
            rows.append(("CPU s of the streaming fetch itself, engine paused / curl", fmt(fetch_cpu, 2),
                         fmt(med["fetch curl_cpu"], 2) + " curl", "", fmt(r, 2), "", "<= 1.5 x curl",
                         "n/a" if r is None else ("yes" if r <= 1.5 else "no")))

        print_table(("case", "velmora", "floor", "mpv", "/floor", "/mpv", "goal", "met"), rows)
        print(f"\nmedians of {args.runs} runs; velmora-play plays {PLAY_SECONDS} s (40 media s at rate 2) "
              f"on the CPU path into {VIEW}; floor: ffmpeg -threads 1 -filter_threads 4 with the same scale "
              "and rgb32 conversion")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
