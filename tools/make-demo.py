#!/usr/bin/env python3
"""Makes the demo course with FFmpeg's test sources and packages it for the stand-in service.

Run:
    python3 tools/make-demo.py --root ROOT

ROOT becomes the stand-in's --root (see service/package.py for its layout); the package file lands in
ROOT/packages/. tools/demo.sh adds it to the player's library with velmora-add, the same code the
"Add Course" button runs.
"""

import argparse
import json
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "service"))
import package  # noqa: E402


DEMO_LID = "5e1d0a7c3b9f4e2a8c6d1b70"
DEMO_CID = "5e1d0a7c3b9f4e2a8c6d1b71"


def ffmpeg(*arguments: str):
    subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", *arguments], check=True)


def lesson(target: Path, source: str, seconds: int, tone: int):
    ffmpeg("-f", "lavfi", "-i", f"{source}=size=640x360:rate=25:duration={seconds}",
           "-f", "lavfi", "-i", f"sine=frequency={tone}:sample_rate=48000:duration={seconds}",
           "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", "50",
           "-c:a", "aac", "-b:a", "96k", "-shortest", str(target))


def make_media(folder: Path):
    lesson(folder / "colours.mp4", "testsrc2", 24, 440)
    lesson(folder / "bars.mp4", "smptebars", 16, 523)
    # Longer than a minute, so stopping it halfway and opening it again shows the stored position at work.
    lesson(folder / "counter.mp4", "testsrc", 90, 660)
    # A slow chord gives the audio lesson something to listen to.
    ffmpeg("-f", "lavfi", "-i", "aevalsrc=0.2*sin(2*PI*220*t)+0.1*sin(2*PI*330*t)*(1+sin(PI*t/4)):s=48000:d=30",
           "-c:a", "aac", "-b:a", "96k", str(folder / "chord.m4a"))
    ffmpeg("-f", "lavfi", "-i", "testsrc2=size=640x360", "-frames:v", "1", str(folder / "cover.png"))
    ffmpeg("-f", "lavfi", "-i", "mandelbrot=size=480x270", "-frames:v", "1", str(folder / "figure.png"))
    ffmpeg("-f", "lavfi", "-i", "smptebars=size=320x180", "-frames:v", "1", str(folder / "bars.png"))
    (folder / "colours.en.vtt").write_text(COLOURS_EN, "utf-8")
    (folder / "colours.fa.vtt").write_text(COLOURS_FA, "utf-8")


# The first lesson's subtitles. testsrc2 draws the lesson's time at the top left, so a cue that names its own
# times shows at a glance whether the subtitles keep up with the picture. The stylesheet is there because
# files in the wild carry one and the player has to read past it.
COLOURS_EN = """WEBVTT - Colours and motion
Language: en

STYLE
::cue {
  background-color: rgba(0, 0, 0, 0.6);
}
::cue(i) {
  color: #ffd866;
}

NOTE The Persian file says the same, cue for cue.

1
00:00:00.500 --> 00:00:04.000
This lesson streams while it plays;
what has arrived stays in the course folder.

2
00:00:04.000 --> 00:00:08.000
Press C to turn subtitles on or off.

3
00:00:08.000 --> 00:00:12.000
<i>Middle</i>: compare with the clock at the top left;
this line shows from 00:08 to 00:12.

4
00:00:12.000 --> 00:00:16.000
Smooth motion needs every frame:
the number under the clock rises by 25 a second.

5
00:00:16.000 --> 00:00:20.000
<i>End</i>: stop here, and next time
the lesson opens where you left it.

6
00:00:20.500 --> 00:00:23.500
Velmora shows these lines in Persian too, right to left.
"""

