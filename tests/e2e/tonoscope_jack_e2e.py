#!/usr/bin/python3
"""The real tonoscope program on JACK under Xvfb, with real peers and real X input.

A sequencer that runs when the program starts is connected to it (as JACK
itself reports), and letters typed on the keyboard window through the X
server play notes into jack_midi_dump.
Run under tests/support/with_jack_server.sh: tonoscope_jack_e2e.py PATH/TO/tonoscope
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tonoscope_e2e import find_window, program_display, read_text  # noqa: E402

PROGRAM = None


def jack_lsp(*args):
    return subprocess.run(["jack_lsp", *args], capture_output=True, text=True).stdout


def wait_until(condition, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.1)
    return condition()


class Peer:
    """A peer program whose standard output goes to a file, read as it grows."""

    def __init__(self, args, home):
        self.path = os.path.join(home, f"{os.path.basename(args[-1])}.out")
        self.out = open(self.path, "wb")
        self.proc = subprocess.Popen(args, stdout=self.out, stderr=subprocess.STDOUT)

    def output(self):
        return read_text(self.path)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.out.close()


class TonoscopeJackE2E(unittest.TestCase):
    def setUp(self):
        if not os.environ.get("JACK_DEFAULT_SERVER"):
            self.fail("run this under tests/support/with_jack_server.sh (ctest does)")
        for tool in ("jack_midiseq", "jack_midi_dump", "jack_lsp", "xdotool", "stdbuf"):
            self.assertIsNotNone(shutil.which(tool), f"{tool} is missing (./dev.sh installs it)")
        self.home = tempfile.mkdtemp(prefix="tonoscope-jack-e2e-")
        self.peers = []
        self.proc = None

    def tearDown(self):
        if self.proc is not None and self.proc.poll() is None:
            os.killpg(self.proc.pid, 15)
            self.proc.communicate(timeout=20)
        for peer in self.peers:
            peer.stop()
        shutil.rmtree(self.home, ignore_errors=True)

    def peer(self, *args):
        started = Peer(list(args), self.home)
        self.peers.append(started)
        return started

    def log(self):
        return read_text(os.path.join(self.home, ".local/state/Tonoscope/app.log"))

    def test_a_running_sequencer_is_connected_and_typed_keys_reach_a_dump(self):
        self.peer("jack_midiseq", "seqLive", "4800", "0", "60", "1200")
        dump = self.peer("stdbuf", "-oL", "jack_midi_dump", "dumpLive")
        self.assertTrue(wait_until(lambda: "seqLive:out" in jack_lsp() and "dumpLive:input" in jack_lsp(), 15),
                        jack_lsp())

        env = dict(os.environ, HOME=self.home, TONOSCOPE_MIDI_BACKEND="jack", LANG="C.UTF-8")
        for key in ("XDG_CONFIG_HOME", "XDG_STATE_HOME", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
            env.pop(key, None)
        self.proc = subprocess.Popen(
            ["xvfb-run", "-a", "-s", "-screen 0 1920x1200x24", PROGRAM, "--window-size=1000x700", "--open-keyboard"],
            env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)

        # JACK itself says the program listens to the sequencer: it connected it on its own.
        def listeners():
            lines = jack_lsp("-c", "seqLive:out").splitlines()
            return [line.strip() for line in lines[1:] if line.startswith((" ", "\t"))]
        self.assertTrue(wait_until(lambda: listeners(), 20), f"seqLive:out is connected to nothing; log:\n{self.log()}")
        self.assertTrue(all(name.startswith("Tonoscope:") for name in listeners()), listeners())

        self.assertTrue(wait_until(lambda: "[main] keyboard window opened" in self.log(), 30), self.log())
        display = program_display(self.proc.pid)
        self.assertIsNotNone(display, "the program's display was not found")
        self.assertTrue(wait_until(lambda: find_window(display, "Keyboard") is not None, 10), "no keyboard window")
        window = find_window(display, "Keyboard")
        xdotool_env = dict(os.environ, **display)

        def xdotool(*args):
            subprocess.run(["xdotool", *args], env=xdotool_env, check=True, capture_output=True)

        # The keyboard plays to the first output, the dump's port: the only one on this server.
        xdotool("windowfocus", "--sync", str(window))
        time.sleep(1.0)  # its output list loads once it is shown
        xdotool("keydown", "d")
        self.assertTrue(wait_until(lambda: ": 90 40 64" in dump.output(), 10),
                        f"no Note On E4; the dump shows:\n{dump.output()}\nlog:\n{self.log()}")
        xdotool("keyup", "d")
        self.assertTrue(wait_until(lambda: ": 80 40 00" in dump.output(), 10), dump.output())
        xdotool("key", "--delay", "100", "period", "p")
        self.assertTrue(wait_until(lambda: ": 90 57 64" in dump.output() and ": 80 57 00" in dump.output(), 10),
                        dump.output())
        self.assertIsNone(self.proc.poll(), "the program ended")
        self.assertNotIn("ERROR", self.log())


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: tonoscope_jack_e2e.py PATH/TO/tonoscope")
    PROGRAM = sys.argv.pop(1)
    unittest.main(verbosity=2)
