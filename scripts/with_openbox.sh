#!/usr/bin/env bash
# Runs a command on the current X display with openbox as its window manager, as on a desktop:
# the windows get their frames, so the pictures show the layout users see. openbox is stopped by
# its process id when the command ends.
# Usage: with_openbox.sh COMMAND [ARGUMENT...]
set -euo pipefail
ready=$(mktemp -u)
openbox --sm-disable --startup "touch $ready" &
wm=$!
trap 'kill $wm 2>/dev/null; wait $wm 2>/dev/null || true; rm -f "$ready"' EXIT
for _ in $(seq 200); do [ -e "$ready" ] && break; sleep 0.05; done
[ -e "$ready" ] || { echo "openbox did not come up" >&2; exit 1; }
"$@"
