#!/usr/bin/env bash
# Runs the Windows test programs under wine: run_windows_tests.sh BUILD_DIR [SHARDS]
# The wine prefix lives in BUILD_DIR/wineprefix, created at the first run and kept for the
# next. The converter's tests are split into SHARDS parts that run side by side, srfview's
# tests (when the build has them) beside them; a line for each part is printed as it
# finishes, with its output when it fails. Then the console check runs the
# executable on a pseudo-terminal, and one last line gives the total: N passed, M failed.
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
echo "running $(basename "$tests") under wine in $shards shards"
declare -A part_of
for ((i = 0; i < shards; i++)); do
  GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i "$wine" "$tests" >"$logs/shard $i.txt" 2>&1 &
  part_of[$!]="shard $i"
done
srfview_tests="$build/srfview_tests.exe"
if [ -f "$srfview_tests" ]; then
  "$wine" "$srfview_tests" >"$logs/srfview.txt" 2>&1 &
  part_of[$!]="srfview"
fi
parts=${#part_of[@]}

# count LOG PATTERN: how often PATTERN occurs in LOG, a test program's output.
count() {
  tr -d '\r' <"$1" | grep -a -o -E "$2" | wc -l
}

# summary LOG WORD: the number in GoogleTest's closing "[  PASSED  ] N tests" or
# "[  FAILED  ] N tests" line, or nothing when there is no such line.
summary() {
  tr -d '\r' <"$1" | sed -n -E "s/^\[  $2  \] ([0-9]+) tests?[.,].*/\1/p" | tail -1
}

passed=0
failed=0
status=0
for ((n = 0; n < parts; n++)); do
  wait -n -p pid
  code=$?
  i=${part_of[$pid]}
  log="$logs/$i.txt"
  ok=$(summary "$log" PASSED)
  if [ -n "$ok" ]; then
    bad=$(summary "$log" FAILED)
    bad=${bad:-0}
    stopped=0
  else
    # No closing lines: the program stopped in a test, which counts as failed.
    ok=$(count "$log" '\[       OK \]')
    bad=$(($(count "$log" '\[ RUN      \]') - ok))
    stopped=1
  fi
  passed=$((passed + ok))
  failed=$((failed + bad))
  if [ "$code" -eq 0 ] && [ "$bad" -eq 0 ] && [ "$stopped" -eq 0 ]; then
    echo "$i: $ok passed"
  else
    status=1
    cat "$log"
    if [ "$stopped" -eq 1 ]; then
      echo "$i: $ok passed, $bad failed, stopped with status $code"
    else
      echo "$i: $ok passed, $bad failed"
    fi
  fi
done

console_log="$logs/console.txt"
WINE="$wine" python3 "$(dirname "$0")/windows_console_check.py" "$build" \
  "$(dirname "$0")/../.." 2>&1 | tee "$console_log"
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1
passed=$((passed + $(count "$console_log" '^passed  console: ')))
failed=$((failed + $(count "$console_log" '^FAILED  console: ')))
"${wine%/*}/wineserver" -w 2>/dev/null || true
echo "$passed passed, $failed failed"
if [ "$status" -ne 0 ] && [ "$failed" -eq 0 ]; then
  echo "(a test program or the console check ended with an error of its own)"
fi
exit $status
