#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
# the full suite, then the checker core under sanitizers, then a bounded fuzzing run of the check.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
bash "$root/scripts/setup.sh"

bash "$root/scripts/build.sh" "$root/build"
(cd "$root/build" && ctest --output-on-failure -j"$jobs")

bash "$root/scripts/build.sh" "$root/build-sanitize" -DKELVARO_CORE_ONLY=ON -DKELVARO_SANITIZE=ON \
  -DCMAKE_BUILD_TYPE=Debug
(cd "$root/build-sanitize" && ctest --output-on-failure -j"$jobs")

if [ -x "$root/scripts/fuzz.sh" ]; then
  bash "$root/scripts/fuzz.sh" 60
fi
