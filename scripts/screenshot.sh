#!/usr/bin/env bash
# Builds what is missing and takes the README's picture of the window: a checked sample program,
# drawn under Xvfb and openbox by the real window, saved as docs/screenshot.png (or the path given as $1).
set -euo pipefail
source "$(dirname "$0")/screenshot_common.sh"
out=${1:-$root/docs/screenshot.png}
shoot_under_x 1024x768x24 "$out" kelvaro-screenshot "$build/tests/kelvaro-screenshot" "$out"
