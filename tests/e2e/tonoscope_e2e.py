#!/usr/bin/python3
"""End-to-end checks of the tonoscope program under Xvfb.

Each case starts the real program with a fresh or carried-over HOME, waits for
the screenshots it writes in screenshot mode, and reads its app.log and
prefs.json. Run: tonoscope_e2e.py PATH/TO/tonoscope
"""
import ctypes
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM = None


def program_display(group):
    """The X display the program runs on, with the authority file xvfb-run made
    for it: read from its environment, found in the process group xvfb-run started."""
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            if os.getpgid(int(pid)) != group or not os.readlink(f"/proc/{pid}/exe").endswith("/tonoscope"):
                continue
            with open(f"/proc/{pid}/environ", "rb") as f:
                entries = dict(e.split(b"=", 1) for e in f.read().split(b"\0") if b"=" in e)
            if b"DISPLAY" in entries:
                return {key: entries[key.encode()].decode() for key in ("DISPLAY", "XAUTHORITY")
                        if key.encode() in entries}
        except (OSError, ProcessLookupError):
            continue
    return None


def find_window(display, title):
    found = subprocess.run(["xdotool", "search", "--name", f"^{title}$"], env=dict(os.environ, **display),
                           capture_output=True, text=True)
    ids = found.stdout.split()
    return int(ids[0]) if ids else None


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("client", _ClientMessage), ("pad", ctypes.c_long * 24)]


