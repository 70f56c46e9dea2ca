#!/usr/bin/env bash
# Fuzzes the whole check for SECONDS seconds (default 60) with libFuzzer under AddressSanitizer
# and UndefinedBehaviorSanitizer; fails on the first crash, leak or sanitizer report.
set -euo pipefail
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKELVARO_CORE_ONLY=ON -DKELVARO_FUZZ=ON -DKELVARO_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_check

corpus="$build/fuzz-corpus"
mkdir -p "$corpus"
# A few seeds in the program's own terms, so the fuzzer starts from real statements.
printf 'BeginOfTask(Main)\r\n  Loop(CON, forever)\r\n    If(SENVAL, sensor_1, EQ, CON, 1)\r\n      On(Motor_a+Motor_c)\r\n    Else()\r\n      Off(speed)\r\n    Endif()\r\n  Endloop()\r\nEndoftask()\0#define(speed,3) {comment}\r\n#define(x,$1F)' >"$corpus/seed-task"
printf 'SetVar(1, CON, -32768)\r\nPlayTone(440, 50) {beep}\r\nSetWatch(23,59)\r\nUploadDatalog(0,50)' >"$corpus/seed-immediate"
printf 'BeginOfSub(1)\r\nWait(RAN,50)\r\nEndofSub()\r\nWhile(VAR,1,GT,CON,-5)Endwhile()' >"$corpus/seed-blocks"

cd "$build"
"$build/tests/fuzz/fuzz_check" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=65536 -print_final_stats=1 "$corpus"
