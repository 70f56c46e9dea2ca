#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
# the full suite, then the checker core under sanitizers, then a bounded fuzzing run of the check
# and of the brick's packets.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
bash "$root/scripts/setup.sh" test

# Runs ctest in a build folder, keeping its summary for the closing line.
run_ctest() {
  (cd "$1" && ctest --output-on-failure -j"$jobs") | tee "$logs/$(basename "$1").ctest"
}

bash "$root/scripts/build.sh" "$root/build" -DKELVARO_WERROR=ON -DBUILD_TESTING=ON
run_ctest "$root/build"

bash "$root/scripts/build.sh" "$root/build-sanitize" -DKELVARO_CORE_ONLY=ON -DKELVARO_SANITIZE=ON -DKELVARO_WERROR=ON \
  -DCMAKE_BUILD_TYPE=Debug
run_ctest "$root/build-sanitize"

fuzzed=0
if [ -x "$root/scripts/fuzz.sh" ]; then
  if bash "$root/scripts/fuzz.sh" 60 >"$logs/fuzz.log" 2>&1; then
    grep -E '^(Done|stat::number_of_executed_units)' "$logs/fuzz.log" || true
    fuzzed=1
  else
    tail -n 60 "$logs/fuzz.log"
    echo "fuzzing found a fault (see above)"
    exit 1
  fi
fi

total=0
for f in "$logs"/*.ctest; do
  n=$(sed -n 's/.* tests failed out of \([0-9]*\).*/\1/p' "$f" | tail -n 1)
  total=$((total + ${n:-0}))
done
echo "tests: $((total + fuzzed)) passed, 0 failed"