COLOURS_FA = """WEBVTT - رنگ‌ها و حرکت
Language: fa

1
00:00:00.500 --> 00:00:04.000
این درس هم‌زمان با پخش بارگیری می‌شود؛
هر چه رسیده در پوشهٔ دوره می‌ماند.

2
00:00:04.000 --> 00:00:08.000
برای روشن یا خاموش کردن زیرنویس، کلید C را بزنید.

3
00:00:08.000 --> 00:00:12.000
<i>میانه</i>: با ساعت گوشهٔ بالا و چپ مقایسه کنید؛
این سطر از ۰۰:۰۸ تا ۰۰:۱۲ دیده می‌شود.

4
00:00:12.000 --> 00:00:16.000
حرکت روان به همهٔ فریم‌ها نیاز دارد:
عدد زیر ساعت در هر ثانیه ۲۵ تا بالا می‌رود.

5
00:00:16.000 --> 00:00:20.000
<i>پایان</i>: اگر همین‌جا متوقفش کنید،
دفعهٔ بعد درس از همین‌جا ادامه پیدا می‌کند.

6
00:00:20.500 --> 00:00:23.500
پخش‌کنندهٔ Velmora این سطرها را به فارسی و از راست به چپ هم نشان می‌دهد.
"""


OUTLINE = {
    "lid": DEMO_LID,
    "name": "Velmora demo",
    "courses": [{
        "_id": DEMO_CID,
        "name": "Getting to know Velmora",
        "desc": "<p>A short demo course: three video lessons, an audio lesson, a reading and a quiz.</p>",
        "img": "cover.png",
        "items": [
            {"type": "seg", "name": "First steps"},
            {"type": "vid", "name": "Colours and motion", "desc": "<p>A moving test picture.</p>",
             "media": "colours.mp4",
             "chapters": [{"name": "Start", "time": 0}, {"name": "Middle", "time": 8},
                          {"name": "End", "time": 16}],
             "subs": [{"lang": "en", "file": "colours.en.vtt"}, {"lang": "fa", "file": "colours.fa.vtt"}]},
            {"type": "vid", "name": "Colour bars", "media": "bars.mp4", "img": "bars.png"},
            {"type": "txt", "name": "Reading: the figure", "time": 2,
             "text": "<p>Every lesson file is fetched from the download hosts while it plays, and what arrives "
                     "is kept in the course folder, so the next time the lesson starts from the disk.</p>"
                     "<p>The figure below is drawn by FFmpeg's mandelbrot source. Pictures keep their own size "
                     "on a wide page and shrink with a narrow one:<br>\n<img src=\"/img/figure.png\"></p>"
                     "<p>The colour bars of the second lesson, as a still picture:</p>"
                     "<p><img src=\"/img/bars.png\"></p>"
                     "<pre>velmora-add package.velmora ~/Courses</pre>"
                     "<p>More about the player on <a href=\"https://www.velmora.test/\">its web site</a>.</p>"},
            {"type": "exm", "name": "Quiz", "exam": {"time": 5, "mark": 60, "wait": 1, "preq": 1},
             "items": [
                 {"desc": "<p>What does the player keep on disk?</p>",
                  "opts": ["The lessons it has played", "Nothing", "Only pictures"]},
                 {"desc": "<p>Which picture is this?</p>", "img": "bars.png",
                  "opts": ["Colour bars", "A landscape", "A portrait", "Text"]},
                 {"desc": "<p>What must you do before the lessons after the quiz open?</p>",
                  "opts": ["Pass the quiz", "Nothing", "Restart the player"]},
             ]},
            {"type": "seg", "name": "After the quiz"},
            {"type": "vid", "name": "Counting", "media": "counter.mp4",
             "desc": "<p>A minute and a half of counting. Stop it halfway and open it again: it goes on "
                     "where you left it.</p>"},
            {"type": "aud", "name": "A chord to listen to", "media": "chord.m4a"},
        ],
    }],
}


def main() -> int:
    parser = argparse.ArgumentParser(description="Make and package the demo course.")
    parser.add_argument("--root", type=Path, required=True, help="the stand-in service's --root folder")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as media:
        make_media(Path(media))
        summary = package.package(Path(media), OUTLINE, args.root)
    print(json.dumps(summary, indent=1))
    return 0


if __name__ == "__main__":
    sys.exit(main())
