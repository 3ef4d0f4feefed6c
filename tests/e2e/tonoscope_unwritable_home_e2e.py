#!/usr/bin/python3
"""The real program with a HOME whose settings and state folders cannot be
made (a file stands where each folder belongs: this stops root as well as a
normal user). MIDI comes from a python-rtmidi peer over the JACK server that
with_jack_server.sh started. The program must start, keep the launch
overrides it could not store, record the peer, save a log to a folder that
can be written (Ctrl+S, typed into the save dialog), and not touch the files
in the way. Run: tonoscope_unwritable_home_e2e.py PATH/TO/tonoscope
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tonoscope_e2e import find_window, program_display  # noqa: E402

PROGRAM = None
PEER = r"""
import sys, time, rtmidi
out = rtmidi.MidiOut(rtmidi.API_UNIX_JACK, name="robust-peer")
out.open_virtual_port("notes")
print("ready", flush=True)
note = 0
while True:
    out.send_message([0x90, 48 + note % 24, 100])
    time.sleep(0.05)
    out.send_message([0x80, 48 + note % 24, 0])
    note += 1
    time.sleep(0.05)
"""


def xdotool(display, *args):
    return subprocess.run(["xdotool", *args], env=dict(os.environ, **display), capture_output=True, text=True)


def wait_for(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.2)
    raise AssertionError(f"timed out waiting for {what}")


class UnwritableHomeE2E(unittest.TestCase):
    def setUp(self):
        self.assertIsNotNone(shutil.which("xdotool"), "xdotool is missing (./dev.sh installs it)")
        self.assertIn("JACK_DEFAULT_SERVER", os.environ, "run under tests/support/with_jack_server.sh")
        self.home = tempfile.mkdtemp(prefix="tonoscope-unwritable-")
        self.blockers = {os.path.join(self.home, ".config"): b"not a folder\n",
                         os.path.join(self.home, ".local", "state"): b"not a folder either\n"}
        os.makedirs(os.path.join(self.home, ".local"))
        for path, content in self.blockers.items():
            with open(path, "wb") as f:
                f.write(content)
        self.elsewhere = os.path.join(self.home, "captures")
        os.makedirs(self.elsewhere)

    def tearDown(self):
        shutil.rmtree(self.home, ignore_errors=True)

    def test_starts_records_and_saves_a_log_elsewhere(self):
        peer = subprocess.Popen(["/usr/bin/python3", "-c", PEER], stdout=subprocess.PIPE, text=True)
        env = dict(os.environ, HOME=self.home, TONOSCOPE_MIDI_BACKEND="jack", LANG="C.UTF-8")
        for key in ("XDG_CONFIG_HOME", "XDG_STATE_HOME", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                    "TONOSCOPE_SCREENSHOT_DIR"):
            env.pop(key, None)
        proc = None
        try:
            self.assertEqual(peer.stdout.readline().strip(), "ready")
            # The overrides and the keyboard window are changes the program will try to store.
            proc = subprocess.Popen(
                ["xvfb-run", "-a", "-s", "-screen 0 1600x1000x24", PROGRAM, "--window-size=1200x800",
                 "--ui-mode=advanced", "--theme=dark", "--panel=1", "--open-keyboard"],
                env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
            display = wait_for(lambda: program_display(proc.pid), 60, "the program's display")
            main = wait_for(lambda: find_window(display, "Tonoscope"), 60, "the main window")
            wait_for(lambda: find_window(display, "Keyboard"), 60, "the keyboard window")
            # Automatic connection picks the peer up within a few seconds.
            time.sleep(6)
            self.assertIsNone(proc.poll(), "the program ended")

            target = os.path.join(self.elsewhere, "session")
            xdotool(display, "windowfocus", "--sync", str(main))
            xdotool(display, "key", "--clearmodifiers", "ctrl+s")
            dialog = wait_for(lambda: find_window(display, "Save As") or find_window(display, "Save File"), 30,
                              "the save dialog")
            xdotool(display, "windowfocus", "--sync", str(dialog))
            xdotool(display, "key", "ctrl+a")
            xdotool(display, "type", "--delay", "20", target)
            xdotool(display, "key", "Return")
            saved = target + ".midilog"
            wait_for(lambda: os.path.exists(saved), 30, f"{saved}")
            time.sleep(1)
            self.assertIsNone(proc.poll(), "the program ended after the save")
        finally:
            peer.kill()
            peer.wait()
            peer.stdout.close()
            if proc is not None:
                if proc.poll() is None:
                    os.killpg(proc.pid, 15)
                output = proc.communicate(timeout=20)[0].decode(errors="replace")
                self.assertNotIn("Segmentation fault", output)

        with open(saved, encoding="utf-8") as f:
            log = json.load(f)
        self.assertEqual(log["format"], "tonoscope-log")
        self.assertGreater(len(log["events"]), 0)
        # The peer's port under whatever display name JACK gives it.
        self.assertTrue(all("robust-peer" in event["source"] or "notes" in event["source"]
                            for event in log["events"]), {event["source"] for event in log["events"]})
        self.assertEqual({event["kind"] for event in log["events"]} - {"note_on", "note_off"}, set())
        for path, content in self.blockers.items():
            with open(path, "rb") as f:
                self.assertEqual(f.read(), content, f"{path} is left as it was")
        self.assertEqual(sorted(os.listdir(self.home)), [".config", ".local", "captures"])
        self.assertEqual(os.listdir(self.elsewhere), ["session.midilog"])


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: tonoscope_unwritable_home_e2e.py PATH/TO/tonoscope")
    PROGRAM = sys.argv.pop(1)
    unittest.main(verbosity=2)
