#!/usr/bin/env python3
"""The stand-in service started by a test ends with it, also when the test is killed: otherwise it keeps the
test's output open and the test runner waits for it."""

import os
import signal
import socket
import subprocess
import sys
import textwrap
import time
import unittest
from pathlib import Path

SOURCE = Path(os.environ.get("VELMORA_SOURCE_DIR", Path(__file__).resolve().parent.parent))
STANDIN = SOURCE / "service" / "standin.py"

# A stand-in's parent that reports the port and then waits to be killed.
PARENT = textwrap.dedent(f"""
    import subprocess, sys, time
    child = subprocess.Popen([sys.executable, {str(STANDIN)!r}, "--port", "0"] + sys.argv[1:],
                             stdout=subprocess.PIPE)
    print(child.stdout.readline().decode().split()[1], child.pid, flush=True)
    time.sleep(600)
""")


def answers(port: int) -> bool:
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=1):
            return True
    except OSError:
        return False


def alive(pid: int) -> bool:
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    # A zombie is gone for our purpose: it serves nothing and holds no pipe.
    with open(f"/proc/{pid}/stat") as stat:
        return stat.read().split(")")[-1].split()[0] != "Z"


class ServiceLifetime(unittest.TestCase):
    def killed_parent(self, *arguments):
        parent = subprocess.Popen([sys.executable, "-c", PARENT, *arguments], stdout=subprocess.PIPE)
        port, child = map(int, parent.stdout.readline().split())
        self.assertTrue(answers(port))
        parent.send_signal(signal.SIGKILL)
        parent.wait()
        return port, child

    def test_ends_with_a_killed_parent(self):
        port, child = self.killed_parent("--exit-with-parent")
        deadline = time.monotonic() + 10
        while alive(child) and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertFalse(alive(child))
        self.assertFalse(answers(port))

    def test_outlives_its_parent_unless_asked(self):
        port, child = self.killed_parent()
        try:
            time.sleep(0.5)
            self.assertTrue(answers(port))
        finally:
            os.kill(child, signal.SIGTERM)


if __name__ == "__main__":
    unittest.main()
