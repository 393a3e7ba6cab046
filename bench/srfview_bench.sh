#!/usr/bin/env bash
# Benchmark of srfview: renders a generated SURF file of about a million faces at the default
# size and reports the best of a few runs, beside a floor measured in the same run: reading the
# same file (cat) plus srfview drawing a model without faces (a blank picture of the same size,
# encoded and written the same way). The ratio is what to compare between machines and commits.
# usage: bench/srfview_bench.sh [rings] [segments] [runs]   (defaults: 1000 1000 3)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rings=${1:-1000}
segments=${2:-1000}
runs=${3:-3}
cmake -S "$root" -B "$root/build-bench" -DCMAKE_BUILD_TYPE=Release -DMQO2SRF_TESTS=OFF >/dev/null
cmake --build "$root/build-bench" -j "${JOBS:-4}" --target srfview >/dev/null
viewer="$root/build-bench/srfview"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$root/bench/make_surf.py" "$work/model.srf" "$rings" "$segments"
python3 "$root/bench/make_surf.py" "$work/blank.srf" 0 8
echo "model: $(wc -c <"$work/model.srf") bytes, $((rings * segments)) faces, $((rings * segments)) vertices"

# Best wall time in seconds of "$@" over $runs runs.
best() {
  local best_time=
  for _ in $(seq "$runs"); do
    local start end t
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc)
    if [ -z "$best_time" ] || [ "$(echo "$t < $best_time" | bc)" = 1 ]; then best_time=$t; fi
  done
  echo "$best_time"
}

read_time=$(best cat "$work/model.srf")
blank_time=$(best "$viewer" "$work/blank.srf" -o "$work/blank.png")
render_time=$(best "$viewer" "$work/model.srf" -o "$work/model.png")
floor=$(echo "$read_time + $blank_time" | bc)
printf 'floor: %.3f s (read %.3f s + blank picture %.3f s)\n' "$floor" "$read_time" "$blank_time"
printf 'render: %.3f s, %.2f x the floor\n' "$render_time" "$(echo "$render_time / $floor" | bc -l)"
