#!/usr/bin/env bash
# One entry point for working on Tonoscope:
#   ./dev.sh run    install what is missing, build, start Tonoscope
#   ./dev.sh test   install what is missing, build, run the whole test suite
#   ./dev.sh bench  install what is missing, build, run the benchmarks
#   ./dev.sh build  install what is missing and build only
#   ./dev.sh fuzz SECONDS  build the clang "fuzz" preset, run every fuzz target SECONDS each
# PRESET (dev, ci, asan) picks the CMake preset; CI runs use "ci".
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qcoro-qt6-dev qt6-translations-l10n
  librtmidi-dev nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
  libxcb1-dev libfontconfig-dev jackd2 libjack-jackd2-dev xvfb xauth xdotool tesseract-ocr tesseract-ocr-eng
  python3 python3-rtmidi python3-mido
  fonts-material-design-icons-iconfont
  # Japanese, Korean and Chinese screens (and their screenshots) need a CJK font.
  fonts-noto-cjk
  desktop-file-utils appstream librsvg2-bin dpkg-dev file
  # The headless PipeWire of the pipewire-labelled tests. Debian's pipewire-jack keeps its
  # libjack in a folder of its own (pw-jack points a program there); jackd2's stays the system's.
  pipewire pipewire-jack wireplumber dbus
)
# Only `./dev.sh fuzz` needs these.
FUZZ_PACKAGES=(clang libclang-rt-dev)

install_missing_packages() {
  local missing=()
  for pkg in "${PACKAGES[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  [[ ${#missing[@]} -eq 0 ]] && return 0
  echo "dev.sh: installing ${missing[*]}"
  local sudo=()
  [[ $(id -u) -ne 0 ]] && sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  # jackd2 asks about realtime priority; answer it up front so apt never waits on a prompt.
  echo "jackd2 jackd/tweak_rt_limits boolean false" | "${sudo[@]}" debconf-set-selections 2>/dev/null || true
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

preset() {
  if [[ -n "${PRESET:-}" ]]; then echo "$PRESET"
  elif [[ -n "${CI:-}" ]]; then echo ci
  else echo dev
  fi
}

build() {
  local p; p=$(preset)
  cmake --preset "$p" >/dev/null
  cmake --build --preset "$p" "$@"
}

cmd=${1:-help}
shift || true
case "$cmd" in
  run)
    install_missing_packages
    build
    exe="build/$(preset)/Tonoscope/tonoscope"
    if [[ ! -x "$exe" ]]; then
      echo "dev.sh: the Tonoscope window program ($exe) is not built yet; it will start the main window." >&2
      echo "dev.sh: meanwhile the headless companion is at build/$(preset)/cli/tonoscope-cli." >&2
      exit 1
    fi
    exec "$exe" "$@"
    ;;
  test)
    install_missing_packages
    build
    ctest --preset "$(preset)" "$@"
    ;;
  bench)
    install_missing_packages
    build
    bench/run_all.sh "build/$(preset)" "$@"
    ;;
  build)
    install_missing_packages
    build "$@"
    ;;
  fuzz)
    seconds=${1:-}
    if [[ ! "$seconds" =~ ^[1-9][0-9]*$ ]]; then
      echo "usage: ./dev.sh fuzz SECONDS" >&2
      exit 2
    fi
    install_missing_packages "${FUZZ_PACKAGES[@]}"
    # A full clang build of its own: keep it gentle on a shared machine unless told otherwise.
    CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-2} PRESET=fuzz build --target fuzzers
    fuzz/run_all.sh build/fuzz "$seconds"
    ;;
  *)
    sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'
    [[ "$cmd" == help ]] && exit 0 || exit 2
    ;;
esac
