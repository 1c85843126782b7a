#!/usr/bin/env python3
"""Stand-in for the content service and its download hosts, for tests, the demo and the benchmarks.

Run:
    python3 service/standin.py --port 0 [--root DIR] [--log FILE] [--verbose]

The server binds 127.0.0.1 (port 0 picks a free port), prints one line "PORT <n>" to stdout, and then
serves HTTP/1.1 until it gets SIGTERM or SIGINT. Standard library only.

Hosts. Requests arrive either in origin form ("GET /player/?p=1 HTTP/1.1", host from the Host header)
or in absolute form ("GET http://dl0.example.test/x?y HTTP/1.1"), which is how a client sends them when
this server is its HTTP proxy; that is how names such as dl<N>.<domain>, which do not resolve here, are
reached. A host whose first label is "dl" followed by digits is a download host; every other host is the
content service. Routing uses the kind of host, the method and the path (see ROUTES).

Routes:
    GET /player/ (service host)   version check: the "version" text, default "33-33"
    CONNECT <host>:<port>         refused with 502: no host here speaks TLS, so an HTTPS request sent through
                                  this proxy fails as a network error

A route is a handler (request, context) -> Response or DROP plus one line in ROUTES; the context carries
the settings as they were when the request arrived, the --root folder, consume(key), which counts down
a numeric setting in the live settings (so that a fault can apply to the next N requests only), and
current(), the live settings now (for a route that holds its answer until the test lets it go). A known
path asked with another method answers 405. Routes that share a method and path tell requests apart by
their takes(request) test, tried in ROUTES order; a route's describe(request), when it has one, gives what
it reads in the request, logged with it as "record".

A Response either carries its whole body, or a Stream: a body produced in chunks and written as it is
produced, flushed chunk by chunk, with faults for tests of clients that fetch large files: a byte-rate
limit, a stall of some seconds after some bytes, a connection dropped after some bytes (the declared length
never arrives: the client sees a network error), or an answer that ends cleanly after some bytes (no
declared length, the connection closes: the client sees a short but successful answer).

Settings, per test (POST /__control/config merges a JSON object into them; a null value removes a key):
    version         text of the version answer
    version_status  HTTP status of the version answer (default 200); the body is the version text anyway,
                    so that a client can be shown ignoring a body that came with a non-2xx status
    version_drop    true: close the connection without answering, so the client sees a network error
    delayed_ack     true: acknowledge a request's head when the kernel pleases, as most servers do, instead
                    of at once (see StandInHandler._acknowledge)

Control interface, origin form from 127.0.0.1 only, never logged:
    POST /__control/config   merge settings; answers the resulting settings as JSON
    GET  /__control/config   the current settings as JSON
    POST /__control/reset    clear settings and the request log
    GET  /__control/log      the JSON list of logged requests

Every other request is logged, in memory and as one JSON line per request in --log FILE: method, host
(without port), path, query (a dict of lists), query_string (raw), target (the request line's target),
headers (names in lower case), body (Base64), time (seconds since the epoch) and, for routes that decode
bodies, the decoded "record". --root names the folder
that file-serving routes read from. Unknown routes answer 404; malformed requests answer 400.
"""

import argparse
import base64
import dataclasses
import json
import os
import re
import signal
import socket
import sys
import threading
import time
import traceback
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path
from typing import Callable, Iterable, Optional
from urllib.parse import parse_qs, urlsplit

SERVICE = "service"
DOWNLOAD = "download"
DOWNLOAD_HOST = re.compile(r"^dl\d+\.")

CONTROL_PREFIX = "/__control/"
DEFAULT_VERSION = "33-33"
# Bodies are held in memory and logged; nothing the player sends comes near this.
MAX_BODY = 64 * 1024 * 1024
# A streamed body leaves in pieces of at most this size, each flushed.
STREAM_PIECE = 64 * 1024
# A rate limit is kept in this many pieces per second, so that it holds over short spans too.
RATE_SLICES = 20


def host_kind(host: str) -> str:
    return DOWNLOAD if DOWNLOAD_HOST.match(host) else SERVICE


@dataclasses.dataclass
class Request:
    method: str
    target: str
    host: str
    path: str
    query_string: str
    headers: dict
    body: bytes
    absolute: bool

    @property
    def query(self) -> dict:
        return parse_qs(self.query_string, keep_blank_values=True)

    def to_json(self) -> dict:
        return {
            "method": self.method,
            "target": self.target,
            "host": self.host,
            "path": self.path,
            "query": self.query,
            "query_string": self.query_string,
            "headers": self.headers,
            "body": base64.b64encode(self.body).decode("ascii"),
            "time": time.time(),
        }


