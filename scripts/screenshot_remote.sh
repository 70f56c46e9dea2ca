#!/usr/bin/env bash
# Builds what is missing and takes the README's picture of the remote control beside the simulated
# brick: kelvaro-brick under Xvfb with examples/touch_stop.klx sent to it, the real window's
# "Remote control..." driving its outputs and sounds, under openbox; the two windows side by side, saved as
# docs/remote.png (or the path given as $1).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/docs/remote.png}
build=${KELVARO_BUILD:-$root/build}
if [ "${1:-}" != "--inside" ]; then
  bash "$root/scripts/setup.sh"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
  cmake --build "$build" --target kelvaro-brick kelvaro-cli kelvaro-remote-screenshot
  mkdir -p "$(dirname "$out")"
  runtime=$(mktemp -d)
  trap 'rm -rf "$runtime"' EXIT
  XDG_RUNTIME_DIR=$runtime XDG_CONFIG_HOME=$runtime QT_QPA_PLATFORM=xcb KELVARO_BUILD=$build \
    xvfb-run -a -s "-screen 0 1600x1000x24" bash "$root/scripts/with_openbox.sh" bash "$0" --inside "$out" "$runtime"
  echo "Saved $out"
  exit 0
fi
out=$2
folder=$3
"$build/brick/kelvaro-brick" --link "$folder/tower" > "$folder/brick.out" &
brick=$!
trap 'kill $brick 2>/dev/null; wait $brick 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -e "$folder/tower" ] && break; sleep 0.05; done
"$build/cli/kelvaro-cli" --tower "$folder/tower" send --quiet "$root/examples/touch_stop.klx"
"$build/tests/kelvaro-remote-screenshot" "$folder/tower" "$folder/remote.png" &
remote=$!
wait $remote
# The outputs stay on once the remote control has gone: the brick's window shows them turning.
window=$(xwininfo -root -tree | awk '/"Simulated brick/ && !found {print $1; found = 1}')
import -window "$window" "$folder/brick.png"
convert "$folder/remote.png" "$folder/brick.png" -background white -gravity north +append "$out"
