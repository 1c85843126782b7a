#!/usr/bin/env python3
"""The course packager (service/package.py) and the stand-in's course routes (service/courses.py), on media
made with FFmpeg and over real HTTP on 127.0.0.1."""

import base64
import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import urllib.error
import urllib.request
from pathlib import Path

SOURCE = Path(os.environ.get("VELMORA_SOURCE_DIR", Path(__file__).resolve().parent.parent))
sys.path.insert(0, str(SOURCE / "service"))
import package  # noqa: E402

BUILD_ID = bytes.fromhex("6a1f0c93e2b84d57a0c4e91f")
LID = "0123456789abcdef01234567"


def ffmpeg(*arguments):
    subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", *arguments], check=True)


def make_media(folder: Path):
    # A fragmented MP4 keeps its index behind the data, so the packager has to re-mux it to the front.
    ffmpeg("-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=3", "-f", "lavfi", "-i",
           "sine=frequency=440:duration=3", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
           "-c:a", "aac", "-movflags", "frag_keyframe+empty_moov", str(folder / "lesson.mp4"))
    # Not an MP4 at all: it has to be encoded.
    ffmpeg("-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=2", "-c:v", "mpeg2video",
           str(folder / "old.mpg"))
    ffmpeg("-f", "lavfi", "-i", "sine=frequency=330:duration=2", "-c:a", "pcm_s16le", str(folder / "talk.wav"))
    ffmpeg("-f", "lavfi", "-i", "testsrc2=size=64x36", "-frames:v", "1", str(folder / "cover.png"))
    ffmpeg("-f", "lavfi", "-i", "smptebars=size=64x36", "-frames:v", "1", str(folder / "figure.png"))


def outline():
    return {
        "lid": LID,
        "courses": [{
            "name": "Course", "desc": "<p>d</p>", "img": "cover.png",
            "items": [
                {"type": "vid", "name": "Before any segment", "media": "old.mpg", "low": False},
                {"type": "seg", "name": "Part one"},
                {"type": "vid", "name": "Lesson", "media": "lesson.mp4", "img": "figure.png",
                 "chapters": [{"name": "Start", "time": 0}, {"name": "Later", "time": 2}], "cdn": [3, 2]},
                {"type": "aud", "name": "Talk", "media": "talk.wav"},
                {"type": "txt", "name": "Page", "text": "<p><img src=\"/img/figure.png\"></p>", "time": 3},
                {"type": "exm", "name": "Exam", "exam": {"time": 5, "mark": 60, "preq": 1},
                 "items": [{"desc": "q", "opts": ["right", "wrong"], "img": "cover.png"}]},
                {"type": "seg", "name": "Hidden", "stat": 0},
            ],
        }],
    }


class PackagerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory()
        top = Path(cls.temp.name)
        cls.media = top / "media"
        cls.media.mkdir()
        make_media(cls.media)
        cls.root = top / "root"
        cls.complete = top / "complete"
        cls.summary = package.package(cls.media, outline(), cls.root, cls.complete)
        cls.cid = cls.summary["courses"][0]["cid"]
        cls.course = json.loads((cls.root / "courses" / LID / f"{cls.cid}.json").read_text())

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def entry(self, name):
        return next(e for e in self.course["data"] if e["name"] == name)

    def test_documents(self):
        info, data = self.course["info"], self.course["data"]
        self.assertEqual(info, {"_id": self.cid, "name": "Course", "desc": "<p>d</p>", "img": "cover.png"})
        self.assertEqual([e["type"] for e in data], ["vid", "seg", "vid", "aud", "txt", "exm", "seg"])
        self.assertEqual([e["stat"] for e in data], [1, 1, 1, 1, 1, 1, 0])
        for entry in data:
            self.assertRegex(entry["_id"], r"^[0-9a-f]{24}$")
        self.assertEqual(len({e["_id"] for e in data}), len(data))
        lesson = self.entry("Lesson")
        self.assertAlmostEqual(lesson["time"], 3000, delta=100)
        self.assertEqual(lesson["cdn"], [3, 2])
        self.assertEqual(lesson["items"], [{"name": "Start", "time": 0}, {"name": "Later", "time": 2}])
        self.assertEqual(lesson["img"], "figure.png")
        self.assertEqual(self.entry("Before any segment")["cdn"], [1, 0])
        self.assertEqual(self.entry("Page")["imgs"], ["figure.png"])
        self.assertEqual(self.entry("Page")["time"], 3)
        exam = self.entry("Exam")
        self.assertEqual(exam["exam"], {"time": 5, "mark": 60, "wait": 0, "preq": 1, "online": 0})
        self.assertEqual(exam["items"][0]["opts"], ["right", "wrong"])
        self.assertRegex(exam["items"][0]["_id"], r"^[0-9a-f]{24}$")

    def test_media_in_both_variants_with_the_index_in_front(self):
        for name, has_low in (("Lesson", True), ("Talk", True), ("Before any segment", False)):
            entry = self.entry(name)
            normal = self.root / "media" / f"{entry['_id']}.mp4"
            low = self.root / "media" / f"{entry['_id']}L.mp4"
            self.assertEqual(entry["size"][0], normal.stat().st_size, name)
            self.assertTrue(package.index_at_front(normal), name)
            self.assertEqual(low.exists(), has_low, name)
            if has_low:
                self.assertEqual(entry["size"][1], low.stat().st_size, name)
                self.assertTrue(package.index_at_front(low), name)
            else:
                self.assertEqual(entry["size"][1], 0)
        audio = package.probe(self.root / "media" / f"{self.entry('Talk')['_id']}.mp4")
        self.assertEqual([s["codec_type"] for s in audio["streams"]], ["audio"])
        low = package.probe(self.root / "media" / f"{self.entry('Lesson')['_id']}L.mp4")
        video = next(s for s in low["streams"] if s["codec_type"] == "video")
        self.assertLess(video["height"], 240)

    def test_complete_files_carry_the_kind_3_header(self):
        entry = self.entry("Lesson")
        whole = (self.complete / f"{entry['_id']}.orvo").read_bytes()
        stream = (self.root / "media" / f"{entry['_id']}.mp4").read_bytes()
        self.assertEqual(len(whole), 184 + entry["size"][0])
        self.assertEqual(whole[0], 3)
        self.assertEqual(whole[1:13], bytes.fromhex(LID))
        self.assertEqual(whole[13:25], bytes.fromhex(entry["_id"]))
        self.assertEqual(whole[184:], stream)

    def test_header_kinds(self):
        lid, mid = bytes(range(12)), bytes(range(100, 112))
        cases = {0: (186, None), 1: (184, 1), 2: (186, 3), 3: (184, 1)}
        for kind, (length, at) in cases.items():
            header = package.media_header(kind, lid, mid)
            self.assertEqual(len(header), length)
            self.assertEqual(header[0], kind)
            if at is None:
                self.assertEqual(header[1:], bytes(length - 1))
            else:
                self.assertEqual(header[at:at + 12], lid)
                self.assertEqual(header[at + 12:at + 24], mid)
        with self.assertRaises(ValueError):
            package.media_header(4, lid, mid)

    def test_pictures_and_package_file(self):
        self.assertEqual(sorted(p.name for p in (self.root / "img").iterdir()), ["cover.png", "figure.png"])
        self.assertEqual((self.root / "img" / "cover.png").read_bytes(), (self.media / "cover.png").read_bytes())
        packaged = json.loads((self.root / "packages" / f"{LID}.velmora").read_text())
        self.assertEqual(packaged, {"lid": LID, "courses": [self.course["info"]]})
        self.assertEqual(json.loads((self.root / "courses" / LID / "user.json").read_text()), {"exams": []})

    def test_packaging_again_keeps_identifiers_and_raises_the_stamp(self):
        with tempfile.TemporaryDirectory() as temp:
            root = Path(temp)
            small = {"lid": LID, "courses": [{"name": "C", "items": [{"type": "txt", "name": "T"}]}]}
            first = package.package(self.media, small, root)
            before = json.loads((root / "courses" / LID / f"{first['courses'][0]['cid']}.json").read_text())
            second = package.package(self.media, small, root)
            after = json.loads((root / "courses" / LID / f"{second['courses'][0]['cid']}.json").read_text())
            self.assertEqual(first["courses"][0]["cid"], second["courses"][0]["cid"])
            self.assertEqual(before["data"][0]["_id"], after["data"][0]["_id"])
            self.assertGreater(after["stamp"], before["stamp"])

    def test_bad_outlines_are_refused_and_write_nothing(self):
        bad = {
            "picture climbing out": {"img": "../cover.png"},
            "picture with a folder": {"img": "sub/cover.png"},
            "missing media": {"items": [{"type": "vid", "name": "v", "media": "absent.mp4"}]},
            "media outside the folder": {"items": [{"type": "aud", "name": "a", "media": "../talk.wav"}]},
            "audio lesson without sound": {"items": [{"type": "aud", "name": "a", "media": "cover.png"}]},
            "question without options": {"items": [{"type": "exm", "name": "e", "items": [{"opts": []}]}]},
        }
        for what, course in bad.items():
            with self.subTest(what), tempfile.TemporaryDirectory() as temp:
                with self.assertRaises(package.PackageError):
                    package.package(self.media, {"lid": LID, "courses": [dict(course, name="C")]}, temp)
                self.assertEqual([p.name for p in Path(temp).iterdir()], [])
        with self.assertRaises(package.PackageError):
            package.package(self.media, {"lid": "xyz", "courses": [{"name": "C"}]}, self.root)

    def test_command_line_says_what_is_wrong(self):
        with tempfile.TemporaryDirectory() as temp:
            (Path(temp) / "outline.json").write_text(json.dumps({"courses": []}))
            result = subprocess.run([sys.executable, str(SOURCE / "service" / "package.py"), "--media",
                                     str(self.media), "--outline", str(Path(temp) / "outline.json"), "--root",
                                     str(Path(temp) / "root")], capture_output=True, text=True)
            self.assertEqual(result.returncode, 2)
            self.assertIn("courses", result.stderr)


