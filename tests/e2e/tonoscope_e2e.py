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
import zlib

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


def _open_display(x11, display):
    """Opens the test's X display with its own authority file, leaving this process's
    environment as it was."""
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    saved = os.environ.get("XAUTHORITY")
    os.environ["XAUTHORITY"] = display.get("XAUTHORITY", "")
    connection = x11.XOpenDisplay(display["DISPLAY"].encode())
    if saved is None:
        del os.environ["XAUTHORITY"]
    else:
        os.environ["XAUTHORITY"] = saved
    if not connection:
        raise AssertionError(f"cannot open display {display}")
    return connection


def close_window(display, window):
    """Asks the window to close as a window manager's close button does
    (WM_DELETE_WINDOW); Xvfb runs no window manager to do it."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(_XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = _open_display(x11, display)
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


def png_rows(path):
    """The rows of an 8-bit RGB or RGBA PNG, each as bytes of its pixels."""
    with open(path, "rb") as f:
        data = f.read()
    position, idat, header = 8, b"", None
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        position += 12 + length
    width, height, depth, colour = header[:4]
    if depth != 8 or colour not in (2, 6):
        raise AssertionError(f"{path}: only 8-bit RGB(A) is read here")
    stride = 4 if colour == 6 else 3
    raw, rows, previous = zlib.decompress(idat), [], bytes(width * stride)
    for y in range(height):
        line = raw[y * (width * stride + 1):(y + 1) * (width * stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for x in range(len(row)):
            left = row[x - stride] if x >= stride else 0
            up = previous[x]
            corner = previous[x - stride] if x >= stride else 0
            if kind == 1:
                row[x] = (row[x] + left) & 0xFF
            elif kind == 2:
                row[x] = (row[x] + up) & 0xFF
            elif kind == 3:
                row[x] = (row[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                guess = left + up - corner
                best = min((abs(guess - left), 0, left), (abs(guess - up), 1, up), (abs(guess - corner), 2, corner))
                row[x] = (row[x] + best[2]) & 0xFF
        previous = bytes(row)
        rows.append(previous)
    return rows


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

    def test_a_hidden_keyboard_window_is_captured_as_it_shows(self):
        # Never shown on screen, the window is still laid out at its real size: the
        # screenshot has that size and the keys lie where the visible window has them.
        shown = Run(self.home, ["--window-size=1000x700", "--theme=dark", "--open-keyboard"],
                    ["main.png", "keyboard.png"])
        hidden_home = tempfile.mkdtemp(prefix="tonoscope-e2e-hidden-")
        try:
            hidden = Run(hidden_home, ["--window-size=1000x700", "--theme=dark", "--open-keyboard", "--capture-hidden"],
                         ["main.png", "keyboard.png"])
            self.assertEqual(png_size(hidden.shot("keyboard.png")), png_size(shown.shot("keyboard.png")))
            self.assertEqual(png_size(hidden.shot("keyboard.png")), (800, 320))
            shown_rows, hidden_rows = png_rows(shown.shot("keyboard.png")), png_rows(hidden.shot("keyboard.png"))
            # The lower half holds only keys (their names, their feet) and the margin beside them.
            for y in range(160, 320):
                self.assertEqual(hidden_rows[y], shown_rows[y], f"row {y} differs")
        finally:
            shutil.rmtree(hidden_home, ignore_errors=True)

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


    def test_monitor_log_saved_with_ctrl_s_opens_again_in_the_status_line(self):
        """Ctrl+O opens a log, Ctrl+S saves it through Qt's dialog, Ctrl+O opens the saved file:
        the status line then names it with its number of events."""
        events = [{"seq": 12 - i, "time": f"2026-01-31T14:03:0{i}.000", "kind": "note_on", "channel": 0,
                   "note": 60 + i, "velocity": 100, "deltaMs": 0, "raw": [0x90, 60 + i, 100],
                   "source": "Studio Keys", "destination": ""} for i in range(3)]
        source = os.path.join(self.home, "take.midilog")
        with open(source, "w", encoding="utf-8") as f:
            f.write(midilog_text(events))
        os.makedirs(os.path.join(self.home, ".config/Tonoscope"))
        with open(os.path.join(self.home, ".config/Tonoscope/prefs.json"), "w", encoding="utf-8") as f:
            json.dump({"uiScale": 1.5, "selectedPanel": 1}, f)
        env = dict(os.environ, HOME=self.home, TONOSCOPE_MIDI_BACKEND="builtin", LANG="C.UTF-8")
        for key in ("XDG_CONFIG_HOME", "XDG_STATE_HOME", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                    "TONOSCOPE_SCREENSHOT_DIR"):
            env.pop(key, None)
        proc = subprocess.Popen(["xvfb-run", "-a", "-s", "-screen 0 1920x1200x24", os.path.abspath(PROGRAM),
                                 "--window-size=1400x800"],
                                env=env, cwd=self.home, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                start_new_session=True)
        log_path = os.path.join(self.home, ".local/state/Tonoscope/app.log")
        try:
            wait_for(lambda: "[prefs] loaded" in read_text(log_path) or proc.poll() is not None, 90, "the start")
            display = wait_for(lambda: program_display(proc.pid), 30, "the program's display")
            window = wait_for(lambda: find_window(display, "Tonoscope"), 30, "the main window")
            time.sleep(1)
            saved = os.path.join(self.home, "roundtrip")
            for keys, path in (("ctrl+o", source), ("ctrl+s", saved), ("ctrl+o", saved + ".midilog")):
                _xdotool(display, "windowfocus", "--sync", str(window))
                _xdotool(display, "key", "--clearmodifiers", keys)
                answer_file_dialog(display, path)
            with open(saved + ".midilog", encoding="utf-8") as f:
                written = json.load(f)
            self.assertEqual(written["events"], events, "the viewed file's events, saved as they were")
            status = wait_for(lambda: (lambda text: text if "roundtrip" in text else None)(
                window_text(display, window, 200)), 20, "the status line")
        except AssertionError as error:
            failure = error
        else:
            failure = None
        finally:
            if proc.poll() is None:
                os.killpg(proc.pid, 15)
            output = proc.communicate(timeout=20)[0].decode(errors="replace")
        if failure:
            raise AssertionError(f"{failure}\nprogram said:\n{output}\nlog:\n{read_text(log_path)}")
        self.assertRegex(status, r"File: roundtrip\.midilog\s*\S{1,2}\s*3 events", output)
        log = read_text(log_path)
        for line in ("[file] opened take.midilog", "[file] saved roundtrip.midilog", "[file] opened roundtrip.midilog"):
            self.assertIn(line, log)


def _xdotool(display, *args):
    return subprocess.run(["xdotool", *args], env=dict(os.environ, **display), capture_output=True, text=True)


def wait_for(predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = predicate()
        if found:
            return found
        time.sleep(0.2)
    raise AssertionError(f"gave up waiting for {what} after {timeout} s")


def file_dialog(display):
    """The id of the visible file dialog Qt shows over the main window, or None."""
    listed = _xdotool(display, "search", "--onlyvisible", "--name", "^(Open|Save As|Save|Open File)$").stdout.split()
    return int(listed[0]) if listed else None


def answer_file_dialog(display, path):
    """Types `path` into the file dialog's name field and presses Return until it closes."""
    dialog = wait_for(lambda: file_dialog(display), 30, "a file dialog")
    _xdotool(display, "windowfocus", "--sync", str(dialog))
    _xdotool(display, "key", "--clearmodifiers", "ctrl+a")
    _xdotool(display, "type", "--delay", "15", path)
    # The name completer may take the first Return for itself.
    for _ in range(5):
        time.sleep(0.5)
        _xdotool(display, "key", "--clearmodifiers", "Return")
        time.sleep(0.5)
        if file_dialog(display) is None:
            return
    raise AssertionError(f"the file dialog did not take {path}")