@dataclasses.dataclass
class Stream:
    """A body written while it is produced, with the delivery faults a test asks for."""

    length: int  # bytes of the whole body, declared as Content-Length unless end_after is set
    chunks: Iterable[bytes]
    rate: Optional[float] = None  # bytes per second at most
    stall_after: Optional[int] = None  # after this many bytes, send nothing for stall_seconds
    stall_seconds: float = 0.0
    drop_after: Optional[int] = None  # close the connection after this many bytes, mid-answer
    end_after: Optional[int] = None  # end the answer cleanly after this many bytes, by closing


@dataclasses.dataclass
class Response:
    status: int = 200
    body: bytes = b""
    headers: dict = dataclasses.field(default_factory=dict)
    stream: Optional[Stream] = None

    @staticmethod
    def text(text: str, status: int = 200) -> "Response":
        return Response(status, text.encode("utf-8"), {"Content-Type": "text/plain; charset=utf-8"})

    @staticmethod
    def json(value, status: int = 200) -> "Response":
        return Response(status, json.dumps(value).encode("utf-8"), {"Content-Type": "application/json"})


# A handler returns DROP to close the connection without an answer.
DROP = object()


def dripped(response: Response, rate) -> Response:
    """The response with its whole body written at rate bytes per second when rate is set: a service that
    trickles, never pausing long enough for a client's time-out between bytes."""
    if not rate or response.stream is not None:
        return response
    response.stream = Stream(len(response.body), [response.body], rate=float(rate))
    return response


class Settings:
    """Per-test settings, changed through the control interface and read by the routes."""

    def __init__(self):
        self._lock = threading.Lock()
        self._values = {}

    def merge(self, values: dict) -> dict:
        with self._lock:
            for key, value in values.items():
                if value is None:
                    self._values.pop(key, None)
                else:
                    self._values[key] = value
            return dict(self._values)

    def snapshot(self) -> dict:
        with self._lock:
            return dict(self._values)

    def clear(self):
        with self._lock:
            self._values.clear()

    def consume(self, key: str) -> bool:
        """True when the setting is a positive count, which is then lowered by one (it stays, at zero)."""
        with self._lock:
            value = self._values.get(key)
            if isinstance(value, bool) or not isinstance(value, int) or value <= 0:
                return False
            self._values[key] = value - 1
            return True


class RequestLog:
    """Every served request, in memory and optionally appended as JSON lines to a file."""

    def __init__(self, path: Optional[Path]):
        self._lock = threading.Lock()
        self._entries = []
        self._path = path

    def add(self, request: Request, record: Optional[dict] = None):
        entry = request.to_json()
        if record is not None:
            entry["record"] = record
        with self._lock:
            self._entries.append(entry)
            if self._path:
                with self._path.open("a", encoding="utf-8") as out:
                    out.write(json.dumps(entry) + "\n")

    def entries(self) -> list:
        with self._lock:
            return list(self._entries)

    def clear(self):
        with self._lock:
            self._entries.clear()


@dataclasses.dataclass
class Context:
    """What a route sees besides the request: the settings at the time of the request and the file root."""

    settings: dict
    root: Optional[Path]
    consume: Callable[[str], bool] = lambda key: False
    current: Callable[[], dict] = dict


def answer_version(request: Request, context: Context):
    settings = context.settings
    if settings.get("version_drop"):
        return DROP
    return Response.text(str(settings.get("version", DEFAULT_VERSION)), int(settings.get("version_status", 200)))


@dataclasses.dataclass
class Route:
    methods: tuple
    host: str  # SERVICE or DOWNLOAD
    matches: Callable[[str], bool]  # takes the path
    handler: Callable[[Request, Context], object]  # returns a Response or DROP
    takes: Callable[[Request], bool] = lambda request: True  # for routes that share a method and path
    describe: Optional[Callable[[Request], dict]] = None  # the request as the route reads it, for the log


def path_is(expected: str) -> Callable[[str], bool]:
    return lambda path: path == expected


def path_under(prefix: str) -> Callable[[str], bool]:
    return lambda path: path.startswith(prefix)


ROUTES = [
    Route(("GET",), SERVICE, path_is("/player/"), answer_version),
]

# Routes of the course documents and pictures, of the uploaded records and of the download hosts live in
# sibling modules; each gets this module (its Route, Response, DROP, SERVICE, DOWNLOAD, path helpers) and
# returns its routes. The uploads share POST / with the course refresh and pick their bodies, so they come
# first.
for _module in ("uploads", "courses", "downloads"):
    ROUTES += __import__(_module).routes(sys.modules[__name__])


