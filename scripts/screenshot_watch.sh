#!/usr/bin/env bash
# Builds what is missing and takes the README's picture of the watch window: two scripted sensors
# and a timer of the simulated brick watched for a while, drawn under Xvfb and openbox by the real windows,
# saved as docs/watch.png (or the path given as $1).
set -euo pipefail
source "$(dirname "$0")/screenshot_common.sh"
out=${1:-$root/docs/watch.png}
shoot_under_x 1280x1024x24 "$out" kelvaro-watch-screenshot "$build/tests/kelvaro-watch-screenshot" "$out"
