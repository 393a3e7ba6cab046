#!/usr/bin/env bash
# Benchmark: converts a synthetic model (default 8 objects of 3600 quads, 6 materials)
# with the release build and reports the wall time of each run, plus the instruction
# count under callgrind when valgrind is there (repeatable whatever the machine is doing).
# usage: bench/run.sh [objects] [grid] [runs]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
objects=${1:-8}
grid=${2:-60}
runs=${3:-3}
cmake -S "$root" -B "$root/build-bench" -DCMAKE_BUILD_TYPE=Release -DMQO2SRF_TESTS=OFF >/dev/null
cmake --build "$root/build-bench" -j "$(nproc)" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$root/bench/make_model.py" "$work/model.mqo" "$objects" "$grid"
echo "model: $(wc -c <"$work/model.mqo") bytes, $objects objects, $((objects * grid * grid)) faces"
for i in $(seq "$runs"); do
  rm -f "$work/out.srf"
  start=$(date +%s.%N)
  (cd "$work" && printf 'model\nout\nok\nn\n' | "$root/build-bench/mqo2srf" >/dev/null) || true
  end=$(date +%s.%N)
  printf 'run %d: %.3f s, SURF %d bytes\n' "$i" "$(echo "$end - $start" | bc)" "$(wc -c <"$work/out.srf")"
done
if command -v valgrind >/dev/null && [ "${BENCH_CALLGRIND:-0}" = 1 ]; then
  rm -f "$work/out.srf"
  (cd "$work" && printf 'model\nout\nok\nn\n' | valgrind --tool=callgrind --callgrind-out-file=/dev/null \
    "$root/build-bench/mqo2srf" 2>&1 >/dev/null | grep -E 'Collected' || true)
fi