def window_text(display, window, top_rows):
    """Reads the top rows of a window as text: X's own pixels, then OCR."""
    x11 = ctypes.CDLL("libX11.so.6")

    class XWindowAttributes(ctypes.Structure):
        _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                    ("pad", ctypes.c_char * 256)]

    class XImage(ctypes.Structure):
        _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                    ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int),
                    ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                    ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]

    x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
    x11.XGetImage.restype = ctypes.POINTER(XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = _open_display(x11, display)
    attributes = XWindowAttributes()
    x11.XGetWindowAttributes(connection, window, ctypes.byref(attributes))
    width, height = attributes.width, min(top_rows, attributes.height)
    image = x11.XGetImage(connection, window, 0, 0, width, height, 0xFFFFFFFF, 2)  # ZPixmap
    if not image or image.contents.bits_per_pixel != 32:
        raise AssertionError("cannot read the window's pixels")
    stride = image.contents.bytes_per_line
    data = ctypes.string_at(image.contents.data, stride * height)
    x11.XCloseDisplay(connection)
    rgb = bytearray()
    for row in range(height):
        line = data[row * stride:row * stride + width * 4]
        for column in range(0, width * 4, 4):  # BGRX in memory
            rgb += bytes((line[column + 2], line[column + 1], line[column]))
    with tempfile.TemporaryDirectory() as folder:
        picture = os.path.join(folder, "top.ppm")
        with open(picture, "wb") as f:
            f.write(b"P6 %d %d 255\n" % (width, height) + bytes(rgb))
        ocr = subprocess.run(["tesseract", picture, "-", "--psm", "11"], capture_output=True, text=True)
    if ocr.returncode != 0:
        raise AssertionError(f"tesseract failed: {ocr.stderr}")
    return ocr.stdout


def midilog_text(events):
    """A log file as another session wrote it: newest event first."""
    return json.dumps({"format": "tonoscope-log", "version": 1, "app": "Tonoscope", "appVersion": "2.0.0",
                       "savedAt": "2026-01-31T14:03:07.250", "events": events}, indent=1) + "\n"


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: tonoscope_e2e.py PATH/TO/tonoscope")
    PROGRAM = sys.argv.pop(1)
    unittest.main(verbosity=2)
