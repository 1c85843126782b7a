#!/usr/bin/env python3
"""Where no sound server answers (over SSH, in a container) the demo starts a private one, says so in one line,
and the player's sound reaches it; where one answers, nothing is started and nothing is said."""

import os
import subprocess
import tempfile
import unittest
from pathlib import Path

SOURCE = Path(os.environ.get("VELMORA_SOURCE_DIR", Path(__file__).resolve().parent.parent))
SOUND = SOURCE / "tools" / "sound.sh"


def run(script: str, env: dict) -> subprocess.CompletedProcess:
    return subprocess.run(["bash", "-c", f". {SOUND}; {script}"], env=env, capture_output=True, text=True,
                          timeout=60)


class SoundServer(unittest.TestCase):
    def test_private_server_where_none_answers(self):
        with tempfile.TemporaryDirectory() as folder:
            env = dict(os.environ, PULSE_SERVER=f"unix:{folder}/nobody-listens")
            result = run(f'ensure_sound_server {folder}/sound; pactl info | grep "Default Sink"; '
                         # A sound played through the server, as the player's output does.
                         'pacat --playback --raw --format=s16le --rate=48000 --channels=2 </dev/zero & p=$!; '
                         'for _ in $(seq 100); do n=$(pactl list short sink-inputs | wc -l); [ "$n" -ge 1 ] && break; '
                         'sleep 0.1; done; echo "$n"; kill $p; stop_sound_server', env)
            self.assertEqual(result.returncode, 0, result.stderr)
            lines = result.stdout.splitlines()
            self.assertEqual(lines[0], "No sound server answered: started a private one that plays into silence.")
            self.assertEqual(lines[1], "Default Sink: silent")
            self.assertEqual(lines[2], "1")
            self.assertEqual(len(lines), 3)

    def test_nothing_started_where_one_answers(self):
        with tempfile.TemporaryDirectory() as folder:
            env = dict(os.environ, PULSE_SERVER=f"unix:{folder}/nobody-listens")
            # A first server stands for the desktop's own.
            result = run(f'ensure_sound_server {folder}/desktop >/dev/null; desktop=$sound_server_pid; '
                         f'ensure_sound_server {folder}/second; echo "pid=$sound_server_pid"; '
                         f'test ! -e {folder}/second && echo "not started"; '
                         'sound_server_pid=$desktop; stop_sound_server', env)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(result.stdout.splitlines(), ["pid=", "not started"])


if __name__ == "__main__":
    unittest.main()
