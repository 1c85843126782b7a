"""Records the player uploads to the stand-in content service, and its exam-start request (see standin.py for
the route model). They share POST / with the course refresh (courses.py) and are told apart by the body's
first byte, the kind.

Routes (service host), "application/octet-stream" bodies:
    POST /  kind 110 viewing report, 111 exam result: the queued records,
                kind | version 1 | access: the build identifier (12 bytes) | package (12) | course (12) | payload
            110: lesson (12) | per span: first, last (16-bit signed, big-endian, units of 5 seconds)
            111: exam (12) | correct answers (1) | per answer: question (12) | chosen option (1)
            answered 200 with an empty body; 400 for a body of another shape, 403 when the access field is not
            the "u" of the address.
    POST /  kind 50 exam start: kind | version 1 | package (12) | exam (12); no access field, the address
            carries it. Answered 200, with the header "x-wait" when start_wait is set; 400 for another shape.

An accepted exam result that passes its exam (the course's contents under --root name the exam, its "mark" and
its questions; the share of correct answers is rounded half away from zero) adds the exam's "_id" as written to
the package's user record, courses/<lid>/user.json, which the course refresh sends back as "lcn": the service
keeps what the user passed, as the real one does.

Every such request is logged with its decoded "record": kind, version, lid, and for 110/111 access and cid;
for 110 entry and spans ([first, last] pairs), for 111 exam, correct and answers ([question, option]
pairs), for 50 exam. Identifiers are lower-case hexadecimal. A body that cannot be read logs its kind and
an "error" instead.

Settings (per test, see standin.py):
    upload_status   answer records with this HTTP status (default 200); a 3xx also names a Location
    upload_drop     true: close the connection without answering a record
    upload_hold     N: the next N records to arrive get no answer until upload_release is true (or
                    HOLD_LIMIT seconds pass); they are then answered by the settings of that moment, so a
                    test can make replies end in the order it wants
    upload_release  true: let held records be answered
    start_status    answer exam starts with this HTTP status (default 200)
    start_drop      true: close the connection without answering an exam start
    start_wait      text of the "x-wait" header of exam-start answers, sent as it is; absent: no header
    upload_pad      N: answer records with a body of N spaces
    upload_drip     N: write a record's answer body at N bytes per second (a service that trickles)
"""

import json
import struct
import threading
import time
from pathlib import Path
from typing import Optional

VIEWING = 110
EXAM_RESULT = 111
START = 50
RECORD_KINDS = (VIEWING, EXAM_RESULT)
VERSION = 1
ID = 12
# kind, version, access, package, course
RECORD_HEAD = 1 + 1 + ID + ID + ID
START_LENGTH = 1 + 1 + ID + ID
SPAN = 4
ANSWER = ID + 1
# A held answer is let go after this long, so a test that never releases it cannot wedge a server thread.
HOLD_LIMIT = 60.0
HOLD_POLL = 0.02


def read_record(body: bytes) -> dict:
    """The fields of a queued record (kind 110 or 111); ValueError when it has another shape."""
    if len(body) < RECORD_HEAD or body[0] not in RECORD_KINDS:
        raise ValueError(f"a record has a kind of 110 or 111 and at least {RECORD_HEAD} bytes")
    record = {"kind": body[0], "version": body[1], "access": body[2:14].hex(), "lid": body[14:26].hex(),
              "cid": body[26:38].hex()}
    if body[1] != VERSION:
        raise ValueError(f"version {body[1]} is not {VERSION}")
    payload = body[RECORD_HEAD:]
    if body[0] == VIEWING:
        if len(payload) < ID or (len(payload) - ID) % SPAN:
            raise ValueError(f"a viewing report is a lesson id and {SPAN} bytes per span, "
                             f"not {len(payload)} bytes")
        record["entry"] = payload[:ID].hex()
        record["spans"] = [list(struct.unpack(">hh", payload[at:at + SPAN]))
                           for at in range(ID, len(payload), SPAN)]
    else:
        if len(payload) < ID + 1 or (len(payload) - ID - 1) % ANSWER:
            raise ValueError(f"an exam result is an exam id, a count and {ANSWER} bytes per answer, "
                             f"not {len(payload)} bytes")
        record["exam"] = payload[:ID].hex()
        record["correct"] = payload[ID]
        record["answers"] = [[payload[at:at + ID].hex(), payload[at + ID]]
                             for at in range(ID + 1, len(payload), ANSWER)]
    return record


