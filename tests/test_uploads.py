#!/usr/bin/env python3
"""The stand-in's routes for uploaded records and the exam-start request (service/uploads.py), over real HTTP
on 127.0.0.1."""

import http.client
import json
import os
import struct
import subprocess
import sys
import tempfile
import threading
import unittest
from pathlib import Path

SOURCE = Path(os.environ.get("VELMORA_SOURCE_DIR", Path(__file__).resolve().parent.parent))
sys.path.insert(0, str(SOURCE / "service"))

import uploads  # noqa: E402  (after the path is set)

BUILD_ID = "6a1f0c93e2b84d57a0c4e91f"
LID = "0123456789abcdef01234567"
CID = "89abcdef0123456789abcdef"
ENTRY = "111111111111111111111111"
EXAM = "222222222222222222222222"
QUESTION = "333333333333333333333333"
ADDRESS = f"/?p=1&v=33&u={BUILD_ID}"


def record(kind, payload, access=BUILD_ID, version=1):
    return bytes([kind, version]) + bytes.fromhex(access + LID + CID) + payload


def viewing(*spans):
    return record(110, bytes.fromhex(ENTRY) + b"".join(struct.pack(">hh", a, b) for a, b in spans))


def start(exam=EXAM):
    return bytes([50, 1]) + bytes.fromhex(LID + exam)


class Uploads(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = subprocess.Popen([sys.executable, str(SOURCE / "service" / "standin.py"), "--port", "0"],
                                      stdout=subprocess.PIPE, text=True)
        cls.port = int(cls.server.stdout.readline().split()[1])

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        cls.server.wait(10)
        cls.server.stdout.close()

    def setUp(self):
        self.control("POST", "reset")

    def control(self, method, name, body=None):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        connection.request(method, "/__control/" + name, json.dumps(body) if body is not None else None)
        answer = json.loads(connection.getresponse().read())
        connection.close()
        return answer

    def post(self, body, target=ADDRESS):
        """Posts to the service host through the stand-in as proxy; returns (status, headers, body)."""
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=70)
        try:
            connection.request("POST", "http://app.velmora.test" + target, body,
                               {"Content-Type": "application/octet-stream"})
            answer = connection.getresponse()
            return answer.status, dict(answer.getheaders()), answer.read()
        finally:
            connection.close()

    def logged(self):
        return [entry.get("record") for entry in self.control("GET", "log")]

    def test_viewing_report_is_accepted_and_logged_decoded(self):
        status, _, _ = self.post(viewing((0, 12), (60, 66), (-1, 32767), (-32768, 0)))
        self.assertEqual(status, 200)
        self.assertEqual(self.logged(), [{
            "kind": 110, "version": 1, "access": BUILD_ID, "lid": LID, "cid": CID, "entry": ENTRY,
            "spans": [[0, 12], [60, 66], [-1, 32767], [-32768, 0]]}])

    def test_exam_result_is_accepted_and_logged_decoded(self):
        payload = bytes.fromhex(EXAM) + bytes([1]) + bytes.fromhex(QUESTION) + bytes([3]) + \
            bytes.fromhex(ENTRY) + bytes([0])
        status, _, _ = self.post(record(111, payload))
        self.assertEqual(status, 200)
        self.assertEqual(self.logged(), [{
            "kind": 111, "version": 1, "access": BUILD_ID, "lid": LID, "cid": CID, "exam": EXAM,
            "correct": 1, "answers": [[QUESTION, 3], [ENTRY, 0]]}])

    def test_exam_start_answers_x_wait_only_when_set(self):
        status, headers, _ = self.post(start())
        self.assertEqual(status, 200)
        self.assertNotIn("x-wait", {name.lower() for name in headers})
        self.control("POST", "config", {"start_wait": "120"})
        status, headers, _ = self.post(start())
        self.assertEqual(headers.get("x-wait"), "120")
        self.assertEqual(self.logged()[0], {"kind": 50, "version": 1, "lid": LID, "exam": EXAM})

    def test_other_kinds_still_reach_the_course_refresh(self):
        refresh = bytes([11, 1]) + bytes.fromhex(BUILD_ID + LID + CID) + bytes(12)
        status, _, body = self.post(refresh)
        # No --root: the refresh route answers for a course it does not have.
        self.assertEqual(status, 404)
        status, _, body = self.post(bytes([99, 1]) + bytes(48))
        self.assertEqual(status, 400)
        self.assertIn(b"not a refresh", body)
        self.assertEqual(self.logged(), [None, None])

    def test_bodies_of_another_shape_are_refused_and_logged_with_the_reason(self):
        cases = [
            (viewing((1, 2))[:-1], 400),  # half a span
            (record(110, b"\x01" * 11), 400),  # no whole lesson id
            (record(111, bytes.fromhex(EXAM) + bytes([1]) + bytes(12)), 400),  # an answer without its option
            (record(110, bytes.fromhex(ENTRY), version=2), 400),
            (record(110, bytes.fromhex(ENTRY), access="00" * 12), 403),
            (start()[:-1], 400),
            (start() + b"\x00", 400),
        ]
        for body, expected in cases:
            with self.subTest(body=body.hex()):
                self.control("POST", "reset")
                status, _, _ = self.post(body)
                self.assertEqual(status, expected)
                if expected == 400:
                    self.assertIn("error", self.logged()[0])

    def test_record_answers_follow_the_settings(self):
        for status in (204, 302, 500):
            with self.subTest(status=status):
                self.control("POST", "config", {"upload_status": status})
                answer, headers, _ = self.post(viewing((0, 1)))
                self.assertEqual(answer, status)
                self.assertEqual("Location" in headers, status == 302)
        self.control("POST", "config", {"upload_status": None, "upload_drop": True})
        with self.assertRaises(http.client.RemoteDisconnected):
            self.post(viewing((0, 1)))
        self.control("POST", "config", {"start_drop": True})
        with self.assertRaises(http.client.RemoteDisconnected):
            self.post(start())
        self.control("POST", "config", {"start_drop": None, "start_status": 302})
        self.assertEqual(self.post(start())[0], 302)

    def test_trickled_record_answer_arrives_whole(self):
        self.control("POST", "config", {"upload_pad": 30, "upload_drip": 300})
        status, headers, body = self.post(viewing((0, 1)))
        self.assertEqual(status, 200)
        self.assertEqual(headers.get("Content-Length"), "30")
        self.assertEqual(body, b" " * 30)

    def test_held_record_is_answered_after_release_by_the_settings_then(self):
        self.control("POST", "config", {"upload_hold": 1})
        held = {}
        thread = threading.Thread(target=lambda: held.update(answer=self.post(viewing((1, 2)))))
        thread.start()
        # The held request is logged before it is answered; the next record passes it.
        for _ in range(500):
            if self.control("GET", "log"):
                break
            thread.join(0.02)
        self.assertEqual(self.post(viewing((3, 4)))[0], 200)
        self.assertTrue(thread.is_alive())
        self.control("POST", "config", {"upload_release": True, "upload_status": 500})
        thread.join(30)
        self.assertEqual(held["answer"][0], 500)
        self.assertEqual([r["spans"] for r in self.logged()], [[[1, 2]], [[3, 4]]])


