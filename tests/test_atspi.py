#!/usr/bin/env python3
"""What a screen reader reads of the running player: the program's tree through AT-SPI, as a desktop session
with a screen reader publishes it, from the first start's language choice to a playing lesson.

The player runs in a session of its own (display, session bus, sound server): the accessibility bus is
announced on the display's root window, which would change every other program started on a shared one."""

import os
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

SOURCE = Path(os.environ.get("VELMORA_SOURCE_DIR", Path(__file__).resolve().parent.parent))
BUILD = Path(os.environ.get("VELMORA_BUILD_DIR", SOURCE / "build"))
INNER = "VELMORA_ATSPI_SESSION"

if os.environ.get(INNER):
    import warnings

    import pyatspi
    from gi.repository import GLib

    # The bindings call the library's older names; that is theirs to change.
    warnings.filterwarnings("ignore", message="Atspi.* is deprecated", category=DeprecationWarning)

# Long enough for a loaded machine; every wait ends as soon as what it waits for is there.
WAIT_SECONDS = 60


def settle():
    """Lets the AT-SPI client take in the registry's news (applications coming and going)."""
    while GLib.MainContext.default().iteration(False):
        pass


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def on_screen(node):
    """What a screen reader's review reaches: the nodes that show, below nodes that show (Qt calls the lists of
    closed combo boxes' pop-ups showing)."""
    if not showing(node):
        return
    yield node
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield from on_screen(child)


