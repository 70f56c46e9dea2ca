#!/usr/bin/env bash
# Builds what is missing and takes the README's picture of the watch window: two scripted sensors
# and a timer of the simulated brick watched for a while, drawn under Xvfb and openbox by the real windows,
# saved as docs/watch.png (or the path given as $1).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/docs/watch.png}
build=${KELVARO_BUILD:-$root/build}
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build "$build" --target kelvaro-watch-screenshot
mkdir -p "$(dirname "$out")"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1280x1024x24" bash "$root/scripts/with_openbox.sh" "$build/tests/kelvaro-watch-screenshot" "$out"
echo "Saved $out"
