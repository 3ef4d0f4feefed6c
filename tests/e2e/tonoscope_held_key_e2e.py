#!/usr/bin/python3
"""A computer key held down in the real program's keyboard window plays one note.

X repeats a held key as release-and-press pairs; the program must not take them
for the user letting go and pressing again. The key is held through the X server
(xdotool keydown, a pause, keyup) with auto-repeat on at a brisk rate, and
jack_midi_dump counts what arrives.
Run under tests/support/with_jack_server.sh (or its PipeWire twin):
tonoscope_held_key_e2e.py PATH/TO/tonoscope
"""
import ctypes
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tonoscope_e2e import _open_display, find_window, program_display  # noqa: E402
from tonoscope_e2e import read_text  # noqa: E402
from tonoscope_jack_e2e import Peer, jack_lsp, wait_until  # noqa: E402

PROGRAM = None
REPEAT_DELAY_MS = 150
REPEAT_INTERVAL_MS = 25  # 40 repeats a second


class _KeyboardState(ctypes.Structure):
    _fields_ = [("key_click_percent", ctypes.c_int), ("bell_percent", ctypes.c_int),
                ("bell_pitch", ctypes.c_uint), ("bell_duration", ctypes.c_uint), ("led_mask", ctypes.c_ulong),
                ("global_auto_repeat", ctypes.c_int), ("auto_repeats", ctypes.c_char * 32)]


def switch_on_auto_repeat(display):
    """Auto-repeat on, quick; returns (on, delay ms, interval ms) as the server now has them."""
    x11 = ctypes.CDLL("libX11.so.6")
    connection = _open_display(x11, display)
    x11.XAutoRepeatOn.argtypes = [ctypes.c_void_p]
    x11.XkbSetAutoRepeatRate.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_uint, ctypes.c_uint]
    x11.XkbGetAutoRepeatRate.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.POINTER(ctypes.c_uint),
                                         ctypes.POINTER(ctypes.c_uint)]
    x11.XGetKeyboardControl.argtypes = [ctypes.c_void_p, ctypes.POINTER(_KeyboardState)]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    use_core_keyboard = 0x0100
    x11.XAutoRepeatOn(connection)
    x11.XkbSetAutoRepeatRate(connection, use_core_keyboard, REPEAT_DELAY_MS, REPEAT_INTERVAL_MS)
    x11.XSync(connection, 0)
    state = _KeyboardState()
    x11.XGetKeyboardControl(connection, ctypes.byref(state))
    delay, interval = ctypes.c_uint(), ctypes.c_uint()
    x11.XkbGetAutoRepeatRate(connection, use_core_keyboard, ctypes.byref(delay), ctypes.byref(interval))
    x11.XCloseDisplay(connection)
    return state.global_auto_repeat == 1, delay.value, interval.value


class HeldKeyE2E(unittest.TestCase):
    def setUp(self):
        if not os.environ.get("JACK_DEFAULT_SERVER"):
            self.fail("run this under tests/support/with_jack_server.sh (ctest does)")
        for tool in ("jack_midi_dump", "jack_lsp", "xdotool", "stdbuf"):
            self.assertIsNotNone(shutil.which(tool), f"{tool} is missing (./dev.sh installs it)")
        self.home = tempfile.mkdtemp(prefix="tonoscope-held-key-")
        self.dump = None
        self.proc = None

    def tearDown(self):
        if self.proc is not None and self.proc.poll() is None:
            os.killpg(self.proc.pid, 15)
            self.proc.communicate(timeout=20)
        if self.dump is not None:
            self.dump.stop()
        shutil.rmtree(self.home, ignore_errors=True)

    def log(self):
        return read_text(os.path.join(self.home, ".local/state/Tonoscope/app.log"))

    def test_a_key_held_two_seconds_plays_one_note(self):
        dump = self.dump = Peer(["stdbuf", "-oL", "jack_midi_dump", "dumpHeld"], self.home)
        self.assertTrue(wait_until(lambda: "dumpHeld:input" in jack_lsp(), 15), jack_lsp())
        env = dict(os.environ, HOME=self.home, TONOSCOPE_MIDI_BACKEND="jack", LANG="C.UTF-8")
        for key in ("XDG_CONFIG_HOME", "XDG_STATE_HOME", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
            env.pop(key, None)
        self.proc = subprocess.Popen(
            ["xvfb-run", "-a", "-s", "-screen 0 1920x1200x24", PROGRAM, "--window-size=1000x700", "--open-keyboard"],
            env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
        self.assertTrue(wait_until(lambda: "[main] keyboard window opened" in self.log(), 30), self.log())
        display = program_display(self.proc.pid)
        self.assertIsNotNone(display, "the program's display was not found")
        self.assertTrue(wait_until(lambda: find_window(display, "Keyboard") is not None, 10), "no keyboard window")
        window = find_window(display, "Keyboard")
        xdotool_env = dict(os.environ, **display)

        def xdotool(*args):
            subprocess.run(["xdotool", *args], env=xdotool_env, check=True, capture_output=True)

        self.assertEqual(switch_on_auto_repeat(display), (True, REPEAT_DELAY_MS, REPEAT_INTERVAL_MS),
                         "the X server did not take auto-repeat on")
        xdotool("windowfocus", "--sync", str(window))
        time.sleep(1.0)  # its output list loads once it is shown

        def messages():
            # "   0: 90 40 64 note on (channel  0): …": the bytes of each whole line.
            return re.findall(r"^\s*\d+: ([0-9a-f]{2}(?: [0-9a-f]{2})*)\b.*\n", dump.output(), re.MULTILINE)

        # The only output on this server is the dump's, so the keyboard plays to it.
        xdotool("keydown", "d")
        self.assertTrue(wait_until(lambda: "90 40 64" in messages(), 10),
                        f"no Note On E4; the dump shows:\n{dump.output()}\nlog:\n{self.log()}")
        time.sleep(2.0)
        xdotool("keyup", "d")
        self.assertTrue(wait_until(lambda: "80 40 00" in messages(), 10), dump.output())
        time.sleep(1.0)  # anything late shows by now
        self.assertEqual(messages(), ["90 40 64", "80 40 00"], f"log:\n{self.log()}")
        self.assertIsNone(self.proc.poll(), "the program ended")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: tonoscope_held_key_e2e.py PATH/TO/tonoscope")
    PROGRAM = sys.argv.pop(1)
    unittest.main(verbosity=2)
