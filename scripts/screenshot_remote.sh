#!/usr/bin/env bash
# Builds what is missing and takes the README's picture of the remote control beside the simulated
# brick: kelvaro-brick under Xvfb with examples/touch_stop.klx sent to it, the real window's
# "Remote control..." driving its outputs and sounds, under openbox; the two windows side by side, saved as
# docs/remote.png (or the path given as $1).
set -euo pipefail
source "$(dirname "$0")/screenshot_common.sh"
if [ "${1:-}" != "--inside" ]; then
  out=${1:-$root/docs/remote.png}
  shoot_under_x 1600x1000x24 "$out" "kelvaro-brick kelvaro-cli kelvaro-remote-screenshot" \
    bash "$0" --inside "$out"
  exit 0
fi
out=$2
folder=$KELVARO_RUNTIME
start_brick "$folder"
"$build/cli/kelvaro-cli" --tower "$folder/tower" send --quiet "$root/examples/touch_stop.klx"
"$build/tests/kelvaro-remote-screenshot" "$folder/tower" "$folder/remote.png" &
remote=$!
wait $remote
# The outputs stay on once the remote control has gone: the brick's window shows them turning.
import -window "$(brick_window)" "$folder/brick.png"
convert "$folder/remote.png" "$folder/brick.png" -background white -gravity north +append "$out"
