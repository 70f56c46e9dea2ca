#!/usr/bin/env bash
# Builds what is missing and takes the README's picture of the window: a checked sample program,
# drawn under Xvfb and openbox by the real window, saved as docs/screenshot.png (or the path given as $1).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/docs/screenshot.png}
build=${KELVARO_BUILD:-$root/build}
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build "$build" --target kelvaro-screenshot
mkdir -p "$(dirname "$out")"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1024x768x24" bash "$root/scripts/with_openbox.sh" "$build/tests/kelvaro-screenshot" "$out"
echo "Saved $out"
