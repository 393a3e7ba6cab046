#!/usr/bin/env bash
# Benchmark of the command line's model transform: builds the release converter and the
# measuring tool of bench/run.sh, then runs bench/transform_bench.py (peak memory on the
# models that outgrew it, and --freeze-mirror and --skip-hidden beside the conversion of the
# models as the options make them, with the I/O floor). It writes a few hundred MB of models
# into a temporary directory, and removes them.
# usage: bench/transform_bench.sh [runs] [converter]   (default: 5 runs, the release build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
build="$root/build-bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DMQO2SRF_TESTS=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-4}" --target mqo2srf >/dev/null
c++ -O2 -std=c++20 -o "$build/bench_tool" "$root/bench/bench_tool.cpp" -lutil
converter=${2:-$build/mqo2srf}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$root/bench/transform_bench.py" "$converter" "$build/bench_tool" "$work" "$runs"
