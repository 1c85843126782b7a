#!/usr/bin/env python3
"""Course packager: turns a folder of ordinary media files and a course outline into courses that the
stand-in content service (standin.py) serves.

Run:
    python3 service/package.py --media DIR --outline OUTLINE.json --root ROOT [--complete DIR]

It prints a JSON summary: {"lid": ..., "package": <path of the .velmora file>, "courses": [{"cid", "name",
"entries"}...]}. A bad outline or a media file FFmpeg cannot read ends it with exit status 2 and one line
saying why; what an earlier run wrote under ROOT stays as it was until the new course is complete.

Layout under ROOT (the contract with courses.py and downloads.py; <lid>, <cid>, <mid> are identifiers as
24 lower-case hexadecimal digits):

    courses/<lid>/<cid>.json   {"stamp": <int>, "info": {...}, "data": [...]}: the course's info and contents
                               documents and the synchronisation stamp the service hands out ("sec" is the
                               stamp as 8 bytes, big-endian, in Base64). Every packaging raises the stamp.
    courses/<lid>/user.json    the package's course user record, the refresh answer's "lcn" "data"
                               ({"exams": []} as written here)
    img/<name>                 pictures and subtitle files, by the flat names the documents use; one name
                               space per ROOT
    media/<mid>.mp4            the normal variant of a media entry as the bare media stream: MP4 with its
                               index at the front (+faststart); the document's "size"[0] is this length
    media/<mid>L.mp4           the low-complexity variant ("size"[1]); absent when the entry has none
    packages/<lid>.velmora     the package file: {"lid": "<lid>", "courses": [<info document>...]}

A media file as the player stores it is media_header(kind, lid, mid) followed by the bare stream. The
download hosts build it on the fly: the header of the kind the player asked for ("f"), then media/...,
served from the requested offset of that whole. --complete DIR also writes every variant in the player's
own form (<mid>[L].orvo with a kind-3 header), as a course storage folder holds it once complete.

Outline (JSON; "media" names are files in --media, pictures and subtitle files too):

    {"lid": "<24 hex>" (optional: derived from "name"), "name": "package name",
     "courses": [
       {"_id": "<24 hex>" (optional), "name": "...", "desc": "<html>", "img": "cover.png",
        "items": [
          {"type": "seg", "name": "..."},
          {"type": "vid", "name": "...", "desc": "...", "media": "a.mp4", "img": "a.png",
           "low": true | false | "a-low.mp4", "cdn": [1, 1],
           "chapters": [{"name": "...", "time": <seconds>}],     (default: the file's own chapters)
           "subs": [{"lang": "en", "file": "a.en.vtt"}, {"lang": "fa", "file": "a.fa.srt"}]},
          {"type": "aud", "name": "...", "media": "talk.m4a", "subs": [...]},
          {"type": "txt" | "dls", "name": "...", "text": "<html>, pictures as /img/<name>", "time": <minutes>},
          {"type": "exm", "name": "...", "exam": {"time": 5, "mark": 50, "wait": 1, "preq": 1, "online": 0},
           "items": [{"desc": "...", "opts": ["right", "wrong", ...], "img": "q.png"}]}
        ]}]}

Entries are published ("stat": 1) unless the outline says otherwise; identifiers not given are derived from
the package, course and position, so packaging the same outline again keeps them. A video's low-complexity
variant is made from the normal one (half height, lower rate) unless "low" names a file or is false; an
audio lesson's likewise at a lower bit rate. Text pages list the pictures their HTML names in "imgs", so the
player fetches them with the others.

A media lesson's "subs" name WebVTT (.vtt) or SubRip (.srt) files in UTF-8, at most one per language, by
plain file names as pictures; "lang" is two or three lower-case letters, maybe with a region or script tag
("en", "fa", "pt-BR"). The files go into img/ beside the pictures and the entry gets "subs": [{"lang": ...,
"name": <file name>}], so the player fetches them as it fetches pictures, into the course's "data" folder.
"""

import argparse
import base64
import hashlib
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
from pathlib import Path
from typing import Optional

