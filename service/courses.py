"""Course documents and pictures of the stand-in content service (see standin.py for the route model and
package.py for the layout of --root that these routes read).

Routes (service host):
    POST /        course refresh: an "application/octet-stream" body of 50 bytes,
                      kind 11 | version 1 | access: the build identifier (12 bytes) | package (12) |
                      course (12) | stamp (8, big-endian, signed) | tail (4 zero bytes)
                  answered with {"sec": <Base64 of the course's stamp>, "crs": {"info", "data"} when the
                  player's stamp differs from the course's, "lcn": {"data": <the package's user record>}}.
                  400 for a body of another shape or kind, 403 when the access field is not the "u" of the
                  address, 404 for a course that is not under --root.
    GET  /img/<name>   the picture --root/img/<name>; 404 when missing or when the name leaves that folder.

Settings (per test, see standin.py):
    refresh_status  answer the refresh with this HTTP status (and a small JSON body) instead
    refresh_drop    true: close the connection without answering the refresh
    refresh_body    answer the refresh with this text as the body (status 200), e.g. something not JSON
    refresh_crs     "changed" (default): send "crs" only when the stamps differ; "always"; "never"
    refresh_sec     text to send as "sec" instead of the stamp's (need not be valid Base64)
    refresh_lcn     object to send as "lcn" "data" instead of the stored user record
    refresh_omit    list of answer keys to leave out ("sec", "crs", "lcn")
    img_status      answer pictures with this status; a 3xx also names a Location and carries a body
    img_drop        true: close the connection without answering a picture request
    refresh_pad, img_pad
                    N: pad a refresh answer with N spaces, or a picture with N zero bytes (an outsized answer)
    refresh_delay_ms, img_delay_ms
                    wait this long before answering a refresh or a picture (a slow service)
    refresh_drip, img_drip
                    N: write the whole answer (padding included) at N bytes per second (a service that
                    trickles; with a pad, an answer that lasts for minutes without ever pausing long)
"""

import base64
import json
import struct
import time
from pathlib import Path
from urllib.parse import unquote

REFRESH_KIND = 11
REFRESH_VERSION = 1
REFRESH_LENGTH = 1 + 1 + 12 + 12 + 12 + 8 + 4
PICTURE_TYPES = {".png": "image/png", ".jpg": "image/jpeg", ".jpeg": "image/jpeg", ".webp": "image/webp",
                 ".gif": "image/gif", ".svg": "image/svg+xml"}


class RefreshRequest:
    def __init__(self, access: bytes, lid: bytes, cid: bytes, stamp: int, tail: bytes):
        self.access, self.lid, self.cid, self.stamp, self.tail = access, lid, cid, stamp, tail


def parse_refresh(body: bytes) -> RefreshRequest:
    """The fields of a refresh body; ValueError when it has another shape."""
    if len(body) != REFRESH_LENGTH:
        raise ValueError(f"a refresh body has {REFRESH_LENGTH} bytes, not {len(body)}")
    if body[0] != REFRESH_KIND or body[1] != REFRESH_VERSION:
        raise ValueError(f"kind {body[0]} version {body[1]} is not a refresh")
    stamp = struct.unpack(">q", body[38:46])[0]
    return RefreshRequest(body[2:14], body[14:26], body[26:38], stamp, body[46:50])


def read_course(root: Path, lid: str, cid: str):
    try:
        return json.loads((root / "courses" / lid / f"{cid}.json").read_text("utf-8"))
    except (OSError, ValueError):
        return None


def read_user_record(root: Path, lid: str) -> dict:
    try:
        record = json.loads((root / "courses" / lid / "user.json").read_text("utf-8"))
        return record if isinstance(record, dict) else {}
    except (OSError, ValueError):
        return {"exams": []}


def routes(core):
    Response, Route, SERVICE, DROP = core.Response, core.Route, core.SERVICE, core.DROP

    def answer_refresh(request, context):
        settings = context.settings
        try:
            refresh = parse_refresh(request.body)
        except ValueError as error:
            return Response.text(f"{error}\n", 400)
        expected = request.query.get("u", [""])[0].lower()
        if refresh.access.hex() != expected:
            return Response.text("the access field is not this build's identifier\n", 403)
        time.sleep(float(settings.get("refresh_delay_ms", 0)) / 1000)
        if settings.get("refresh_drop"):
            return DROP
        if "refresh_status" in settings:
            status = int(settings["refresh_status"])
            return Response.json({"status": status}, status)
        if "refresh_body" in settings:
            return Response.text(str(settings["refresh_body"]))
        lid, cid = refresh.lid.hex(), refresh.cid.hex()
        course = read_course(context.root, lid, cid) if context.root else None
        if not isinstance(course, dict):
            return Response.json({"status": 404}, 404)
        stamp = int(course.get("stamp", 0))
        answer = {"sec": base64.b64encode(struct.pack(">q", stamp)).decode("ascii")}
        if "refresh_sec" in settings:
            answer["sec"] = settings["refresh_sec"]
        send = settings.get("refresh_crs", "changed")
        if send == "always" or (send == "changed" and refresh.stamp != stamp):
            answer["crs"] = {"info": course.get("info", {}), "data": course.get("data", [])}
        record = settings.get("refresh_lcn", read_user_record(context.root, lid))
        answer["lcn"] = {"data": record}
        for key in settings.get("refresh_omit", []):
            answer.pop(key, None)
        response = Response.json(answer)
        response.body += b" " * int(settings.get("refresh_pad", 0))
        return core.dripped(response, settings.get("refresh_drip"))

    def answer_picture(request, context):
        settings = context.settings
        time.sleep(float(settings.get("img_delay_ms", 0)) / 1000)
        if settings.get("img_drop"):
            return DROP
        if "img_status" in settings:
            status = int(settings["img_status"])
            response = Response.text(f"status {status} instead of the picture\n", status)
            if 300 <= status < 400:
                response.headers["Location"] = "http://elsewhere.velmora.test" + request.path
            return response
        name = unquote(request.path[len("/img/"):])
        if not context.root or not name:
            return Response.text("no such picture\n", 404)
        folder = (context.root / "img").resolve()
        path = (folder / name).resolve()
        if folder not in path.parents or not path.is_file():
            return Response.text("no such picture\n", 404)
        content_type = PICTURE_TYPES.get(path.suffix.lower(), "application/octet-stream")
        body = path.read_bytes() + bytes(int(settings.get("img_pad", 0)))
        return core.dripped(Response(200, body, {"Content-Type": content_type}), settings.get("img_drip"))

    return [
        Route(("POST",), SERVICE, core.path_is("/"), answer_refresh),
        Route(("GET",), SERVICE, core.path_under("/img/"), answer_picture),
    ]
