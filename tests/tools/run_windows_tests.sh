#!/usr/bin/env bash
# Runs the Windows test programs under wine: run_windows_tests.sh BUILD_DIR [SHARDS]
# The wine prefix lives in BUILD_DIR/wineprefix, created at the first run and kept for the
# next. The converter's tests are split into SHARDS parts that run side by side, srfview's
# tests (when the build has them) beside them; each part's output is shown when it fails.
# Then the console check runs the executable on a pseudo-terminal.
set -uo pipefail
build=$(cd "$1" && pwd)
shards=${2:-4}
wine=${WINE:-/usr/lib/wine/wine64}
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all
tests="$build/mqo2srf_tests.exe"
logs="$build/test-logs"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "creating the wine prefix $WINEPREFIX"
  "$wine" wineboot -i >/dev/null 2>&1
fi
mkdir -p "$logs"
pids=()
for ((i = 0; i < shards; i++)); do
  GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i "$wine" "$tests" >"$logs/shard-$i.txt" 2>&1 &
  pids+=($!)
done
srfview_tests="$build/srfview_tests.exe"
if [ -f "$srfview_tests" ]; then
  "$wine" "$srfview_tests" >"$logs/srfview.txt" 2>&1 &
  srfview_pid=$!
fi
failed=0
for ((i = 0; i < shards; i++)); do
  if ! wait "${pids[$i]}"; then
    failed=1
    cat "$logs/shard-$i.txt"
  fi
  grep -h -E '^\[  (PASSED|FAILED)  \] [0-9]+ test' "$logs/shard-$i.txt" | sed "s/^/shard $i: /"
done
if [ -n "${srfview_pid:-}" ]; then
  if ! wait "$srfview_pid"; then
    failed=1
    cat "$logs/srfview.txt"
  fi
  grep -h -E '^\[  (PASSED|FAILED)  \] [0-9]+ test' "$logs/srfview.txt" | sed "s/^/srfview: /"
fi
WINE="$wine" python3 "$(dirname "$0")/windows_console_check.py" "$build" \
  "$(dirname "$0")/../.." || failed=1
"${wine%/*}/wineserver" -w 2>/dev/null || true
exit $failed
