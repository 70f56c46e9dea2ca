#!/usr/bin/env bash
# Installs what Kelvaro needs from Debian's packages. Safe to run again: apt-get skips what is there.
# Usage: setup.sh run    what building and running the program needs
#        setup.sh test   that, and what only the tests need (the default)
set -euo pipefail

run_packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-serialport-dev libgl-dev qt6-wayland
  libcups2-dev libcanberra-dev sound-theme-freedesktop fonts-liberation2
)

# Test frameworks and benchmarks, the fuzzing compiler, displays and a window manager, the print
# server with its PDF printer, the tools that read PDF, RTF and pictures back, serial-line pairs, a
# private session bus for the desktop's notifications, the checks of the installed files and the
# package, and a desktop theme that sets its own font.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-dev
  xvfb xauth weston openbox x11-utils
  cups cups-client printer-driver-cups-pdf
  poppler-utils unrtf imagemagick socat dbus-daemon
  desktop-file-utils appstream shared-mime-info dpkg-dev file lintian man-db qt6ct
)

case "${1:-test}" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: setup.sh run | test" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
