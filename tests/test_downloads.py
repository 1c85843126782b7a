"""The stand-in's download hosts and its streamed answers with faults (service/downloads.py, standin.py)."""

import http.client
import json
import os
import random
import socket
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SOURCE = Path(os.environ.get("VELMORA_SOURCE_DIR", Path(__file__).resolve().parent.parent))
sys.path.insert(0, str(SOURCE / "service"))

import standin  # noqa: E402  (after the path is set)

LID = "5f1a0c93e2b84d57a0c4e901"
CID = "5f1a0c93e2b84d57a0c4e902"
MID = "5f1a0c93e2b84d57a0c4e903"
HEADER_LENGTHS = {0: 186, 1: 184, 2: 186, 3: 184}
MEDIA_LENGTH = 300000
# A lesson past 4 GiB: a sparse file, random across the stored file's 4 GiB boundary and holes before it.
LARGE_MID = "5f1a0c93e2b84d57a0c4e904"
LARGE_MEDIA_LENGTH = 2**32 + 4 * 2**20
LARGE_PIECE_AT = 2**32 - 2**20 - HEADER_LENGTHS[3]


class DownloadHosts(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.TemporaryDirectory()
        media = Path(cls.root.name) / "media"
        media.mkdir()
        cls.media = random.Random(7).randbytes(MEDIA_LENGTH)
        (media / f"{MID}.mp4").write_bytes(cls.media)
        (media / f"{MID}L.mp4").write_bytes(cls.media[:1000])
        cls.large_piece = random.Random(8).randbytes(LARGE_MEDIA_LENGTH - LARGE_PIECE_AT)
        with (media / f"{LARGE_MID}.mp4").open("wb") as large:
            large.seek(LARGE_PIECE_AT)
            large.write(cls.large_piece)
        cls.server = subprocess.Popen(
            [sys.executable, str(SOURCE / "service" / "standin.py"), "--port", "0", "--root", cls.root.name],
            stdout=subprocess.PIPE, text=True)
        line = cls.server.stdout.readline().split()
        cls.port = int(line[1])

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        cls.server.wait(10)
        cls.server.stdout.close()
        cls.root.cleanup()

    def setUp(self):
        self.control("POST", "reset")

    def control(self, method, name, body=None):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        connection.request(method, "/__control/" + name, json.dumps(body) if body is not None else None)
        answer = json.loads(connection.getresponse().read())
        connection.close()
        return answer

    def get(self, query="bytes=0&r=0&f=3&v=33", host=0, name=MID, timeout=10, method="GET"):
        """Asks a download host through the stand-in as proxy; returns the response, still unread."""
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        self.addCleanup(connection.close)
        connection.request(method, f"http://dl{host}.velmora.test/{LID}/access/{CID}/{name}.orvo?{query}")
        return connection.getresponse()

    def whole(self, kind):
        header = bytearray(HEADER_LENGTHS[kind])
        header[0] = kind
        at = {1: 1, 2: 3, 3: 1}.get(kind)
        if at is not None:
            header[at:at + 12] = bytes.fromhex(LID)
            header[at + 12:at + 24] = bytes.fromhex(MID)
        return bytes(header) + self.media

    def test_header_of_each_kind_then_the_stream(self):
        for kind in range(4):
            with self.subTest(kind=kind):
                answer = self.get(f"bytes=0&r=0&f={kind}&v=33")
                self.assertEqual(answer.status, 200)
                self.assertEqual(answer.read(), self.whole(kind))

    def test_offset_counts_the_header(self):
        for offset in (1, 183, 184, 185, 1000, HEADER_LENGTHS[3] + MEDIA_LENGTH):
            with self.subTest(offset=offset):
                answer = self.get(f"bytes={offset}&r=4&f=3&v=33")
                self.assertEqual(answer.status, 200)
                self.assertEqual(answer.getheader("Content-Length"), str(len(self.whole(3)) - offset))
                self.assertEqual(answer.read(), self.whole(3)[offset:])

    def test_file_past_4_gib_from_offsets_around_the_boundary(self):
        total = HEADER_LENGTHS[3] + LARGE_MEDIA_LENGTH
        whole = self.get(name=LARGE_MID, method="HEAD")
        self.assertEqual(whole.status, 200)
        self.assertEqual(whole.getheader("Content-Length"), str(total))
        piece_start = HEADER_LENGTHS[3] + LARGE_PIECE_AT
        for offset in (2**32 - 10, 2**32, 2**32 + 12345, total):
            with self.subTest(offset=offset):
                answer = self.get(f"bytes={offset}&r=0&f=3&v=33", name=LARGE_MID)
                self.assertEqual(answer.status, 200)
                self.assertEqual(answer.getheader("Content-Length"), str(total - offset))
                self.assertEqual(answer.read(), self.large_piece[offset - piece_start:])
        past = self.get(f"bytes={total + 1}&f=3", name=LARGE_MID)
        past.read()
        self.assertEqual(past.status, 416)

    def test_download_list_query_order_and_low_variant(self):
        answer = self.get("r=0&f=3&v=33&bytes=10", name=MID + "L")
        self.assertEqual(answer.read(), self.whole(3)[:184][10:] + self.media[:1000])

    def test_bad_requests(self):
        cases = [("bytes=0&f=4", 400), ("bytes=-1&f=3", 400), ("bytes=x&f=3", 400),
                 (f"bytes={HEADER_LENGTHS[3] + MEDIA_LENGTH + 1}&f=3", 416)]
        for query, status in cases:
            with self.subTest(query=query):
                answer = self.get(query)
                answer.read()
                self.assertEqual(answer.status, status)
        missing = self.get(name="0" * 24)
        missing.read()
        self.assertEqual(missing.status, 404)

    def test_every_request_is_logged_with_host_and_query(self):
        self.get("bytes=5&r=2&f=1&v=33", host=11).read()
        log = self.control("GET", "log")
        self.assertEqual(len(log), 1)
        self.assertEqual(log[0]["host"], "dl11.velmora.test")
        self.assertEqual(log[0]["query"], {"bytes": ["5"], "r": ["2"], "f": ["1"], "v": ["33"]})

    def test_tls_tunnel_is_refused_and_logged(self):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        self.addCleanup(connection.close)
        connection.request("CONNECT", "dl1.velmora.test:443")
        answer = connection.getresponse()
        self.assertEqual(answer.status, 502)
        answer.read()
        logged = self.control("GET", "log")
        self.assertEqual([(e["method"], e["host"]) for e in logged], [("CONNECT", "dl1.velmora.test")])

    def test_redirect_hosts(self):
        self.control("POST", "config", {"dl_redirect_hosts": [3], "dl_redirect_status": 305})
        redirected = self.get(host=3)
        redirected.read()
        self.assertEqual(redirected.status, 305)
        self.assertTrue(redirected.getheader("Location").startswith("http://dl5.velmora.test/"))
        self.assertEqual(self.get(host=2).status, 200)

    def test_status_counts_down_and_can_be_limited_to_hosts(self):
        self.control("POST", "config", {"dl_status": 500, "dl_status_times": 1, "dl_status_hosts": [1]})
        statuses = []
        for host in (0, 1, 1):
            answer = self.get(host=host)
            answer.read()
            statuses.append(answer.status)
        self.assertEqual(statuses, [200, 500, 200])

    def test_dropped_answer_falls_short_of_its_length(self):
        self.control("POST", "config", {"dl_drop_after": 1000, "dl_drop_after_times": 1})
        answer = self.get()
        self.assertEqual(answer.getheader("Content-Length"), str(len(self.whole(3))))
        with self.assertRaises(http.client.IncompleteRead) as caught:
            answer.read()
        self.assertEqual(caught.exception.partial, self.whole(3)[:1000])
        self.assertEqual(self.get().read(), self.whole(3))

    def test_answer_ending_early_is_whole_but_short(self):
        self.control("POST", "config", {"dl_end_after": 5000})
        answer = self.get("bytes=100&f=3")
        self.assertIsNone(answer.getheader("Content-Length"))
        self.assertEqual(answer.read(), self.whole(3)[100:5100])

    def test_stall_holds_back_the_rest(self):
        # The stall is far longer than the reader's patience, so nothing past the stall point arrives.
        self.control("POST", "config",
                     {"dl_stall_after": 2000, "dl_stall_seconds": 5, "dl_stall_after_times": 1})
        answer = self.get(timeout=1)
        self.assertEqual(answer.read(2000), self.whole(3)[:2000])
        with self.assertRaises(socket.timeout):
            answer.read(1)
        self.assertEqual(self.get().read(), self.whole(3))

    def test_rate_limited_answer_is_complete(self):
        self.control("POST", "config", {"dl_rate": 3000000})
        self.assertEqual(self.get().read(), self.whole(3))

    def test_header_identifiers_can_be_overridden(self):
        other = "ab" * 12
        self.control("POST", "config", {"dl_header_lid": other, "dl_header_mid": other})
        body = self.get("bytes=0&f=2").read()
        self.assertEqual(body[3:15], bytes.fromhex(other))
        self.assertEqual(body[15:27], bytes.fromhex(other))


class SettingsCounts(unittest.TestCase):
    def test_consume_counts_down_to_zero_and_stays(self):
        settings = standin.Settings()
        settings.merge({"n": 2, "flag": True, "text": "3"})
        self.assertEqual([settings.consume("n") for _ in range(3)], [True, True, False])
        self.assertEqual(settings.snapshot()["n"], 0)
        self.assertFalse(settings.consume("flag"))
        self.assertFalse(settings.consume("text"))
        self.assertFalse(settings.consume("absent"))


if __name__ == "__main__":
    unittest.main()
