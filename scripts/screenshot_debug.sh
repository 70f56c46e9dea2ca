#!/usr/bin/env bash
# Builds what is missing and takes the README's picture of a program followed on the simulated
# brick: the real main window under Xvfb and openbox starts kelvaro-brick, sends examples/line_follower.klx,
# stops at a breakpoint and steps once; saved as docs/debugger.png (or the path given as $1).
set -euo pipefail
source "$(dirname "$0")/screenshot_common.sh"
out=${1:-$root/docs/debugger.png}
shoot_under_x 1280x1024x24 "$out" "kelvaro-debug-screenshot kelvaro-brick" \
  "$build/tests/kelvaro-debug-screenshot" "$root/examples" "$out"
