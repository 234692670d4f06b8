#!/usr/bin/env bash
# Run by hand, not by CI: what a call of the real door costs the machine
# (start to the first byte on the line, CPU while the caller waits at the
# menu, peak memory of a whole call), measured on the programs of
# scripts/build. Extra arguments go to bench_door_call (--idle-seconds=N,
# --starts=N).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build"
cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDOORS_TESTS=OFF -DDOORS_BENCH=ON >/dev/null
cmake --build "$root/build-bench" --target bench_door_call >/dev/null
"$root/build-bench/bin/bench_door_call" --wallscrl="$root/build/bin/wallscrl" "$@"
