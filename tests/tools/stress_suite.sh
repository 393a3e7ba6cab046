#!/usr/bin/env bash
# Runs the whole test suite of a build again and again while other processes keep every
# core busy, and prints a table of the runs: the proof that no test depends on the machine
# being quiet.
#
#     stress_suite.sh [--runs N] [--load N] [--preset NAME] [--jobs N]
#
#   --runs    how many runs of ctest, one after another (20)
#   --load    how many busy processes beside them: stress-ng --cpu N where it is installed,
#             else a busy loop each (one per core)
#   --preset  the test preset, default or sanitize (default); its build must be built
#   --jobs    ctest's parallel jobs (one per core)
#
# Each run's ctest output goes to BUILD/stress/run-N.log. Ends with status 1 when any run
# had a failing test. It fills the whole machine for as long as it runs.
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=20
load=$(nproc)
preset=default
jobs=$(nproc)
while (($# > 0)); do
  case $1 in
    --runs) runs=$2 ;;
    --load) load=$2 ;;
    --preset) preset=$2 ;;
    --jobs) jobs=$2 ;;
    *)
      sed -n '2,16p' "$0" >&2
      exit 2
      ;;
  esac
  shift 2
done
case $preset in
  default) build=build ;;
  sanitize) build="build-sanitize" ;;
  *)
    echo "stress_suite.sh: no preset $preset (default or sanitize)" >&2
    exit 2
    ;;
esac
if [ ! -f "$build/CTestTestfile.cmake" ]; then
  echo "stress_suite.sh: $build is not built (make test, or make sanitize, first)" >&2
  exit 2
fi
logs="$build/stress"
rm -rf "$logs"
mkdir -p "$logs"

# The load, ended with the script whatever ends it.
load_pids=()
end_load() {
  for pid in "${load_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
}
trap end_load EXIT
if command -v stress-ng >/dev/null; then
  stress-ng --cpu "$load" --quiet &
  load_pids+=($!)
  load_name="stress-ng --cpu $load"
else
  for ((i = 0; i < load; i++)); do
    bash -c 'while :; do :; done' &
    load_pids+=($!)
  done
  load_name="$load busy loops"
fi

echo "$runs runs of ctest --preset $preset -j $jobs beside $load_name, on $(nproc) cores"
printf '| run | tests | failed | seconds | failing tests |\n|---|---|---|---|---|\n'
bad_runs=0
for ((run = 1; run <= runs; run++)); do
  log="$logs/run-$run.log"
  start=$SECONDS
  status=0
  ctest --preset "$preset" -j "$jobs" >"$log" 2>&1 || status=$?
  seconds=$((SECONDS - start))
  summary=$(sed -n -E 's/^[0-9]+% tests passed, ([0-9]+) tests failed out of ([0-9]+)$/\1 \2/p' "$log")
  read -r failed total <<<"${summary:-? ?}"
  names=$(sed -n -E 's/^[[:space:]]*[0-9]+ - (.*) \((Failed|Timeout|Subprocess.*|Exception.*|SEGFAULT|Not Run)\)$/\1 (\2)/p' "$log" |
    paste -sd ';' -)
  if [ "$status" -ne 0 ]; then
    bad_runs=$((bad_runs + 1))
  fi
  printf '| %s | %s | %s | %s | %s |\n' "$run" "$total" "$failed" "$seconds" "${names:--}"
done
echo "$((runs - bad_runs)) of $runs runs passed (logs in $logs)"
((bad_runs == 0))