def select(request: Request):
    """The route that answers the request, or the Response that says there is none."""
    kind = host_kind(request.host)
    candidates = [r for r in ROUTES if r.host == kind and r.matches(request.path)]
    if not candidates:
        return Response.text("no route\n", 404)
    methods = [c for c in candidates if request.method in c.methods]
    if not methods:
        allowed = sorted({m for c in candidates for m in c.methods})
        response = Response.text("method not allowed\n", 405)
        response.headers["Allow"] = ", ".join(allowed)
        return response
    for candidate in methods:
        if candidate.takes(request):
            return candidate
    return Response.text("no route takes this body\n", 400)


def describe(chosen, request: Request) -> Optional[dict]:
    if isinstance(chosen, Route) and chosen.describe is not None:
        return chosen.describe(request)
    return None


class Control:
    """The test's side door: settings and the request log."""

    def __init__(self, settings: Settings, log: RequestLog):
        self.settings = settings
        self.log = log

    def handle(self, method: str, name: str, body: bytes) -> Response:
        if (method, name) == ("POST", "config"):
            try:
                values = json.loads(body or b"{}")
            except ValueError as error:
                return Response.text(f"bad JSON: {error}\n", 400)
            if not isinstance(values, dict):
                return Response.text("config must be a JSON object\n", 400)
            return Response.json(self.settings.merge(values))
        if (method, name) == ("GET", "config"):
            return Response.json(self.settings.snapshot())
        if (method, name) == ("POST", "reset"):
            self.settings.clear()
            self.log.clear()
            return Response.json({})
        if (method, name) == ("GET", "log"):
            return Response.json(self.log.entries())
        return Response.text("no such control\n", 404)


class StandInServer(ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, port: int, root: Optional[Path], log: RequestLog, verbose: bool):
        super().__init__(("127.0.0.1", port), StandInHandler)
        self.root = root
        self.settings = Settings()
        self.log = log
        self.control = Control(self.settings, log)
        self.verbose = verbose

    def handle_error(self, request, client_address):
        # A client that vanishes mid-answer is normal for a player that aborts transfers.
        error = sys.exc_info()[1]
        if isinstance(error, (ConnectionError, TimeoutError)):
            return
        super().handle_error(request, client_address)