# Header length by header kind; the player requests kind 3 for every new file.
HEADER_LENGTHS = {0: 186, 1: 184, 2: 186, 3: 184}
# Where the package and entry identifiers stand in a header, by kind; kind 0 carries none.
IDENTITY_OFFSETS = {1: (1, 13), 2: (3, 15), 3: (1, 13)}
MEDIA_TYPES = ("vid", "aud")
TEXT_TYPES = ("txt", "dls")
HEX_ID = re.compile(r"^[0-9a-fA-F]{24}$")
# Pictures live flat in the service's img/ folder and in the player's "data" folder, which creates no
# subfolders; a name that could climb out of either is refused here already.
PICTURE_NAME = re.compile(r"^[A-Za-z0-9_][A-Za-z0-9._-]*$")
PICTURE_REFERENCE = re.compile(r"/img/([A-Za-z0-9_][A-Za-z0-9._-]*)")
# The code the player lists in its subtitle menu and stores as the learner's choice ("en", "fa", "pt-BR");
# it drops an entry with any other, so the packager refuses it instead of shipping a file nobody sees.
SUBTITLE_LANGUAGE = re.compile(r"^[a-z]{2,3}(-[A-Za-z0-9]{1,8})?$")
SUBTITLE_SUFFIXES = (".vtt", ".srt")


class PackageError(Exception):
    """A bad outline or media file, said in one line."""


def media_header(kind: int, lid: bytes, mid: bytes) -> bytes:
    """The header of a media file of the given kind for package lid and entry mid (12 bytes each)."""
    if kind not in HEADER_LENGTHS:
        raise ValueError(f"no header kind {kind}")
    if len(lid) != 12 or len(mid) != 12:
        raise ValueError("identifiers are 12 bytes")
    header = bytearray(HEADER_LENGTHS[kind])
    header[0] = kind
    if kind in IDENTITY_OFFSETS:
        at_lid, at_mid = IDENTITY_OFFSETS[kind]
        header[at_lid:at_lid + 12] = lid
        header[at_mid:at_mid + 12] = mid
    return bytes(header)


def stamp_sec(stamp: int) -> str:
    """The refresh answer's "sec" for a stamp: its 8 big-endian bytes in Base64."""
    return base64.b64encode(struct.pack(">q", stamp)).decode("ascii")


def derive_id(*parts: str) -> str:
    return hashlib.sha256("/".join(parts).encode("utf-8")).hexdigest()[:24]


def top_level_atoms(path: Path) -> list:
    """The names of an MP4 file's top-level boxes, in order."""
    names = []
    with path.open("rb") as source:
        size_total = path.stat().st_size
        offset = 0
        while offset + 8 <= size_total:
            source.seek(offset)
            size, name = struct.unpack(">I4s", source.read(8))
            if size == 1:
                size = struct.unpack(">Q", source.read(8))[0]
            elif size == 0:
                size = size_total - offset
            if size < 8:
                break
            names.append(name.decode("latin-1"))
            offset += size
    return names


def index_at_front(path: Path) -> bool:
    atoms = top_level_atoms(path)
    return "moov" in atoms and "mdat" in atoms and atoms.index("moov") < atoms.index("mdat")


def _run(command: list, what: str):
    result = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, text=True)
    if result.returncode != 0:
        tail = (result.stderr.strip().splitlines() or ["no message"])[-1]
        raise PackageError(f"{what}: {tail}")
    return result.stdout


def probe(path: Path) -> dict:
    out = _run(["ffprobe", "-v", "error", "-print_format", "json", "-show_format", "-show_streams",
                "-show_chapters", str(path)], f"cannot read {path.name}")
    return json.loads(out)


