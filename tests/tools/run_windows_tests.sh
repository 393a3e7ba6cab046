#!/usr/bin/env bash
# Runs the Windows test programs under wine: run_windows_tests.sh BUILD_DIR [SHARDS [LINUX_BUILD]]
# The wine prefix lives in BUILD_DIR/wineprefix, created at the first run and kept for the
# next. Each test program (the converter's, and srfview's when the build has it) is split
# into SHARDS parts, and all parts run side by side; with LINUX_BUILD, the comparison of the
# two srfview builds' pictures (compare_srfview_windows.sh) runs beside them as one more
# part. A line for each part is printed as it finishes, with its output when it fails. Then
# the console check runs the executable on a pseudo-terminal, and the last line gives the
# total of tests, pictures compared and console cases: N passed, M failed (a part that ends
# with an error of its own, nothing failing in it, counts as one failure).
set -uo pipefail
tools=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
shards=${2:-4}
linux_build=${3:-}
wine=${WINE:-/usr/lib/wine/wine64}
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all
logs="$build/test-logs"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "creating the wine prefix $WINEPREFIX"
  "$wine" wineboot -i >/dev/null 2>&1
fi
rm -rf "$logs"
mkdir -p "$logs"
declare -A part_of
programs=()
for program in mqo2srf_tests srfview_tests; do
  [ -f "$build/$program.exe" ] && programs+=("$program")
done
echo "running ${programs[*]/%/.exe} under wine in $shards shards each"
for program in "${programs[@]}"; do
  for ((i = 0; i < shards; i++)); do
    GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i "$wine" "$build/$program.exe" \
      >"$logs/$program shard $i.txt" 2>&1 &
    part_of[$!]="$program shard $i"
  done
done
if [ -n "$linux_build" ]; then
  WINE="$wine" "$tools/compare_srfview_windows.sh" "$linux_build" "$build" \
    >"$logs/srfview pictures.txt" 2>&1 &
  part_of[$!]="srfview pictures"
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
  part=${part_of[$pid]}
  log="$logs/$part.txt"
  stopped=0
  if [ "$part" = "srfview pictures" ]; then
    ok=$(count "$log" '^same ')
    bad=$(count "$log" '^DIFFERS ')
  else
    ok=$(summary "$log" PASSED)
    if [ -n "$ok" ]; then
      bad=$(summary "$log" FAILED)
      bad=${bad:-0}
    else
      # No closing lines: the program stopped in a test, which counts as failed.
      ok=$(count "$log" '\[       OK \]')
      bad=$(($(count "$log" '\[ RUN      \]') - ok))
      stopped=1
    fi
  fi
  # A part that ended with an error of its own, no test failing, counts as one failure.
  [ "$code" -ne 0 ] && [ "$bad" -eq 0 ] && bad=1
  passed=$((passed + ok))
  failed=$((failed + bad))
  if [ "$code" -eq 0 ] && [ "$bad" -eq 0 ] && [ "$stopped" -eq 0 ]; then
    echo "$part: $ok passed"
  else
    status=1
    cat "$log"
    if [ "$stopped" -eq 1 ]; then
      echo "$part: $ok passed, $bad failed, stopped with status $code"
    else
      echo "$part: $ok passed, $bad failed"
    fi
  fi
done

console_log="$logs/console.txt"
WINE="$wine" python3 "$tools/windows_console_check.py" "$build" "$tools/../.." 2>&1 |
  tee "$console_log"
console_status=${PIPESTATUS[0]}
passed=$((passed + $(count "$console_log" '^passed  console: ')))
console_failed=$(count "$console_log" '^FAILED  console: ')
[ "$console_status" -ne 0 ] && [ "$console_failed" -eq 0 ] && console_failed=1
failed=$((failed + console_failed))
[ "$console_status" -eq 0 ] || status=1
"${wine%/*}/wineserver" -w 2>/dev/null || true
echo "$passed passed, $failed failed"
exit $status