def close_window(display, window):
    """Asks the window to close as a window manager's close button does
    (WM_DELETE_WINDOW); Xvfb runs no window manager to do it."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(_XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    saved = os.environ.get("XAUTHORITY")
    os.environ["XAUTHORITY"] = display.get("XAUTHORITY", "")
    connection = x11.XOpenDisplay(display["DISPLAY"].encode())
    if saved is None:
        del os.environ["XAUTHORITY"]
    else:
        os.environ["XAUTHORITY"] = saved
    if not connection:
        raise AssertionError(f"cannot open display {display}")
    event = _XEvent()
    event.client.type = 33  # ClientMessage
    event.client.window = window
    event.client.message_type = x11.XInternAtom(connection, b"WM_PROTOCOLS", 0)
    event.client.format = 32
    event.client.data[0] = x11.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(connection, window, 0, 0, ctypes.byref(event))
    x11.XFlush(connection)
    x11.XCloseDisplay(connection)


def png_size(path):
    with open(path, "rb") as f:
        header = f.read(24)
    if header[:8] != b"\x89PNG\r\n\x1a\n":
        raise AssertionError(f"{path} is not a PNG")
    return struct.unpack(">II", header[16:24])


def read_text(path):
    if not os.path.exists(path):
        return ""
    with open(path, encoding="utf-8") as f:
        return f.read()


class Run:
    """One start of the program; stops it once the expected files exist."""

    def __init__(self, home, args, expect, timeout=30, extra_env=None):
        self.home = home
        self.shots = os.path.join(home, "shots")
        os.makedirs(self.shots, exist_ok=True)
        env = dict(os.environ)
        env.update({
            "HOME": home,
            "TONOSCOPE_MIDI_BACKEND": "builtin",
            "TONOSCOPE_SCREENSHOT_DIR": self.shots,
            "TONOSCOPE_SCREENSHOT_SETTLE_MS": "700",
            "LANG": "C.UTF-8",
        })
        for key in ("XDG_CONFIG_HOME", "XDG_STATE_HOME", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
            env.pop(key, None)
        env.update(extra_env or {})
        proc = subprocess.Popen(
            ["xvfb-run", "-a", "-s", "-screen 0 1920x1200x24", PROGRAM] + args,
            env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
        deadline = time.monotonic() + timeout
        try:
            while time.monotonic() < deadline:
                if all(os.path.exists(os.path.join(self.shots, name)) for name in expect) and self._settled():
                    break
                if proc.poll() is not None:
                    break
                time.sleep(0.1)
        finally:
            if proc.poll() is None:
                os.killpg(proc.pid, 15)
            self.output = proc.communicate(timeout=20)[0].decode(errors="replace")
        missing = [name for name in expect if not os.path.exists(os.path.join(self.shots, name))]
        if missing:
            raise AssertionError(f"no {missing} after {timeout} s; program said:\n{self.output}\nlog:\n{self.log()}")

    def _settled(self):
        # The keyboard reopen and its prefs save follow the main screenshot.
        time.sleep(0.5)
        return True

    def log(self):
        return read_text(os.path.join(self.home, ".local/state/Tonoscope/app.log"))

    def prefs(self):
        with open(os.path.join(self.home, ".config/Tonoscope/prefs.json"), encoding="utf-8") as f:
            return json.load(f)

    def shot(self, name):
        return os.path.join(self.shots, name)


class TonoscopeE2E(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="tonoscope-e2e-")

    def tearDown(self):
        shutil.rmtree(self.home, ignore_errors=True)

    def test_arguments_are_forwarded_and_the_window_has_the_requested_size(self):
        run = Run(self.home, ["--window-size=1280x800", "--foo", "-bar"], ["main.png"])
        log = run.log()
        self.assertIn("[main] main isolate started (args: [--window-size=1280x800, --foo])", log)
        self.assertIn("[prefs] loaded: uiMode=UiMode.simple theme=ThemeModePref.system scale=1.0", log)
        self.assertRegex(log, r"\[screenshot\] saved .*/main\.png \(\d+ bytes\)")
        self.assertIn("[bridge] ", log)
        self.assertEqual(png_size(run.shot("main.png")), (1280, 800))
        self.assertNotIn("keyboard.png", os.listdir(run.shots))

    def test_launch_overrides_are_applied_and_written_with_the_next_save(self):
        run = Run(self.home, ["--window-size=900x600", "--ui-mode=advanced", "--theme=dark", "--panel=3",
                              "--open-keyboard"], ["main.png", "keyboard.png"])
        self.assertIn("loaded: uiMode=UiMode.advanced theme=ThemeModePref.dark scale=1.0", run.log())
        prefs = run.prefs()
        self.assertEqual(prefs["uiMode"], "advanced")
        self.assertEqual(prefs["selectedPanel"], 3)

    def test_open_keyboard_is_stored_and_the_next_start_reopens_it(self):
        first = Run(self.home, ["--window-size=1000x700", "--open-keyboard"], ["main.png", "keyboard.png"])
        self.assertIn("[window] openKeyboard ok {}", first.log())
        self.assertIn("[main] keyboard window opened (reopen=true)", first.log())
        self.assertIn("[keyboard] keyboard window isolate started (args: [--window=keyboard])", first.log())
        self.assertTrue(first.prefs()["keyboardOpen"])
        self.assertEqual(png_size(first.shot("keyboard.png"))[0], 800)

        os.remove(first.shot("keyboard.png"))
        second = Run(self.home, ["--window-size=1000x700"], ["main.png", "keyboard.png"])
        self.assertEqual(second.log().count("keyboard window opened (reopen=true)"), 2)

    def test_content_sizes_are_the_windows_promised_sizes(self):
        # The minimum and the keyboard window's size are those of the content,
        # below the menu bar or the pin strip.
        run = Run(self.home, ["--window-size=300x200", "--open-keyboard"], ["main.png", "keyboard.png"])
        self.assertEqual(png_size(run.shot("main.png")), (600, 440))
        self.assertEqual(png_size(run.shot("keyboard.png")), (800, 320))

    def test_negative_settle_time_waits_nothing(self):
        run = Run(self.home, ["--window-size=700x500", "--open-keyboard"], ["main.png", "keyboard.png"],
                  extra_env={"TONOSCOPE_SCREENSHOT_SETTLE_MS": "-5"})
        self.assertIn("[main] keyboard window opened (reopen=true)", run.log())

    def test_closing_the_keyboard_window_while_its_screenshot_waits(self):
        self.assertIsNotNone(shutil.which("xdotool"), "xdotool is missing (./dev.sh installs it)")
        shots = os.path.join(self.home, "shots")
        os.makedirs(shots)
        env = dict(os.environ, HOME=self.home, TONOSCOPE_MIDI_BACKEND="builtin", TONOSCOPE_SCREENSHOT_DIR=shots,
                   TONOSCOPE_SCREENSHOT_SETTLE_MS="5000", LANG="C.UTF-8")
        for key in ("XDG_CONFIG_HOME", "XDG_STATE_HOME", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
            env.pop(key, None)
        proc = subprocess.Popen(["xvfb-run", "-a", PROGRAM, "--window-size=700x500", "--open-keyboard"], env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
        log_path = os.path.join(self.home, ".local/state/Tonoscope/app.log")
        try:
            display, window = None, None
            deadline = time.monotonic() + 60
            while time.monotonic() < deadline and window is None and proc.poll() is None:
                time.sleep(0.1)
                if "[main] keyboard window opened" not in read_text(log_path):
                    continue
                display = display or program_display(proc.pid)
                window = display and find_window(display, "Keyboard")
            self.assertIsNotNone(window, f"no keyboard window; log:\n{read_text(log_path)}")
            close_window(display, window)
            # The keyboard window's screenshot wait ends after the close.
            deadline = time.monotonic() + 30
            while time.monotonic() < deadline and "[screenshot] ERROR" not in read_text(log_path):
                if proc.poll() is not None:
                    break
                time.sleep(0.1)
            time.sleep(0.5)
            self.assertIsNone(proc.poll(), f"the program ended; log:\n{read_text(log_path)}")
        finally:
            if proc.poll() is None:
                os.killpg(proc.pid, 15)
            output = proc.communicate(timeout=20)[0].decode(errors="replace")
        log = read_text(log_path)
        self.assertIn("[screenshot] ERROR: failed: Screenshot key not mounted (context == null)\n#0 ", log, output)
        self.assertNotIn("keyboard.png", os.listdir(shots))
        with open(os.path.join(self.home, ".config/Tonoscope/prefs.json"), encoding="utf-8") as f:
            self.assertFalse(json.load(f)["keyboardOpen"])

    def test_unwritable_screenshot_directory_falls_back_to_the_temp_directory(self):
        blocker = os.path.join(self.home, "blocker")
        open(blocker, "w").close()
        tmp = os.path.join(self.home, "tmp")
        os.makedirs(tmp)
        env = {"TONOSCOPE_SCREENSHOT_DIR": blocker + "/shots", "TMPDIR": tmp}
        proc_home = self.home
        # Wait for the fallback file instead of the usual one.
        deadline = time.monotonic() + 30
        run_env = dict(os.environ, HOME=proc_home, TONOSCOPE_MIDI_BACKEND="builtin",
                       TONOSCOPE_SCREENSHOT_SETTLE_MS="500", LANG="C.UTF-8", **env)
        proc = subprocess.Popen(["xvfb-run", "-a", PROGRAM, "--window-size=700x500"], env=run_env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        fallback = os.path.join(tmp, "tonoscope_main.png")
        while time.monotonic() < deadline and not os.path.exists(fallback):
            time.sleep(0.1)
        time.sleep(0.3)
        os.killpg(proc.pid, 15)
        proc.wait(timeout=20)
        log = read_text(os.path.join(self.home, ".local/state/Tonoscope/app.log"))
        self.assertTrue(os.path.exists(fallback), log)
        self.assertIn("[screenshot] TONOSCOPE_SCREENSHOT_DIR not writable → " + fallback, log)
        self.assertIn("[screenshot] saved " + fallback, log)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: tonoscope_e2e.py PATH/TO/tonoscope")
    PROGRAM = sys.argv.pop(1)
    unittest.main(verbosity=2)
