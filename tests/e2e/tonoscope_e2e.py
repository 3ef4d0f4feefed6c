#!/usr/bin/python3
"""End-to-end checks of the tonoscope program under Xvfb.

Each case starts the real program with a fresh or carried-over HOME, waits for
the screenshots it writes in screenshot mode, and reads its app.log and
prefs.json. Run: tonoscope_e2e.py PATH/TO/tonoscope
"""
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