def _ffmpeg(arguments: list, what: str):
    _run(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"] + arguments, what)


def make_stream(source: Path, target: Path, audio_only: bool, low: bool):
    """Writes target as MP4 with the index at the front: a re-mux when the streams allow it, else (and for
    the low-complexity variant always) an H.264/AAC encoding."""
    maps = ["-map", "0:a:0"] if audio_only else ["-map", "0:v:0", "-map", "0:a:0?"]
    common = ["-map_metadata", "-1", "-map_chapters", "-1", "-movflags", "+faststart", "-f", "mp4"]
    name = source.name
    if not low:
        try:
            _ffmpeg(["-i", str(source)] + maps + ["-c", "copy"] + common + [str(target)], f"re-mux {name}")
            if index_at_front(target):
                return
        except PackageError:
            pass
    if audio_only:
        codecs = ["-c:a", "aac", "-b:a", "48k" if low else "128k"] + (["-ac", "1"] if low else [])
    else:
        video = ["-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p"]
        if low:
            video += ["-vf", "scale=-2:'max(144,trunc(ih/4)*2)'", "-crf", "32"]
        else:
            video += ["-crf", "23"]
        codecs = video + ["-c:a", "aac", "-b:a", "64k" if low else "128k"]
    _ffmpeg(["-i", str(source)] + maps + codecs + common + [str(target)], f"encode {name}")
    if not index_at_front(target):
        raise PackageError(f"{name}: FFmpeg did not put the index at the front")


class Packager:
    def __init__(self, media_dir: Path, outline: dict, root: Path, complete: Optional[Path] = None):
        self.media_dir = media_dir
        self.outline = outline
        self.root = root
        self.complete = complete
        if not isinstance(outline, dict):
            raise PackageError("the outline is not a JSON object")
        self.lid = self._identifier(outline.get("lid"), "package", outline.get("name", "package"))
        # Every file that goes into img/: pictures and subtitle files share that flat name space.
        self.pictures = set()

    # -- outline reading ------------------------------------------------------------------------------

    @staticmethod
    def _identifier(given, what: str, *seed: str) -> str:
        if given is None:
            return derive_id(what, *[str(s) for s in seed])
        if not isinstance(given, str) or not HEX_ID.match(given):
            raise PackageError(f"the {what} identifier {given!r} is not 24 hexadecimal digits")
        return given.lower()

    def _media_file(self, name, where: str) -> Path:
        if not isinstance(name, str) or not name or Path(name).is_absolute() or ".." in Path(name).parts:
            raise PackageError(f"{where}: the media name {name!r} is not a file name inside the media folder")
        path = self.media_dir / name
        if not path.is_file():
            raise PackageError(f"{where}: no media file {name!r} in {self.media_dir}")
        return path

    def _picture(self, name, where: str) -> str:
        if not isinstance(name, str) or not PICTURE_NAME.match(name):
            raise PackageError(f"{where}: the picture name {name!r} must be a plain file name")
        self._media_file(name, where)
        self.pictures.add(name)
        return name

    def _subtitles(self, subs, where: str) -> list:
        if not isinstance(subs, list):
            raise PackageError(f"{where}: \"subs\" is not a list")
        result = []
        for number, sub in enumerate(subs):
            here = f"{where}: subtitles {number + 1}"
            if not isinstance(sub, dict):
                raise PackageError(f"{here} is not an object")
            lang, name = sub.get("lang"), sub.get("file")
            if not isinstance(lang, str) or not SUBTITLE_LANGUAGE.match(lang):
                raise PackageError(f"{here}: {lang!r} is not a language code like \"en\" or \"pt-BR\"")
            if any(other["lang"] == lang for other in result):
                raise PackageError(f"{here}: a second subtitle file for the language {lang!r}")
            if not isinstance(name, str) or not PICTURE_NAME.match(name):
                raise PackageError(f"{here}: the subtitle file name {name!r} must be a plain file name")
            if Path(name).suffix.lower() not in SUBTITLE_SUFFIXES:
                raise PackageError(f"{here}: {name!r} is neither WebVTT (.vtt) nor SubRip (.srt)")
            path = self.media_dir / name
            if not path.is_file():
                raise PackageError(f"{here}: no subtitle file {name!r} in {self.media_dir}")
            try:
                text = path.read_bytes().decode("utf-8")
            except UnicodeDecodeError as error:
                raise PackageError(f"{here}: {name!r} is not UTF-8 text (byte {error.start})") from None
            # UTF-16 without a byte order mark decodes as UTF-8 when its text is ASCII, NULs between letters.
            if "\0" in text:
                raise PackageError(f"{here}: {name!r} is not UTF-8 text (it holds NUL characters)")
            self.pictures.add(name)
            result.append({"lang": lang, "name": name})
        return result

    # -- building ---------------------------------------------------------------------------------------

    def run(self, staging: Path) -> dict:
        courses = self.outline.get("courses")
        if not isinstance(courses, list) or not courses:
            raise PackageError("the outline has no \"courses\" list")
        summary = []
        for number, course in enumerate(courses):
            if not isinstance(course, dict):
                raise PackageError(f"course {number + 1} is not a JSON object")
            summary.append(self._course(number, course, staging))
        for name in sorted(self.pictures):
            (staging / "img").mkdir(parents=True, exist_ok=True)
            shutil.copyfile(self.media_dir / name, staging / "img" / name)
        package = {"lid": self.lid, "courses": [c["info"] for c in summary]}
        (staging / "packages").mkdir(parents=True, exist_ok=True)
        (staging / "packages" / f"{self.lid}.velmora").write_text(json.dumps(package, indent=1), "utf-8")
        user = staging / "courses" / self.lid / "user.json"
        user.write_text(json.dumps({"exams": []}), "utf-8")
        return {"lid": self.lid, "courses": summary}

    def _course(self, number: int, course: dict, staging: Path) -> dict:
        name = str(course.get("name", f"Course {number + 1}"))
        cid = self._identifier(course.get("_id"), "course", self.lid, str(number), name)
        where = f"course {name!r}"
        info = {"_id": cid, "name": name, "desc": str(course.get("desc", ""))}
        if course.get("img"):
            info["img"] = self._picture(course["img"], where)
        items = course.get("items", [])
        if not isinstance(items, list):
            raise PackageError(f"{where}: \"items\" is not a list")
        data = [self._entry(cid, index, item, staging) for index, item in enumerate(items)]
        folder = staging / "courses" / self.lid
        folder.mkdir(parents=True, exist_ok=True)
        document = {"stamp": self._next_stamp(cid), "info": info, "data": data}
        (folder / f"{cid}.json").write_text(json.dumps(document, indent=1), "utf-8")
        return {"cid": cid, "name": name, "info": info, "entries": len(data)}

    def _next_stamp(self, cid: str) -> int:
        stamp = time.time_ns() // 1_000_000
        previous = self.root / "courses" / self.lid / f"{cid}.json"
        try:
            stamp = max(stamp, int(json.loads(previous.read_text("utf-8"))["stamp"]) + 1)
        except (OSError, ValueError, KeyError, TypeError):
            pass
        return stamp

    def _entry(self, cid: str, index: int, item, staging: Path) -> dict:
        if not isinstance(item, dict):
            raise PackageError(f"entry {index + 1} is not a JSON object")
        kind = item.get("type")
        name = str(item.get("name", ""))
        where = f"entry {index + 1} ({name!r})"
        entry = {
            "_id": self._identifier(item.get("_id"), "entry", cid, str(index)),
            "type": kind,
            "name": name,
            "desc": str(item.get("desc", "")),
            "stat": item.get("stat", 1),
        }
        if kind in MEDIA_TYPES:
            self._media_entry(entry, item, where, staging)
        elif kind in TEXT_TYPES:
            text = str(item.get("text", ""))
            names = list(dict.fromkeys(PICTURE_REFERENCE.findall(text) + list(item.get("imgs", []))))
            entry["text"] = text
            entry["time"] = item.get("time", 0)
            entry["imgs"] = [self._picture(n, where) for n in names]
        elif kind == "exm":
            exam = item.get("exam", {})
            if not isinstance(exam, dict):
                raise PackageError(f"{where}: \"exam\" is not an object")
            entry["exam"] = {key: exam.get(key, 0) for key in ("time", "mark", "wait", "preq", "online")}
            entry["items"] = [self._question(entry["_id"], number, q, where)
                              for number, q in enumerate(item.get("items", []))]
        else:
            # Segments and unknown kinds pass as they are, so an outline can show how the player treats them.
            for key, value in item.items():
                entry.setdefault(key, value)
        return entry

    def _question(self, exam_id: str, number: int, question, where: str) -> dict:
        if not isinstance(question, dict):
            raise PackageError(f"{where}: question {number + 1} is not an object")
        options = question.get("opts", [])
        if not isinstance(options, list) or not 1 <= len(options) <= 4:
            raise PackageError(f"{where}: question {number + 1} needs one to four options, the right one first")
        result = {
            "_id": self._identifier(question.get("_id"), "question", exam_id, str(number)),
            "desc": str(question.get("desc", "")),
            "opts": [str(o) for o in options],
        }
        if question.get("img"):
            result["img"] = self._picture(question["img"], where)
        return result

    def _media_entry(self, entry: dict, item: dict, where: str, staging: Path):
        audio = entry["type"] == "aud"
        source = self._media_file(item.get("media"), where)
        # Before any encoding: a wrong subtitle file should not cost a minute of FFmpeg first.
        subs = self._subtitles(item["subs"] if item.get("subs") is not None else [], where)
        info = probe(source)
        if not any(s.get("codec_type") == ("audio" if audio else "video") for s in info.get("streams", [])):
            raise PackageError(f"{where}: {source.name} has no {'audio' if audio else 'video'} stream")
        mid = entry["_id"]
        media = staging / "media"
        media.mkdir(parents=True, exist_ok=True)
        normal = media / f"{mid}.mp4"
        make_stream(source, normal, audio, low=False)
        low_choice = item.get("low", True)
        low = media / f"{mid}L.mp4"
        if isinstance(low_choice, str):
            make_stream(self._media_file(low_choice, where), low, audio, low=False)
        elif low_choice:
            make_stream(normal, low, audio, low=True)
        sizes = [normal.stat().st_size, low.stat().st_size if low.exists() else 0]
        mask = int(item.get("cdn", [1, 1])[0]) if item.get("cdn") else 1
        low_mask = int(item.get("cdn", [1, 1])[1]) if item.get("cdn") and len(item["cdn"]) > 1 else mask
        entry["time"] = int(round(float(probe(normal)["format"].get("duration", 0)) * 1000))
        entry["size"] = sizes
        entry["cdn"] = [mask, low_mask if sizes[1] else 0]
        if item.get("img"):
            entry["img"] = self._picture(item["img"], where)
        chapters = item.get("chapters")
        if chapters is None:
            chapters = [{"name": c.get("tags", {}).get("title", ""), "time": int(float(c["start_time"]))}
                        for c in info.get("chapters", [])]
        entry["items"] = [{"name": str(c.get("name", "")), "time": int(c.get("time", 0))} for c in chapters]
        if subs:
            entry["subs"] = subs
        if self.complete:
            self.complete.mkdir(parents=True, exist_ok=True)
            for suffix, stream in (("", normal), ("L", low)):
                if stream.exists():
                    header = media_header(3, bytes.fromhex(self.lid), bytes.fromhex(mid))
                    with (self.complete / f"{mid}{suffix}.orvo").open("wb") as out, stream.open("rb") as src:
                        out.write(header)
                        shutil.copyfileobj(src, out)


def _merge(staging: Path, root: Path):
    """Moves every file built in staging into root, replacing older ones."""
    for path in sorted(staging.rglob("*")):
        if path.is_file():
            target = root / path.relative_to(staging)
            target.parent.mkdir(parents=True, exist_ok=True)
            os.replace(path, target)


def package(media_dir: Path, outline: dict, root: Path, complete: Optional[Path] = None) -> dict:
    """Packages the outline's courses under root and returns the summary that the command prints."""
    media_dir, root = Path(media_dir), Path(root)
    packager = Packager(media_dir, outline, root, Path(complete) if complete else None)
    root.mkdir(parents=True, exist_ok=True)
    # Built beside the root and moved in at the end, so a failure leaves no half-written course behind.
    with tempfile.TemporaryDirectory(dir=root, prefix=".package-") as staging:
        summary = packager.run(Path(staging))
        _merge(Path(staging), root)
    summary["package"] = str(root / "packages" / f"{packager.lid}.velmora")
    for course in summary["courses"]:
        course.pop("info", None)
    return summary


def main() -> int:
    parser = argparse.ArgumentParser(description="Turn media files and a course outline into a served course.")
    parser.add_argument("--media", type=Path, required=True, help="folder of the media files and pictures")
    parser.add_argument("--outline", type=Path, required=True, help="the course outline (JSON)")
    parser.add_argument("--root", type=Path, required=True, help="the stand-in service's --root folder")
    parser.add_argument("--complete", type=Path, help="also write complete .orvo files into this folder")
    args = parser.parse_args()
    try:
        outline = json.loads(args.outline.read_text("utf-8"))
        summary = package(args.media, outline, args.root, args.complete)
    except (OSError, ValueError, PackageError) as error:
        print(f"package.py: {error}", file=sys.stderr)
        return 2
    print(json.dumps(summary, indent=1))
    return 0


if __name__ == "__main__":
    sys.exit(main())
