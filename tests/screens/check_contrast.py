#!/usr/bin/python3
"""Contrast and wholeness of the program's own screenshots.

Reads the screens take_screens.py kept (each PNG with the widget rectangles the
screenshot mode wrote beside it, same name, .json) and measures, from the
pixels, every text and control the table below names against what it sits on:
4.5 : 1 for text, 3 : 1 for large text and for the parts of controls a user
must see. The Monitor's column header must lie whole inside the picture on
every Monitor screen, at every scale and size.

Run: check_contrast.py SCREENS_DIR
Fails with one line per text or control under its ratio.
"""
import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_pixels  # noqa: E402

TEXT, LARGE, CONTROL = 4.5, 3.0, 3.0

# (screens, what the entry is, how to measure it, least ratio, what a reader
# calls it). Screens and entries match by regular expressions over the
# screen's tag (en-light-monitor, de-dark-x2-sender, …) and the entry's fields.
CHECKS = [
    (r"-monitor$", {"name": r"^monitor-type-text$"}, "text", TEXT, "event type label"),
    (r"-monitor$", {"class": r"^ThemedLabel$", "parent": r"^monitor-header$"}, "text", TEXT, "column header"),
    (r"-monitor$", {"class": r"^MonitorChannelToggle$"}, "text", TEXT, "channel toggle"),
    (r"-monitor$", {"class": r"^MonitorTypeChip$"}, "text", TEXT, "type chip"),
    (r"", {"class": r"^StatusPill$"}, "text", TEXT, "status pill"),
    (r"", {"class": r"^ToggleSwitch$"}, "control", CONTROL, "switch"),
    (r"", {"class": r"^(ThemedLabel|QLabel)$", "text": r"\S"}, "text", TEXT, "label"),
]

# Labels whose rectangle holds more than their text (an image beside it).
NOT_TEXT = {"about-icon", "promo-icon"}


def entries_of(json_path):
    with open(json_path, encoding="utf-8") as f:
        entries = json.load(f)
    # A widget's parent is the innermost named entry whose rectangle holds it.
    named = [e for e in entries if e.get("name") and e.get("class") != "part"]
    for entry in entries:
        x, y, w, h = entry["rect"]
        holders = [p for p in named if p is not entry and p["rect"][0] <= x and p["rect"][1] <= y
                   and p["rect"][0] + p["rect"][2] >= x + w and p["rect"][1] + p["rect"][3] >= y + h]
        holders.sort(key=lambda p: p["rect"][2] * p["rect"][3])
        entry["parent"] = holders[0]["name"] if holders else ""
    return entries


def matches(entry, selector):
    return all(re.search(pattern, str(entry.get(field, ""))) for field, pattern in selector.items())


def check_screen(tag, picture, entries):
    problems = []
    seen = set()
    for screens, selector, measure, least, what in CHECKS:
        if not re.search(screens, tag):
            continue
        for entry in entries:
            key = id(entry)
            if key in seen or not matches(entry, selector) or entry.get("name") in NOT_TEXT:
                continue
            seen.add(key)
            x, y, w, h = entry["clip"]
            # A row scrolled half out of view shows too little of its text to measure.
            if w < 4 or h < 4 or h < 0.6 * entry["rect"][3]:
                continue
            measured = (screen_pixels.text_contrast if measure == "text" else screen_pixels.control_contrast)(
                picture, (x, y, w, h))
            if measured is None:
                continue
            found, fore, back = measured
            if found + 1e-6 < least:
                label = entry.get("text") or entry.get("kind") or entry.get("name") or entry["class"]
                problems.append(f"{tag}: {what} \"{label}\" at {entry['clip']}: {found:.2f} : 1 "
                                f"(#{'%02X%02X%02X' % fore} on #{'%02X%02X%02X' % back}), needs {least} : 1")
    return problems


def check_header(tag, picture, entries):
    """The Monitor's column header lies whole inside the picture, nothing above it cut it."""
    if not re.search(r"^[a-z]+-(light|dark)-((x2|min)-)?monitor$", tag):
        return []
    headers = [e for e in entries if e.get("name") == "monitor-header"]
    if not headers:
        return [f"{tag}: no column header shown"]
    header = headers[0]
    x, y, w, h = header["rect"]
    if header["clip"] != header["rect"] or h <= 0 or y < 0 or y + h > picture.height or x < 0 or x + w > picture.width:
        return [f"{tag}: the column header at {header['rect']} shows only {header['clip']} "
                f"of a {picture.width} x {picture.height} picture"]
    return []


def main():
    screens = sys.argv[1]
    problems, checked = [], 0
    for name in sorted(os.listdir(screens)):
        if not name.endswith(".png"):
            continue
        tag = name[:-4]
        json_path = os.path.join(screens, tag + ".json")
        if not os.path.exists(json_path):
            problems.append(f"{name}: no widget rectangles beside it")
            continue
        entries = entries_of(json_path)
        # Rows below the lowest measured rectangle (and its ring) need no decoding.
        lowest = max((e["clip"][1] + e["clip"][3] + 2 for e in entries), default=0)
        picture = screen_pixels.Picture(os.path.join(screens, name), last_row=lowest)
        problems += check_header(tag, picture, entries)
        problems += check_screen(tag, picture, entries)
        checked += 1
    for problem in problems:
        print(problem, file=sys.stderr)
    print(f"{checked} screens checked, {len(problems)} problems")
    return 1 if problems or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
