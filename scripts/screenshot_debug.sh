#!/usr/bin/env bash
# Builds what is missing and takes the README's picture of a program followed on the simulated
# brick: the real main window under Xvfb and openbox starts kelvaro-brick, sends examples/line_follower.klx,
# stops at a breakpoint and steps once; saved as docs/debugger.png (or the path given as $1).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/docs/debugger.png}
build=${KELVARO_BUILD:-$root/build}
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build "$build" --target kelvaro-debug-screenshot kelvaro-brick
mkdir -p "$(dirname "$out")"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR=$runtime XDG_CONFIG_HOME=$runtime QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1280x1024x24" bash "$root/scripts/with_openbox.sh" \
    "$build/tests/kelvaro-debug-screenshot" "$root/examples" "$out"
echo "Saved $out"
