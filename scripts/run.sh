#!/usr/bin/env bash
# Installs what building and running needs, builds the programs (no tests) and starts the window.
# Without a display it stops after the build, says so, and exits with 1.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh" run
bash "$root/scripts/build.sh" "$root/build" -DBUILD_TESTING=OFF
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Kelvaro is built ($root/build/window/kelvaro), but there is no display to show its window on." >&2
  echo "Start it from a desktop session (DISPLAY or WAYLAND_DISPLAY set), or under Xvfb: xvfb-run -a $root/build/window/kelvaro" >&2
  if ! command -v xvfb-run >/dev/null; then
    echo "xvfb-run is in Debian's package xvfb: sudo apt-get install xvfb (or bash scripts/setup.sh test, which installs it)" >&2
  fi
  exit 1
fi
exec "$root/build/window/kelvaro" "$@"