# A stylesheet block, a cue with settings and tags: the file must reach the player as written.
ENGLISH_VTT = (
    "WEBVTT\n\nSTYLE\n::cue(i) { color: yellow }\n\n"
    "1\n00:00.000 --> 00:01.500 line:90%\nThe first line\n<i>and a second one</i>\n\n"
    "00:01.500 --> 00:03.000\nThe end\n"
).encode("utf-8")
# A byte order mark and CR LF line ends, as Windows tools write SubRip: copied, never re-encoded.
PERSIAN_SRT = "\ufeff1\r\n00:00:00,000 --> 00:00:02,000\r\nدرس Velmora در ۳ ثانیه\r\n".encode("utf-8")


def serve(root: Path):
    """A stand-in on root and an opener that reaches it as HTTP proxy, as the player does."""
    server = subprocess.Popen([sys.executable, str(SOURCE / "service" / "standin.py"), "--port", "0",
                               "--root", str(root)], stdout=subprocess.PIPE, text=True)
    port = int(server.stdout.readline().split()[1])
    return server, urllib.request.build_opener(urllib.request.ProxyHandler({"http": f"http://127.0.0.1:{port}"}))


class SubtitlesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory()
        top = Path(cls.temp.name)
        cls.media = top / "media"
        cls.media.mkdir()
        ffmpeg("-f", "lavfi", "-i", "testsrc2=size=160x90:rate=25:duration=1", "-c:v", "libx264", "-preset",
               "ultrafast", "-pix_fmt", "yuv420p", str(cls.media / "lesson.mp4"))
        ffmpeg("-f", "lavfi", "-i", "sine=frequency=330:duration=1", "-c:a", "aac", str(cls.media / "talk.m4a"))
        ffmpeg("-f", "lavfi", "-i", "testsrc2=size=64x36", "-frames:v", "1", str(cls.media / "figure.png"))
        (cls.media / "lesson.en.vtt").write_bytes(ENGLISH_VTT)
        (cls.media / "lesson.fa.srt").write_bytes(PERSIAN_SRT)
        (cls.media / "talk.pt-BR.VTT").write_bytes(b"WEBVTT\n\n00:00.000 --> 00:01.000\nOl\xc3\xa1\n")
        (cls.media / "sub").mkdir()
        (cls.media / "sub" / "lesson.en.vtt").write_bytes(ENGLISH_VTT)
        (cls.media / "notes.txt").write_text("00:00.000 --> 00:01.000\nplain text\n", "utf-8")
        (cls.media / "latin1.srt").write_bytes("1\n00:00:00,000 --> 00:00:01,000\nété\n".encode("latin-1"))
        (cls.media / "utf16.vtt").write_bytes("WEBVTT\n\n00:00.000 --> 00:01.000\nhi\n".encode("utf-16"))
        (cls.media / "utf16-bare.srt").write_bytes("1\n00:00:00,000 --> 00:00:01,000\nhi\n".encode("utf-16-le"))
        cls.root = top / "root"
        items = [
            {"type": "vid", "name": "Lesson", "media": "lesson.mp4", "img": "figure.png", "low": False,
             "subs": [{"lang": "en", "file": "lesson.en.vtt"}, {"lang": "fa", "file": "lesson.fa.srt"}]},
            {"type": "aud", "name": "Talk", "media": "talk.m4a", "low": False,
             "subs": [{"lang": "pt-BR", "file": "talk.pt-BR.VTT"}]},
            {"type": "vid", "name": "Silent", "media": "lesson.mp4", "low": False, "subs": []},
        ]
        summary = package.package(cls.media, {"lid": LID, "courses": [{"name": "C", "items": items}]}, cls.root)
        cid = summary["courses"][0]["cid"]
        cls.course = json.loads((cls.root / "courses" / LID / f"{cid}.json").read_text("utf-8"))

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def entry(self, name):
        return next(e for e in self.course["data"] if e["name"] == name)

    def test_entries_name_their_subtitles_in_outline_order(self):
        self.assertEqual(self.entry("Lesson")["subs"],
                         [{"lang": "en", "name": "lesson.en.vtt"}, {"lang": "fa", "name": "lesson.fa.srt"}])
        self.assertEqual(self.entry("Talk")["subs"], [{"lang": "pt-BR", "name": "talk.pt-BR.VTT"}])
        self.assertNotIn("subs", self.entry("Silent"))
        self.assertEqual(self.entry("Lesson")["img"], "figure.png")

    def test_the_stand_in_serves_the_files_beside_the_pictures_byte_for_byte(self):
        self.assertEqual(sorted(p.name for p in (self.root / "img").iterdir()),
                         ["figure.png", "lesson.en.vtt", "lesson.fa.srt", "talk.pt-BR.VTT"])
        server, opener = serve(self.root)
        try:
            for name in ("lesson.en.vtt", "lesson.fa.srt", "talk.pt-BR.VTT", "figure.png"):
                with self.subTest(name), opener.open(f"http://app.velmora.test/img/{name}?p=1") as answer:
                    self.assertEqual(answer.status, 200)
                    self.assertEqual(answer.read(), (self.media / name).read_bytes())
        finally:
            server.terminate()
            server.wait(10)
            server.stdout.close()

    def test_bad_subtitles_are_refused_naming_the_lesson_and_write_nothing(self):
        english = {"lang": "en", "file": "lesson.en.vtt"}
        bad = [
            ("a path with a folder", [{"lang": "en", "file": "sub/lesson.en.vtt"}], "plain file name"),
            ("a path climbing out", [{"lang": "en", "file": "../media/lesson.en.vtt"}], "plain file name"),
            ("no file at all", [{"lang": "en"}], "plain file name"),
            ("a text file", [{"lang": "en", "file": "notes.txt"}], "neither WebVTT"),
            ("a video as subtitles", [{"lang": "en", "file": "lesson.mp4"}], "neither WebVTT"),
            ("a missing file", [{"lang": "en", "file": "absent.vtt"}], "no subtitle file 'absent.vtt'"),
            ("a language twice", [english, {"lang": "en", "file": "lesson.fa.srt"}], "second subtitle file"),
            ("a language name", [{"lang": "english", "file": "lesson.en.vtt"}], "language code"),
            ("a code in capitals", [{"lang": "EN", "file": "lesson.en.vtt"}], "language code"),
            ("a one-letter code", [{"lang": "e", "file": "lesson.en.vtt"}], "language code"),
            ("an empty region", [{"lang": "pt-", "file": "lesson.en.vtt"}], "language code"),
            ("no language", [{"file": "lesson.en.vtt"}], "language code"),
            ("Latin-1 text", [{"lang": "fr", "file": "latin1.srt"}], "not UTF-8"),
            ("UTF-16 with a byte order mark", [{"lang": "en", "file": "utf16.vtt"}], "not UTF-8"),
            ("UTF-16 without one", [{"lang": "en", "file": "utf16-bare.srt"}], "not UTF-8"),
            ("one object, not a list", english, "not a list"),
            ("a bare file name", ["lesson.en.vtt"], "not an object"),
        ]
        for what, subs, says in bad:
            for kind, media in (("vid", "lesson.mp4"), ("aud", "talk.m4a")):
                item = {"type": kind, "name": "Lesson", "media": media, "low": False, "subs": subs}
                with self.subTest(what, kind=kind), tempfile.TemporaryDirectory() as temp:
                    with self.assertRaises(package.PackageError) as refused:
                        package.package(self.media, {"lid": LID, "courses": [{"name": "C", "items": [item]}]},
                                        temp)
                    self.assertIn("'Lesson'", str(refused.exception))
                    self.assertIn(says, str(refused.exception))
                    self.assertEqual([p.name for p in Path(temp).iterdir()], [])


