#!/usr/bin/env bash
# Benchmark: builds the release converter and the I/O floor, then converts the generated
# models of bench/bench.py, each against its floor measured in the same run, and the corpus
# models of ../shared/mqo-corpus when that folder is there (or $MQO2SRF_CORPUS).
# usage: bench/run.sh [runs] [converter]   (default: 5 runs each after one untimed run, the release build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
build="$root/build-bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DMQO2SRF_TESTS=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-4}" >/dev/null
c++ -O2 -std=c++20 -o "$build/bench_tool" "$root/bench/bench_tool.cpp" -lutil
converter=${2:-$build/mqo2srf}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
corpus=${MQO2SRF_CORPUS:-$root/../shared/mqo-corpus}
python3 "$root/bench/bench.py" "$converter" "$build/bench_tool" "$work" "$runs" "$corpus"
