#!/usr/bin/env bash
# Builds what is missing and takes the README's picture of the simulated brick: kelvaro-brick under
# Xvfb and openbox, examples/line_follower.klx sent to it by kelvaro-cli and running, the light slider moved
# onto the dark line; saved as docs/brick.png (or the path given as $1).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/docs/brick.png}
build=${KELVARO_BUILD:-$root/build}
if [ "${1:-}" != "--inside" ]; then
  bash "$root/scripts/setup.sh"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" --target kelvaro-brick kelvaro-cli
  mkdir -p "$(dirname "$out")"
  runtime=$(mktemp -d)
  trap 'rm -rf "$runtime"' EXIT
  XDG_RUNTIME_DIR=$runtime XDG_CONFIG_HOME=$runtime QT_QPA_PLATFORM=xcb KELVARO_BUILD=$build \
    xvfb-run -a -s "-screen 0 1280x800x24" bash "$root/scripts/with_openbox.sh" bash "$0" --inside "$out" "$runtime"
  echo "Saved $out"
  exit 0
fi
out=$2
folder=$3
"$build/brick/kelvaro-brick" --link "$folder/tower" > "$folder/brick.out" &
brick=$!
trap 'kill $brick 2>/dev/null; wait $brick 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -e "$folder/tower" ] && break; sleep 0.05; done
"$build/cli/kelvaro-cli" --tower "$folder/tower" send "$root/examples/line_follower.klx"
sleep 1.5
window=$(xwininfo -root -tree | awk '/"Simulated brick/ && !found {print $1; found = 1}')
import -window "$window" "$out"
