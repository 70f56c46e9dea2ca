#!/usr/bin/env bash
# What every screenshot script does, sourced by them: build the programs a picture needs, then run a
# command under Xvfb with openbox and a private runtime and settings folder, and start the simulated
# brick on a tower inside that folder.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KELVARO_BUILD:-$root/build}

# Usage: shoot_under_x SCREEN OUT "TARGET..." COMMAND [ARGUMENT...]
# The command finds the private folder as $KELVARO_RUNTIME.
shoot_under_x() {
  local screen=$1 out=$2 targets
  read -ra targets <<< "$3"
  shift 3
  bash "$root/scripts/setup.sh"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
  cmake --build "$build" --target "${targets[@]}"
  mkdir -p "$(dirname "$out")"
  runtime=$(mktemp -d)
  trap 'rm -rf "$runtime"' EXIT
  XDG_RUNTIME_DIR=$runtime XDG_CONFIG_HOME=$runtime QT_QPA_PLATFORM=xcb KELVARO_BUILD=$build \
    KELVARO_RUNTIME=$runtime \
    xvfb-run -a -s "-screen 0 $screen" bash "$root/scripts/with_openbox.sh" "$@"
  echo "Saved $out"
}

# Starts kelvaro-brick on FOLDER/tower and waits for the tower to appear; stopped when the shell ends.
start_brick() {
  local folder=$1
  "$build/brick/kelvaro-brick" --link "$folder/tower" > "$folder/brick.out" &
  brick=$!
  trap 'kill $brick 2>/dev/null; wait $brick 2>/dev/null || true' EXIT
  for _ in $(seq 100); do [ -e "$folder/tower" ] && break; sleep 0.05; done
}

# The X window id of the simulated brick's window.
brick_window() {
  xwininfo -root -tree | awk '/"Simulated brick/ && !found {print $1; found = 1}'
}