def wait_for(what, describe, seconds=WAIT_SECONDS):
    """Polls what() until it gives something; fails with describe() after the wait."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        settle()
        found = what()
        if found:
            return found
        time.sleep(0.1)
    raise AssertionError(describe())


class ScreenReader(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        root = Path(cls.folder.name)
        cls.env = dict(os.environ, XDG_DATA_HOME=str(root / "data"), QT_QPA_PLATFORM="xcb")
        cls.env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
        subprocess.run(["/usr/bin/python3", SOURCE / "tools" / "make-demo.py", "--root", root / "service"],
                       check=True, stdout=subprocess.DEVNULL)
        for package in sorted((root / "service" / "packages").glob("*.velmora")):
            subprocess.run([BUILD / "tools" / "velmora-add", package, root / "library"], check=True,
                           env=cls.env, stdout=subprocess.DEVNULL)
        cls.service = subprocess.Popen(["/usr/bin/python3", SOURCE / "service" / "standin.py", "--port", "0",
                                        "--root", root / "service"], stdout=subprocess.PIPE, text=True)
        port = cls.service.stdout.readline().split()[1]
        cls.env.update(http_proxy=f"http://127.0.0.1:{port}", no_proxy="127.0.0.1,localhost")

        # What a desktop session does: the bus launcher is started on the session bus and the address of the
        # accessibility bus is put on the root window (an X server forgets its root window's properties when
        # its last client leaves, so a client stays connected, as a window manager would)...
        cls.holder = subprocess.Popen(["xprop", "-root", "-spy", "AT_SPI_BUS"], stdout=subprocess.DEVNULL)
        address = subprocess.run(["dbus-send", "--session", "--dest=org.a11y.Bus", "--print-reply=literal",
                                  "/org/a11y/bus", "org.a11y.Bus.GetAddress"], check=True, capture_output=True,
                                 text=True).stdout.strip()
        subprocess.run(["xprop", "-root", "-f", "AT_SPI_BUS", "8s", "-set", "AT_SPI_BUS", address], check=True)
        # ...and what a screen reader does when it starts: it says it listens.
        subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                        "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status",
                        "string:ScreenReaderEnabled", "variant:boolean:true"], check=True,
                       stdout=subprocess.DEVNULL)
        cls.player = subprocess.Popen([BUILD / "velmora"], env=cls.env)

    @classmethod
    def tearDownClass(cls):
        for process in (cls.player, cls.service, cls.holder):
            process.terminate()
            process.wait(30)
        cls.service.stdout.close()
        cls.folder.cleanup()

    def application(self):
        def find():
            desktop = pyatspi.Registry.getDesktop(0)
            for index in range(desktop.childCount):
                application = desktop.getChildAtIndex(index)
                if application is not None and application.name == "Velmora":
                    return application
            return None
        return wait_for(find, lambda: "the player never showed up in the accessibility registry")

    def showing_node(self, role, name):
        """Waits for a node of that role and name that is on screen."""
        application = self.application()

        def find():
            for node in on_screen(application):
                if node.getRoleName() == role and node.name == name:
                    return node
            return None

        def describe():
            seen = sorted({f"{node.getRoleName()} {node.name!r}" for node in on_screen(application) if node.name})
            return f"no {role} named {name!r} on screen; named nodes on screen: {seen}"
        return wait_for(find, describe)

    def assert_every_control_named(self, page):
        """Every control the keyboard can reach on screen has a name a screen reader can say."""
        unnamed = [node.getRoleName() for node in on_screen(self.application())
                   if node.getState().contains(pyatspi.STATE_FOCUSABLE) and not node.name.strip()]
        self.assertEqual(unnamed, [], f"controls without a name on the {page}")

    def press_enter_on(self, node):
        """Moves the keyboard focus to the node as a screen reader's review does, and presses Enter."""
        self.assertTrue(node.queryComponent().grabFocus())
        subprocess.run(["xdotool", "key", "Return"], check=True)

    def test_a_screen_reader_user_reaches_a_playing_lesson(self):
        # What a screen reader hears of things that come to show: alerts are read out then.
        alerts = []

        def heard(event):
            try:
                if event.detail1 and event.source.getRoleName() == "alert":
                    alerts.append(event.source.name)
            except GLib.Error:
                pass  # gone before it was asked about: a row of a page being rebuilt
        pyatspi.Registry.registerEventListener(heard, "object:state-changed:showing")
        self.addCleanup(pyatspi.Registry.deregisterEventListener, heard, "object:state-changed:showing")

        # First start: the language chooser is a named dialog with a named list; choosing English by
        # selection (the screen reader's way) and pressing the button is kept.
        dialog = self.showing_node("dialog", "Velmora Language")
        languages = [node for node in on_screen(dialog) if node.getRoleName() == "list"]
        self.assertEqual([node.name for node in languages], ["Velmora Language"])
        english = self.showing_node("list item", "English")
        english.queryAction().doAction(0)
        wait_for(lambda: english.getState().contains(pyatspi.STATE_SELECTED), lambda: "English not selected")
        select = self.showing_node("push button", "Select")
        select.queryAction().doAction(0)

        # The library: a named window with the course list, found by its name, holding the course.
        self.showing_node("frame", "Velmora")
        # The page is a panel named by its title, which a screen reader says as the focus comes into it.
        self.showing_node("panel", "Courses List")
        courses = self.showing_node("list", "Courses List")
        course = wait_for(lambda: next((node for node in on_screen(courses)
                                        if node.getRoleName() == "list item" and
                                        node.name == "Getting to know Velmora"), None),
                          lambda: "the demo course is not an item of the course list")
        for name in ("Add Course", "Scheduled Downloads", "Settings"):
            self.showing_node("push button", name)
        self.assert_every_control_named("library")

        # Enter opens the course; the contents are a list named after the course; Enter opens the segment and
        # then the lesson.
        self.press_enter_on(course)
        self.showing_node("panel", "\u2068Getting to know Velmora\u2069")
        self.showing_node("list", "Getting to know Velmora")
        self.assert_every_control_named("course's contents")
        self.press_enter_on(self.showing_node("list item", "First steps"))
        self.press_enter_on(self.showing_node("list item", "Colours and motion"))

        # The player: the play button and the seek bar by name, the seek bar telling its position as time.
        self.showing_node("push button", "Play/Pause")
        seek = self.showing_node("slider", "Playback position")
        value = seek.queryValue()
        self.assertEqual(value.minimumValue, 0)
        self.assertEqual(value.maximumValue, 24)
        # The lesson plays: its position moves, in seconds of the lesson.
        wait_for(lambda: value.currentValue >= 2, lambda: "the seek bar's position never moved")
        self.assert_every_control_named("player")

        # Moved near the end by the screen reader, the lesson ends, and its end is read out.
        value.currentValue = 22
        # Well before the lesson could have played to its end from where it was.
        wait_for(lambda: "The lesson has ended" in alerts, lambda: f"alerts heard: {alerts}", seconds=12)
        self.showing_node("push button", "Replay")


def main():
    if os.environ.get(INNER):
        unittest.main()
        return
    # A session of its own: see the module's description.
    result = subprocess.run(["bash", SOURCE / "tools" / "session.sh", "/usr/bin/python3", __file__, *sys.argv[1:]],
                            env=dict(os.environ, **{INNER: "1"}))
    sys.exit(result.returncode)


if __name__ == "__main__":
    main()
