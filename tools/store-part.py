#!/usr/bin/python3
"""Stores the start of one lesson's file in its course folder, as an interrupted fetch leaves it, so the
demo shows a lesson stored in part (and plays it from disk before fetching the rest).

usage: store-part.py DATABASE ROOT MID SHARE
    DATABASE  the player's database (its courses give the package and the folder)
    ROOT      the stand-in's --root (media/<mid>.mp4 is the lesson's media, courses/<lid>/<cid>.json its course's contents)
    MID       the entry identifier, 24 hexadecimal digits
    SHARE     the part of the media to store, 0 to 1
A file that is there already is left as it is.
"""

import sqlite3
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "service"))
from package import media_header  # noqa: E402


def main() -> int:
    database, root, mid, share = sys.argv[1], Path(sys.argv[2]), sys.argv[3].lower(), float(sys.argv[4])
    media = (root / "media" / f"{mid}.mp4").read_bytes()
    with sqlite3.connect(database) as db:
        for lid, cid, path in db.execute("SELECT lid, cid, path FROM courses"):
            document = root / "courses" / bytes(lid).hex() / f"{bytes(cid).hex()}.json"
            if not document.is_file() or mid not in document.read_text(encoding="utf-8"):
                continue  # not a lesson of this course
            target = Path(path) / f"{mid}.orvo"
            if target.exists() or not Path(path).is_dir():
                continue
            target.write_bytes(media_header(3, bytes(lid), bytes.fromhex(mid)) + media[: int(len(media) * share)])
    return 0


if __name__ == "__main__":
    sys.exit(main())