def exam_result(correct, *answers, exam=EXAM):
    return record(111, bytes.fromhex(exam) + bytes([correct]) +
                  b"".join(bytes.fromhex(q) + bytes([o]) for q, o in answers))


class PassedExams(unittest.TestCase):
    """With a --root, an accepted result that passes its exam joins the package's user record."""

    def setUp(self):
        self.root = tempfile.TemporaryDirectory()
        folder = Path(self.root.name) / "courses" / LID
        folder.mkdir(parents=True)
        exam = {"_id": EXAM.upper(), "type": "exm", "exam": {"mark": 67},
                "items": [{"_id": QUESTION, "opts": ["a", "b"]}] * 3}
        segment = {"type": "seg", "items": [exam]}
        (folder / f"{CID}.json").write_text(json.dumps({"stamp": 1, "info": {}, "data": [segment]}))
        self.user = folder / "user.json"
        self.user.write_text(json.dumps({"exams": ["aaaaaaaaaaaaaaaaaaaaaaaa"], "other": 1}))
        self.server = subprocess.Popen([sys.executable, str(SOURCE / "service" / "standin.py"), "--port", "0",
                                        "--root", self.root.name], stdout=subprocess.PIPE, text=True)
        self.port = int(self.server.stdout.readline().split()[1])

    def tearDown(self):
        self.server.terminate()
        self.server.wait(10)
        self.server.stdout.close()
        self.root.cleanup()

    post = Uploads.post
    control = Uploads.control

    def test_only_a_passing_accepted_result_is_kept_once(self):
        # 1 of 3 is 33 %: below the mark.
        self.assertEqual(self.post(exam_result(1, (QUESTION, 0)))[0], 200)
        self.assertEqual(json.loads(self.user.read_text())["exams"], ["aaaaaaaaaaaaaaaaaaaaaaaa"])
        # Refused by the settings: the service did not take it.
        self.control("POST", "config", {"upload_status": 500})
        self.assertEqual(self.post(exam_result(2, (QUESTION, 0)))[0], 500)
        self.assertEqual(json.loads(self.user.read_text())["exams"], ["aaaaaaaaaaaaaaaaaaaaaaaa"])
        # 2 of 3 rounds to 67: passed, kept as the document writes the id, once.
        self.control("POST", "config", {"upload_status": None})
        for _ in range(2):
            self.assertEqual(self.post(exam_result(2, (QUESTION, 0), (QUESTION, 0)))[0], 200)
        self.assertEqual(json.loads(self.user.read_text()),
                         {"exams": ["aaaaaaaaaaaaaaaaaaaaaaaa", EXAM.upper()], "other": 1})
        # An exam the course does not have changes nothing.
        self.assertEqual(self.post(exam_result(3, exam="999999999999999999999999"))[0], 200)
        self.assertEqual(len(json.loads(self.user.read_text())["exams"]), 2)


class Reading(unittest.TestCase):
    def test_read_names_the_kind_of_an_unreadable_body(self):
        self.assertEqual(uploads.read(b"")["kind"], None)
        self.assertEqual(uploads.read(bytes([110, 1]))["kind"], 110)
        self.assertIn("error", uploads.read(bytes([50, 1])))


if __name__ == "__main__":
    unittest.main()
