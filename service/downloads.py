"""Download hosts dl<N>.<domain> of the stand-in content service (see standin.py for the route model and
package.py for the layout of --root that these routes read).

Routes (download hosts, any N; the host is reached with the stand-in as HTTP proxy):
    GET /<lid>/<access>/<cid>/<mid>[L].orvo?bytes=<offset>&f=<kind>[&r=..&v=..]
        The media file as the player stores it: media_header(kind, lid, mid) (package.py) followed by
        --root/media/<mid>[L].mp4, answered from byte <offset> of that whole (the header counts), so a
        client that appends every answer to what it has always holds a prefix of the complete file.
        <lid>, <cid>, <mid> are 24 hexadecimal digits; <access> is any one path segment. "f" is 0 to 3
        (default 3), "bytes" a decimal offset (default 0); anything else answers 400, an offset past the
        end 416, a missing media file 404. The order of the query's keys does not matter, so the download
        list's "?r=..&f=..&v=..&bytes=.." is served alike. A media file may be sparse (made with truncate):
        an answer reads from its offset on only, so a lesson past 4 GiB is served from near its end without
        reading or writing the gigabytes before it.

Settings (per test, see standin.py). A fault key with a companion "<key>_times" applies only to that many
more answers (counted down as they go out); without one it applies to every answer.
    dl_redirect_hosts    list of host numbers N that answer dl_redirect_status (default 302) instead of the
                         file, with a Location on host status - 300
    dl_status            answer this status (4xx, 500, above 500) instead of the file; dl_status_times;
    dl_status_hosts      ... only on these host numbers (default: all)
    dl_drop_after        close the connection after this many bytes of the answer; dl_drop_after_times
    dl_end_after         end the answer cleanly after this many bytes (no length declared, the connection
                         closes); dl_end_after_times
    dl_stall_after       after this many bytes of the answer send nothing for dl_stall_seconds (default 5);
                         dl_stall_after_times
    dl_rate              at most this many bytes per second
    dl_header_lid        24 hexadecimal digits written into the header instead of the path's package
    dl_header_mid        likewise for the entry identifier (so that a client's identification check fails)
"""

import re
from pathlib import Path

from package import HEADER_LENGTHS, media_header

MEDIA_PATH = re.compile(r"^/([0-9a-fA-F]{24})/[^/]+/([0-9a-fA-F]{24})/([0-9a-fA-F]{24})(L?)\.orvo$")
HOST_NUMBER = re.compile(r"^dl(\d+)\.")
READ_BLOCK = 256 * 1024
DEFAULT_REDIRECT = 302
DEFAULT_STALL_SECONDS = 5.0


def host_number(host: str) -> int:
    match = HOST_NUMBER.match(host)
    return int(match.group(1)) if match else -1


def media_chunks(header: bytes, media: Path, offset: int):
    """The bytes of header + media from offset on, read lazily."""
    if offset < len(header):
        yield header[offset:]
    with media.open("rb") as source:
        source.seek(max(0, offset - len(header)))
        while True:
            block = source.read(READ_BLOCK)
            if not block:
                return
            yield block


def parse_number(query: dict, key: str, default: int):
    values = query.get(key)
    if not values:
        return default
    text = values[0]
    return int(text) if text.isdigit() else None


def routes(core):
    Response, Stream, Route, DOWNLOAD = core.Response, core.Stream, core.Route, core.DOWNLOAD

    def applies(context, key: str) -> bool:
        if key not in context.settings:
            return False
        if key + "_times" in context.settings:
            return context.consume(key + "_times")
        return True

    def answer_media(request, context):
        settings = context.settings
        number = host_number(request.host)
        match = MEDIA_PATH.match(request.path)
        lid, mid, low = match.group(1).lower(), match.group(3).lower(), match.group(4)

        if number in settings.get("dl_redirect_hosts", []):
            status = int(settings.get("dl_redirect_status", DEFAULT_REDIRECT))
            response = Response.text(f"host {number} does not have this file\n", status)
            domain = request.host.split(".", 1)[1] if "." in request.host else request.host
            location = f"http://dl{status - 300}.{domain}{request.path}?{request.query_string}"
            response.headers["Location"] = location
            return response
        hosts = settings.get("dl_status_hosts")
        if (hosts is None or number in hosts) and applies(context, "dl_status"):
            status = int(settings["dl_status"])
            return Response.text(f"status {status} instead of the file\n", status)

        query = request.query
        kind = parse_number(query, "f", 3)
        offset = parse_number(query, "bytes", 0)
        if kind not in HEADER_LENGTHS or offset is None:
            return Response.text("f must be 0 to 3 and bytes a decimal offset\n", 400)
        media = context.root / "media" / f"{mid}{low}.mp4" if context.root else None
        if media is None or not media.is_file():
            return Response.text("no such media file\n", 404)

        header_lid = bytes.fromhex(settings.get("dl_header_lid", lid))
        header_mid = bytes.fromhex(settings.get("dl_header_mid", mid))
        header = media_header(kind, header_lid, header_mid)
        total = len(header) + media.stat().st_size
        if offset > total:
            return Response.text(f"offset {offset} is past the end ({total})\n", 416)

        stream = Stream(total - offset, media_chunks(header, media, offset))
        if "dl_rate" in settings:
            stream.rate = float(settings["dl_rate"])
        if applies(context, "dl_stall_after"):
            stream.stall_after = int(settings["dl_stall_after"])
            stream.stall_seconds = float(settings.get("dl_stall_seconds", DEFAULT_STALL_SECONDS))
        if applies(context, "dl_drop_after"):
            stream.drop_after = int(settings["dl_drop_after"])
        if applies(context, "dl_end_after"):
            stream.end_after = int(settings["dl_end_after"])
        return Response(200, headers={"Content-Type": "application/octet-stream"}, stream=stream)

    return [
        Route(("GET", "HEAD"), DOWNLOAD, lambda path: MEDIA_PATH.match(path) is not None, answer_media),
    ]
