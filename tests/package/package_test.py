#!/usr/bin/python3
"""The Debian package, built, installed with apt, used and removed.

Builds the .deb from the build folder's CPack configuration, installs it into
the system with apt, checks the installed files, runs tonoscope-cli and the
window program's screenshot mode from /usr/bin with a private HOME, and always
removes the package again.
Run: package_test.py BUILD/CPackConfig.cmake VERSION
"""
import glob
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

CPACK_CONFIG = None
VERSION = None
PACKAGE = "tonoscope"
APP_ID = "app.tonoscope.Tonoscope"
APT_LOCK = ["-o", "DPkg::Lock::Timeout=600"]


def as_root(cmd):
    if os.geteuid() == 0:
        return cmd
    if shutil.which("sudo") and subprocess.run(["sudo", "-n", "true"], capture_output=True).returncode == 0:
        return ["sudo", "-n"] + cmd
    raise AssertionError("installing a package needs root or password-less sudo; run the tests as root (CI does)")


def run(cmd, **kwargs):
    result = subprocess.run(cmd, capture_output=True, text=True, **kwargs)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(cmd)} failed ({result.returncode}):\n{result.stdout}\n{result.stderr}")
    return result.stdout


def installed():
    status = subprocess.run(["dpkg-query", "-W", "-f=${Status}", PACKAGE], capture_output=True, text=True)
    return status.returncode == 0 and "install ok installed" in status.stdout


def remove_package():
    if installed():
        run(as_root(["apt-get", "remove", "--purge", "-y", "-qq"] + APT_LOCK + [PACKAGE]),
            env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))


def png_size(path):
    with open(path, "rb") as f:
        header = f.read(24)
    if header[:8] != b"\x89PNG\r\n\x1a\n":
        raise AssertionError(f"{path} is not a PNG")
    return struct.unpack(">II", header[16:24])


class PackageTest(unittest.TestCase):
    def setUp(self):
        for tool in ("cpack", "apt-get", "dpkg-deb", "desktop-file-validate", "appstreamcli", "xvfb-run"):
            if shutil.which(tool) is None:
                self.fail(f"{tool} is missing (./dev.sh installs it)")
        self.work = tempfile.mkdtemp(prefix="tonoscope-package-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)
        # A package left by an interrupted run would hide what this one installs.
        remove_package()
        self.addCleanup(remove_package)

    def build_deb(self):
        out = os.path.join(self.work, "deb")
        run(["cpack", "-G", "DEB", "--config", CPACK_CONFIG, "-B", out])
        debs = glob.glob(os.path.join(out, f"{PACKAGE}_{VERSION}_*.deb"))
        self.assertEqual(len(debs), 1, f"expected one {PACKAGE}_{VERSION}_*.deb in {out}: {os.listdir(out)}")
        return debs[0]

    def private_env(self):
        home = os.path.join(self.work, "home")
        os.makedirs(home, exist_ok=True)
        env = {key: value for key, value in os.environ.items()
               if key not in ("XDG_CONFIG_HOME", "XDG_STATE_HOME", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                              "LD_LIBRARY_PATH")}
        env.update({"HOME": home, "TONOSCOPE_MIDI_BACKEND": "builtin", "LANG": "C.UTF-8"})
        return env

    def test_the_deb_installs_runs_and_removes(self):
        deb = self.build_deb()

        depends = run(["dpkg-deb", "-f", deb, "Depends"])
        for needed in ("libqt6widgets6", "libqt6svg6", "libqcoro6core0", "librtmidi", "libjack-jackd2-0",
                       "fonts-material-design-icons-iconfont", "qt6-translations-l10n"):
            self.assertIn(needed, depends)

        run(as_root(["apt-get", "install", "-y", "-qq", "--no-install-recommends"] + APT_LOCK + [deb]),
            env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
        self.assertTrue(installed())

        files = set(run(["dpkg", "-L", PACKAGE]).split())
        for path in ["/usr/bin/tonoscope", "/usr/bin/tonoscope-cli",
                     "/usr/lib/tonoscope/libtonoscope_app.so", "/usr/lib/tonoscope/libtonoscope_engine.so",
                     f"/usr/share/applications/{APP_ID}.desktop", f"/usr/share/metainfo/{APP_ID}.metainfo.xml",
                     f"/usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg"] + \
                    [f"/usr/share/icons/hicolor/{s}x{s}/apps/{APP_ID}.png" for s in (16, 32, 48, 128, 256, 512)]:
            self.assertIn(path, files)
            self.assertTrue(os.path.isfile(path), path)
        self.assertEqual(png_size(f"/usr/share/icons/hicolor/48x48/apps/{APP_ID}.png"), (48, 48))
        run(["desktop-file-validate", f"/usr/share/applications/{APP_ID}.desktop"])
        run(["appstreamcli", "validate", "--no-net", f"/usr/share/metainfo/{APP_ID}.metainfo.xml"])

        env = self.private_env()
        described = run(["/usr/bin/tonoscope-cli", "describe", "90", "3c", "64"], env=env)
        self.assertEqual(described.strip(), "Note On\tC4 (60) · vel 100")
        ports = subprocess.run(["/usr/bin/tonoscope-cli", "ports"], env=env, capture_output=True, text=True,
                               timeout=60)
        self.assertEqual(ports.returncode, 0, ports.stderr)

        shots = os.path.join(self.work, "shots")
        os.makedirs(shots)
        env.update({"TONOSCOPE_SCREENSHOT_DIR": shots, "TONOSCOPE_SCREENSHOT_SETTLE_MS": "700"})
        proc = subprocess.Popen(["xvfb-run", "-a", "-s", "-screen 0 1920x1200x24", "/usr/bin/tonoscope",
                                 "--window-size=1024x700"],
                                env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
        shot = os.path.join(shots, "main.png")
        deadline = time.monotonic() + 60
        try:
            while time.monotonic() < deadline and not os.path.exists(shot) and proc.poll() is None:
                time.sleep(0.2)
            time.sleep(0.5)
        finally:
            if proc.poll() is None:
                os.killpg(proc.pid, 15)
            output = proc.communicate(timeout=20)[0].decode(errors="replace")
        self.assertTrue(os.path.exists(shot), f"no screenshot from /usr/bin/tonoscope; it said:\n{output}")
        self.assertEqual(png_size(shot), (1024, 700))

        remove_package()
        self.assertFalse(installed())
        for path in ("/usr/bin/tonoscope", "/usr/bin/tonoscope-cli", "/usr/lib/tonoscope"):
            self.assertFalse(os.path.exists(path), f"{path} is still there after removal")


if __name__ == "__main__":
    CPACK_CONFIG, VERSION = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
