#!/usr/bin/env bash
# Builds what is missing and takes the README's picture of the simulated brick: kelvaro-brick under
# Xvfb and openbox, examples/line_follower.klx sent to it by kelvaro-cli and running, the light slider moved
# onto the dark line; saved as docs/brick.png (or the path given as $1).
set -euo pipefail
source "$(dirname "$0")/screenshot_common.sh"
if [ "${1:-}" != "--inside" ]; then
  out=${1:-$root/docs/brick.png}
  shoot_under_x 1280x800x24 "$out" "kelvaro-brick kelvaro-cli" bash "$0" --inside "$out"
  exit 0
fi
out=$2
folder=$KELVARO_RUNTIME
start_brick "$folder"
"$build/cli/kelvaro-cli" --tower "$folder/tower" send "$root/examples/line_follower.klx"
sleep 1.5
import -window "$(brick_window)" "$out"
