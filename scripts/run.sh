#!/usr/bin/env bash
# Installs what is missing, builds Kelvaro and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Kelvaro is built ($root/build/window/kelvaro), but there is no display to show its window on." >&2
  echo "Start it from a desktop session (DISPLAY or WAYLAND_DISPLAY set), or under Xvfb: xvfb-run -a $root/build/window/kelvaro" >&2
  exit 1
fi
exec "$root/build/window/kelvaro" "$@"
