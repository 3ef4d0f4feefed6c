#!/usr/bin/python3
"""Screenshots of every panel, the keyboard window and the preference tabs in
light and dark, in English, German and Japanese, at 1280 x 800, and of every
panel at UI scale 2.0 and at the window's minimum size, taken by the real
program in its screenshot mode under Xvfb and kept for people to look at. The
Monitor views a log with every kind of event, so its table is full. Beside
each PNG lies the JSON of its widget rectangles (for check_contrast.py).

Run: take_screens.py PATH/TO/tonoscope OUTPUT_DIR
Fails when a screen is missing, has the wrong size, or the program logged a
failed screenshot.
"""
import concurrent.futures
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

PANELS = ["devices", "monitor", "sender", "routing"]
THEMES = ["light", "dark"]
LANGUAGES = ["en", "de", "ja"]
SETTINGS_TABS = ["tab-general", "tab-monitor", "tab-support", "tab-about"]
# Panels only, besides the full set: (tag, UI scale, requested content size).
VARIANTS = [("x2", 2.0, "1280x800"), ("min", 1.0, "600x440")]
EVERY_KIND_LOG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "every_kind.midilog")


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        raise AssertionError(f"{path} is no PNG")
    return struct.unpack(">II", head[16:24])


def take(program, out_dir, lang, theme, panel_index, extra_args, expect, variant=None):
    """Starts the program once and copies the screens it saved to out_dir."""
    home = tempfile.mkdtemp(prefix="tonoscope-screens-")
    shots = os.path.join(home, "shots")
    os.makedirs(shots)
    size = "1280x800"
    if variant:
        tag, scale, size = variant
        os.makedirs(os.path.join(home, ".config/Tonoscope"))
        with open(os.path.join(home, ".config/Tonoscope/prefs.json"), "w", encoding="utf-8") as f:
            json.dump({"version": 2, "uiScale": scale}, f)
    env = {key: value for key, value in os.environ.items()
           if key not in ("XDG_CONFIG_HOME", "XDG_STATE_HOME", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env.update({"HOME": home, "TONOSCOPE_MIDI_BACKEND": "builtin", "TONOSCOPE_SCREENSHOT_DIR": shots,
                "TONOSCOPE_SCREENSHOT_SETTLE_MS": "1000", "LANG": "C.UTF-8",
                "TONOSCOPE_SCREENSHOT_LOG": EVERY_KIND_LOG})
    args = [f"--window-size={size}", "--ui-mode=advanced", f"--theme={theme}", f"--lang={lang}",
            f"--panel={panel_index}"] + extra_args
    proc = subprocess.Popen(["xvfb-run", "-a", "-s", "-screen 0 1920x1200x24", program] + args, env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
    deadline = time.monotonic() + 90
    try:
        while time.monotonic() < deadline and proc.poll() is None:
            if all(os.path.exists(os.path.join(shots, name)) for name in expect):
                time.sleep(0.3)  # the last PNG is written whole before its log line
                break
            time.sleep(0.1)
    finally:
        if proc.poll() is None:
            os.killpg(proc.pid, 15)
        output = proc.communicate(timeout=30)[0].decode(errors="replace")
    log_path = os.path.join(home, ".local/state/Tonoscope/app.log")
    log = open(log_path, encoding="utf-8", errors="replace").read() if os.path.exists(log_path) else ""
    problems = []
    for name in expect:
        source = os.path.join(shots, name)
        if not os.path.exists(source):
            problems.append(f"{lang}/{theme}/{args}: no {name}; program said:\n{output}\nlog:\n{log}")
            continue
        tag = name[:-4] if name != "main.png" else PANELS[panel_index]
        if variant:
            tag = f"{variant[0]}-{tag}"
        shutil.copy(source, os.path.join(out_dir, f"{lang}-{theme}-{tag}.png"))
        rects = source[:-4] + ".json"
        if os.path.exists(rects):
            shutil.copy(rects, os.path.join(out_dir, f"{lang}-{theme}-{tag}.json"))
        else:
            problems.append(f"{lang}/{theme}/{args}: no widget rectangles beside {name}")
    if "[screenshot] failed" in log:
        problems.append(f"{lang}/{theme}/{args}: a screenshot failed:\n{log}")
    shutil.rmtree(home, ignore_errors=True)
    return problems


def main():
    program, out_dir = sys.argv[1], sys.argv[2]
    shutil.rmtree(out_dir, ignore_errors=True)
    os.makedirs(out_dir)
    jobs = []
    for lang in LANGUAGES:
        for theme in THEMES:
            for index in range(len(PANELS)):
                extra, expect = [], ["main.png"]
                if index == 0:
                    extra, expect = ["--open-keyboard"], ["main.png", "keyboard.png"]
                elif index == 1:
                    extra, expect = ["--open-settings"], ["main.png"] + [f"settings-{tab}.png" for tab in SETTINGS_TABS]
                jobs.append((lang, theme, index, extra, expect))
                for variant in VARIANTS:
                    jobs.append((lang, theme, index, [], ["main.png"], variant))
    problems = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
        for found in pool.map(lambda job: take(program, out_dir, *job), jobs):
            problems.extend(found)

    pngs = sorted(name for name in os.listdir(out_dir) if name.endswith(".png"))
    for name in pngs:
        width, height = png_size(os.path.join(out_dir, name))
        tag = name.split("-", 2)[2][:-4]
        if tag.startswith("x2-"):
            # The least content size grows with the scale: 1200 x 880 at 2.0.
            if (width, height) != (1280, 880):
                problems.append(f"{name}: {width} x {height}, not 1280 x 880 (the minimum at 2.0)")
        elif tag.startswith("min-"):
            if (width, height) != (600, 440):
                problems.append(f"{name}: {width} x {height}, not the minimum 600 x 440")
        elif tag in PANELS and (width, height) != (1280, 800):
            problems.append(f"{name}: {width} x {height}, not 1280 x 800")
        elif tag == "keyboard" and width != 800:
            problems.append(f"{name}: {width} wide, not 800")
        elif tag.startswith("settings-") and not (300 <= width <= 640 and 300 <= height <= 620):
            problems.append(f"{name}: {width} x {height}, outside the dialog's 640 x 620")
    expected = len(LANGUAGES) * len(THEMES) * (len(PANELS) * (1 + len(VARIANTS)) + 1 + len(SETTINGS_TABS))
    count = len(pngs)
    if count != expected:
        problems.append(f"{count} screens in {out_dir}, expected {expected}")
    for problem in problems:
        print(problem, file=sys.stderr)
    print(f"{count} screens in {out_dir}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
