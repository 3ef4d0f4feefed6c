#!/usr/bin/env python3
"""The folder rules the code keeps, checked from the sources:
- the host (Tonoscope/) reaches the UI library only through app/main.h and the
  window channel (core/channel);
- a core library (app/core/NAME) includes another core library's headers only
  when it links that library in its CMakeLists.txt, and never a .cpp;
- nothing under app/core includes the widgets, features, runtime or theme;
- no type is named with an underscore and a capital letter first, a name C++
  keeps for the compiler and its library.
Prints every broken rule and exits 1, or prints a summary and exits 0."""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2])
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
faults = []
checked = 0


def includes(path):
    return include.findall(path.read_text(encoding="utf-8"))


def sources(folder):
    return sorted(p for p in folder.rglob("*") if p.suffix in (".h", ".cpp"))


# The host.
host = root / "Tonoscope"
host_own = {p.name for p in sources(host)}
for path in sources(host):
    for name in includes(path):
        checked += 1
        if name in host_own or name in ("main.h", "tonoscope_engine.h"):
            continue
        if name.startswith("core/channel/"):
            continue
        faults.append(f"{path.relative_to(root)}: includes \"{name}\"; the host may use only main.h and core/channel")

# The core libraries.
core = root / "app" / "core"
libraries = sorted(p.name for p in core.iterdir() if (p / "CMakeLists.txt").is_file())
links = {}
for name in libraries:
    text = (core / name / "CMakeLists.txt").read_text(encoding="utf-8")
    links[name] = set(re.findall(r"tonoscope::core_(\w+)", text))
# A library may use what the libraries it links export, transitively.
def reachable(name, seen=None):
    seen = set() if seen is None else seen
    for other in links.get(name, ()):
        if other not in seen:
            seen.add(other)
            reachable(other, seen)
    return seen

for name in libraries:
    allowed = reachable(name) | {name}
    for path in sources(core / name):
        for target in includes(path):
            checked += 1
            parts = target.split("/")
            if parts[0] != "core":
                if parts[0] in ("features", "runtime", "theme", "platform", "bridge", "l10n"):
                    faults.append(f"{path.relative_to(root)}: includes \"{target}\"; the core needs no UI")
                continue
            if len(parts) != 3 or parts[1] not in libraries:
                faults.append(f"{path.relative_to(root)}: includes \"{target}\", which is no core library's header")
            elif target.endswith(".cpp"):
                faults.append(f"{path.relative_to(root)}: includes a source file \"{target}\"")
            elif parts[1] not in allowed:
                faults.append(f"{path.relative_to(root)}: includes \"{target}\" but core_{name} does not link core_{parts[1]}")

# Type names the language reserves.
reserved = re.compile(r"\b(?:class|struct|enum(?:\s+class)?|union|using|typedef\s+[\w:<>, ]+?)\s+(_[A-Z]\w*)")
folders = ("app", "cli", "engine", "wire", "Tonoscope", "tests", "bench", "fuzz")
for folder in folders:
    if not (root / folder).is_dir():
        continue
    for path in sources(root / folder):
        if "build" in path.relative_to(root).parts:
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            checked += 1
            for name in reserved.findall(line):
                faults.append(f"{path.relative_to(root)}:{number}: the type name {name} is reserved")

for fault in faults:
    print(fault)
print(f"{checked} includes and lines checked (Tonoscope/, {len(libraries)} core libraries, type names): "
      f"{len(faults)} broken rules")
sys.exit(1 if faults else 0)