class StandInHandler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "StandIn/1"
    # Idle keep-alive connections would otherwise hold a thread each for ever.
    timeout = 60
    # Headers and body leave in one write, and without Nagle's wait: otherwise every small answer stalls
    # for the client's delayed acknowledgement. A route that streams must flush wfile itself.
    wbufsize = -1
    disable_nagle_algorithm = True

    def log_message(self, format, *args):
        if self.server.verbose:
            super().log_message(format, *args)

    def _dispatch(self):
        body = self._read_body()
        if body is None:
            return
        request = self._request(body)
        if request is None:
            self._send(Response.text("bad request target\n", 400), close=True)
            return
        if not request.absolute and request.path.startswith(CONTROL_PREFIX):
            if self.client_address[0] != "127.0.0.1":
                self._send(Response.text("control is for loopback only\n", 403))
            else:
                name = request.path[len(CONTROL_PREFIX):]
                self._send(self.server.control.handle(request.method, name, body))
            return
        settings = self.server.settings
        context = Context(settings.snapshot(), self.server.root, settings.consume, settings.snapshot)
        try:
            chosen = select(request)
            record = describe(chosen, request)
        except Exception:
            traceback.print_exc()
            chosen, record = Response.text(traceback.format_exc(), 500), None
        # Logged before the answer, so a test sees a request that is still being answered.
        self.server.log.add(request, record)
        try:
            response = chosen.handler(request, context) if isinstance(chosen, Route) else chosen
        except Exception:
            traceback.print_exc()
            response = Response.text(traceback.format_exc(), 500)
        if response is DROP:
            self.close_connection = True
            return
        self._send(response)

    do_GET = do_POST = do_PUT = do_DELETE = do_HEAD = do_OPTIONS = _dispatch

    def do_CONNECT(self):
        """No host here speaks TLS: a tunnel is refused, so a client's HTTPS attempt through this proxy fails
        as a network error (logged like any request, with the method CONNECT)."""
        request = self._request(b"")
        if request is not None:
            self.server.log.add(request)
        self._send(Response.text("no TLS tunnels here\n", 502), close=True)

    def _read_body(self) -> Optional[bytes]:
        if "chunked" in self.headers.get("Transfer-Encoding", "").lower():
            self._send(Response.text("chunked bodies are not supported\n", 411), close=True)
            return None
        length_text = self.headers.get("Content-Length", "0").strip() or "0"
        if not length_text.isdigit() or int(length_text) > MAX_BODY:
            self._send(Response.text("bad Content-Length\n", 400), close=True)
            return None
        length = int(length_text)
        if length:
            self._acknowledge()
        body = self.rfile.read(length) if length else b""
        if len(body) < length:
            self.close_connection = True  # the client went away mid-body
            return None
        return body

    def _acknowledge(self):
        """Acknowledges what has arrived at once. A client that writes a request's body apart from its head
        (Qt's network manager does, when the body reaches its network thread late) holds the body back, by
        Nagle's algorithm, until the head is acknowledged, and the kernel delays that acknowledgement by 40 ms
        once a connection carries requests and answers: every such request would wait 40 ms. This is the
        stand-in's own manner; what the real service does is its own (the setting delayed_ack plays a
        service that waits)."""
        if self.server.settings.snapshot().get("delayed_ack"):
            return
        try:
            self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_QUICKACK, 1)
        except (OSError, AttributeError):
            pass  # a system without TCP_QUICKACK acknowledges as it does

    def _request(self, body: bytes) -> Optional[Request]:
        target = self.path
        if self.command == "CONNECT":
            host, absolute, path, query = target.rsplit(":", 1)[0], True, "", ""
        else:
            parts = urlsplit(target)
            absolute = bool(parts.scheme)
            if absolute and not parts.hostname:
                return None
            if not absolute and not target.startswith("/"):
                return None
            authority = parts.netloc if absolute else self.headers.get("Host", "")
            host = urlsplit("//" + authority).hostname or ""
            path, query = parts.path, parts.query
        headers = {name.lower(): value for name, value in self.headers.items()}
        return Request(self.command, target, host.lower(), path, query, headers, body, absolute)

    def _send(self, response: Response, close: bool = False):
        if response.stream is not None:
            self._send_stream(response, response.stream)
            return
        self.send_response(response.status)
        for name, value in response.headers.items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(response.body)))
        if close:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(response.body)

    def _send_stream(self, response: Response, stream: Stream):
        self.send_response(response.status)
        for name, value in response.headers.items():
            self.send_header(name, value)
        if stream.end_after is None:
            self.send_header("Content-Length", str(stream.length))
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        self.wfile.flush()
        if self.command == "HEAD":
            return

        # Where the body stops early, if it does, and the piece size that keeps a rate limit smooth.
        stops = [n for n in (stream.drop_after, stream.end_after) if n is not None]
        limit = min(stops) if stops else None
        piece = STREAM_PIECE if not stream.rate else max(1, min(STREAM_PIECE, int(stream.rate / RATE_SLICES)))
        try:
            self._write_chunks(stream, piece, limit)
        finally:
            close = getattr(stream.chunks, "close", None)
            if close:
                close()

    def _write_chunks(self, stream: Stream, piece: int, limit: Optional[int]):
        sent = 0
        stalled = stream.stall_after is None
        started = time.monotonic()
        for chunk in stream.chunks:
            view = memoryview(chunk)
            while view:
                if not stalled and sent >= stream.stall_after:
                    stalled = True
                    time.sleep(stream.stall_seconds)
                size = min(len(view), piece)
                if limit is not None:
                    size = min(size, limit - sent)
                if not stalled:
                    size = min(size, stream.stall_after - sent)
                if size > 0:
                    self.wfile.write(view[:size])
                    self.wfile.flush()
                    sent += size
                    view = view[size:]
                if stream.rate:
                    ahead = sent / stream.rate - (time.monotonic() - started)
                    if ahead > 0:
                        time.sleep(ahead)
                if limit is not None and sent >= limit:
                    self._end_early()
                    return

    def _end_early(self):
        self.close_connection = True
        try:
            self.wfile.flush()
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def exit_with_parent():
    """A test that crashes cannot stop its stand-in; the kernel does it then, so nothing is left holding the
    test's output open."""
    parent = os.getppid()
    try:
        import ctypes
        PR_SET_PDEATHSIG = 1
        ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)
    except (OSError, AttributeError):
        return
    # The parent may have gone before the request was made.
    if os.getppid() != parent:
        sys.exit(0)


def main() -> int:
    parser = argparse.ArgumentParser(description="Stand-in content service on 127.0.0.1.")
    parser.add_argument("--port", type=int, default=0, help="port to bind, 0 for a free one")
    parser.add_argument("--root", type=Path, help="folder that file-serving routes read from")
    parser.add_argument("--log", type=Path, help="append every request as a JSON line to this file")
    parser.add_argument("--verbose", action="store_true", help="print one line per request to stderr")
    parser.add_argument("--exit-with-parent", action="store_true",
                        help="end when the process that started this one ends, even if it crashed")
    args = parser.parse_args()
    if args.exit_with_parent:
        exit_with_parent()

    server = StandInServer(args.port, args.root, RequestLog(args.log), args.verbose)

    def stop(signum, frame):
        raise SystemExit(0)

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    print(f"PORT {server.server_address[1]}", flush=True)
    try:
        server.serve_forever()
    except SystemExit:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