def read_start(body: bytes) -> dict:
    """The fields of an exam-start request (kind 50); ValueError when it has another shape."""
    if len(body) != START_LENGTH or body[0] != START:
        raise ValueError(f"an exam start has kind {START} and {START_LENGTH} bytes, not {len(body)}")
    if body[1] != VERSION:
        raise ValueError(f"version {body[1]} is not {VERSION}")
    return {"kind": START, "version": body[1], "lid": body[2:14].hex(), "exam": body[14:26].hex()}


def passed_exam(root: Path, record: dict) -> Optional[str]:
    """The "_id" as written of the exam a decoded result passes, or None (not passed, or not in the course)."""
    try:
        course = json.loads((root / "courses" / record["lid"] / f"{record['cid']}.json").read_text("utf-8"))
    except (OSError, ValueError):
        return None

    def entries(items):
        for item in items if isinstance(items, list) else []:
            if isinstance(item, dict):
                yield item
                yield from entries(item.get("items"))

    for entry in entries(course.get("data") if isinstance(course, dict) else None):
        written = entry.get("_id")
        if entry.get("type") != "exm" or not isinstance(written, str) or written.lower() != record["exam"]:
            continue
        questions = entry.get("items") if isinstance(entry.get("items"), list) else []
        settings = entry.get("exam") if isinstance(entry.get("exam"), dict) else {}
        mark = settings.get("mark", 0) if isinstance(settings.get("mark", 0), int) else 0
        if not questions:
            return None
        # Half away from zero, as the player grades.
        percent = (2 * record["correct"] * 100 + len(questions)) // (2 * len(questions))
        return written if percent >= mark else None
    return None


_user_lock = threading.Lock()


def add_passed(root: Path, lid: str, exam: str):
    """Appends the exam to the package's user record unless it is there."""
    path = root / "courses" / lid / "user.json"
    with _user_lock:
        try:
            user = json.loads(path.read_text("utf-8"))
        except (OSError, ValueError):
            user = {}
        if not isinstance(user, dict):
            user = {}
        exams = user.get("exams") if isinstance(user.get("exams"), list) else []
        if exam not in exams:
            user["exams"] = exams + [exam]
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(json.dumps(user), "utf-8")


def read(body: bytes) -> dict:
    """The decoded body as logged: its fields, or its kind and what is wrong with it."""
    try:
        return read_start(body) if body[:1] == bytes([START]) else read_record(body)
    except ValueError as error:
        return {"kind": body[0] if body else None, "error": str(error)}


def takes(request) -> bool:
    return request.body[:1] in (bytes([VIEWING]), bytes([EXAM_RESULT]), bytes([START]))


def routes(core):
    Response, Route, SERVICE, DROP = core.Response, core.Route, core.SERVICE, core.DROP

    def hold(context) -> dict:
        """The settings to answer a record by, once a hold on it (if any) is let go."""
        if not context.consume("upload_hold"):
            return context.settings
        deadline = time.monotonic() + HOLD_LIMIT
        while not context.current().get("upload_release") and time.monotonic() < deadline:
            time.sleep(HOLD_POLL)
        return context.current()

    def answer_record(request, context):
        try:
            record = read_record(request.body)
        except ValueError as error:
            return Response.text(f"{error}\n", 400)
        if record["access"] != request.query.get("u", [""])[0].lower():
            return Response.text("the access field is not this build's identifier\n", 403)
        settings = hold(context)
        if settings.get("upload_drop"):
            return DROP
        status = int(settings.get("upload_status", 200))
        if 200 <= status < 300 and record["kind"] == EXAM_RESULT and context.root:
            exam = passed_exam(context.root, record)
            if exam:
                add_passed(context.root, record["lid"], exam)
        response = Response(status, b" " * int(settings.get("upload_pad", 0)))
        if 300 <= status < 400:
            response.headers["Location"] = "http://elsewhere.velmora.test/"
        return core.dripped(response, settings.get("upload_drip"))

    def answer_start(request, context):
        settings = context.settings
        try:
            read_start(request.body)
        except ValueError as error:
            return Response.text(f"{error}\n", 400)
        if settings.get("start_drop"):
            return DROP
        response = Response(int(settings.get("start_status", 200)))
        if "start_wait" in settings:
            response.headers["x-wait"] = str(settings["start_wait"])
        return response

    def answer(request, context):
        return (answer_start if request.body[:1] == bytes([START]) else answer_record)(request, context)

    return [
        Route(("POST",), SERVICE, core.path_is("/"), answer, takes=takes, describe=lambda r: read(r.body)),
    ]