class CourseRoutesTest(unittest.TestCase):
    """The refresh and picture routes of the stand-in, reached through it as HTTP proxy as the player does."""

    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory()
        cls.root = Path(cls.temp.name)
        cls.cid = "89abcdef0123456789abcdef"
        course = {"stamp": 1234, "info": {"_id": cls.cid, "name": "N"}, "data": [{"type": "seg"}]}
        (cls.root / "courses" / LID).mkdir(parents=True)
        (cls.root / "courses" / LID / f"{cls.cid}.json").write_text(json.dumps(course))
        (cls.root / "courses" / LID / "user.json").write_text(json.dumps({"exams": ["e"]}))
        (cls.root / "img" / "sub").mkdir(parents=True)
        (cls.root / "img" / "sub" / "p.png").write_bytes(b"png")
        (cls.root / "secret.txt").write_text("secret")
        cls.server = subprocess.Popen([sys.executable, str(SOURCE / "service" / "standin.py"), "--port", "0",
                                       "--root", str(cls.root)], stdout=subprocess.PIPE, text=True)
        port = int(cls.server.stdout.readline().split()[1])
        cls.control = f"http://127.0.0.1:{port}/__control/"
        cls.opener = urllib.request.build_opener(
            urllib.request.ProxyHandler({"http": f"http://127.0.0.1:{port}"}))
        cls.direct = urllib.request.build_opener(urllib.request.ProxyHandler({}))

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        cls.server.wait(10)
        cls.server.stdout.close()
        cls.temp.cleanup()

    def setUp(self):
        self.direct.open(urllib.request.Request(self.control + "reset", data=b"", method="POST")).read()

    def configure(self, settings):
        self.direct.open(urllib.request.Request(self.control + "config", data=json.dumps(settings).encode(),
                                                method="POST")).read()

    def post(self, body, query="?p=1&v=33&u=" + BUILD_ID.hex()):
        request = urllib.request.Request("http://app.velmora.test/" + query, data=body,
                                         headers={"Content-Type": "application/octet-stream"})
        try:
            with self.opener.open(request) as answer:
                return answer.status, answer.read()
        except urllib.error.HTTPError as error:
            return error.code, error.read()

    def get(self, path):
        try:
            with self.opener.open("http://app.velmora.test" + path) as answer:
                return answer.status, answer.read()
        except urllib.error.HTTPError as error:
            return error.code, error.read()

    def body(self, stamp=0, cid=None, access=BUILD_ID, kind=11):
        return (bytes([kind, 1]) + access + bytes.fromhex(LID) + bytes.fromhex(cid or self.cid)
                + struct.pack(">q", stamp) + bytes(4))

    def test_refresh_sends_documents_only_when_the_stamp_differs(self):
        status, answer = self.post(self.body(0))
        self.assertEqual(status, 200)
        answer = json.loads(answer)
        self.assertEqual(struct.unpack(">q", base64.b64decode(answer["sec"]))[0], 1234)
        self.assertEqual(answer["crs"], {"info": {"_id": self.cid, "name": "N"}, "data": [{"type": "seg"}]})
        self.assertEqual(answer["lcn"], {"data": {"exams": ["e"]}})
        answer = json.loads(self.post(self.body(1234))[1])
        self.assertNotIn("crs", answer)
        self.assertIn("sec", answer)

    def test_refresh_refusals(self):
        self.assertEqual(self.post(self.body(cid="aa" * 12))[0], 404)
        self.assertEqual(self.post(self.body(access=bytes(12)))[0], 403)
        self.assertEqual(self.post(self.body(kind=12))[0], 400)
        self.assertEqual(self.post(self.body()[:-1])[0], 400)
        self.configure({"refresh_status": 253})
        self.assertEqual(self.post(self.body())[0], 253)

    def test_refresh_answers_chosen_per_test(self):
        self.configure({"refresh_crs": "always", "refresh_sec": "!!", "refresh_omit": ["lcn"]})
        answer = json.loads(self.post(self.body(1234))[1])
        self.assertEqual(answer["sec"], "!!")
        self.assertIn("crs", answer)
        self.assertNotIn("lcn", answer)
        self.configure({"refresh_body": "not json"})
        self.assertEqual(self.post(self.body()), (200, b"not json"))

    def test_the_request_is_logged_with_its_body(self):
        self.post(self.body(7))
        log = json.loads(self.direct.open(self.control + "log").read())
        self.assertEqual(base64.b64decode(log[-1]["body"]), self.body(7))

    def test_pictures(self):
        self.assertEqual(self.get("/img/sub/p.png?p=1"), (200, b"png"))
        self.assertEqual(self.get("/img/missing.png")[0], 404)
        self.assertEqual(self.get("/img/../secret.txt")[0], 404)
        self.assertEqual(self.get("/img/%2e%2e/secret.txt")[0], 404)
        self.configure({"img_status": 301})
        status, _ = self.get("/img/sub/p.png")
        self.assertEqual(status, 301)

    def test_trickled_answers_arrive_whole(self):
        self.configure({"refresh_crs": "always", "refresh_pad": 40, "refresh_drip": 400,
                        "img_pad": 40, "img_drip": 400})
        status, answer = self.post(self.body())
        self.assertEqual(status, 200)
        self.assertTrue(answer.endswith(b" " * 40))
        self.assertEqual(json.loads(answer)["crs"]["info"]["name"], "N")
        self.assertEqual(self.get("/img/sub/p.png"), (200, b"png" + bytes(40)))


if __name__ == "__main__":
    unittest.main(verbosity=2)
