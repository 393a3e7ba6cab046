#!/usr/bin/env bash
# Converts each MQO file with the Linux and with the Windows executable (under wine) and
# compares what a user sees: console bytes (the elapsed time masked), exit status, the
# SURF file's bytes and the names left in the directory.
#
#     compare_windows.sh LINUX_EXE WINDOWS_EXE FILE...
#
# Each run works in a private temporary directory where the model is only linked, never
# copied. Prints one line per file; exits with status 1 when any file differs.
set -uo pipefail
linux_exe=$(realpath "$1")
windows_exe=$(realpath "$2")
shift 2
wine=${WINE:-/usr/lib/wine/wine64}
export WINEPREFIX=${WINEPREFIX:-$(dirname "$windows_exe")/wineprefix} WINEDEBUG=-all
answers=$'m\ns\nok\nn\n'
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run_one() {  # run_one DIR MODEL COMMAND...
  local dir=$1 model=$2
  shift 2
  mkdir -p "$dir"
  ln -s "$(realpath "$model")" "$dir/m.mqo"
  (cd "$dir" && printf '%s' "$answers" | "$@" >console.out 2>/dev/null; echo $? >status.out)
  sed -E 's/ \(Elapsed time [0-9]+:[0-9]+\.[0-9]+\)/ (Elapsed time *)/' "$dir/console.out" \
    >"$dir/console.masked"
  (cd "$dir" && ls | grep -v -x -e console.out -e console.masked -e status.out -e names.out >names.out)
}

differ=0
for model in "$@"; do
  name=$(basename "$model")
  run_one "$work/$name/linux" "$model" "$linux_exe"
  run_one "$work/$name/windows" "$model" "$wine" "$windows_exe"
  verdict=""
  for what in console.masked status.out names.out s.srf; do
    if ! cmp -s "$work/$name/linux/$what" "$work/$name/windows/$what"; then
      [ -e "$work/$name/linux/$what" ] || [ -e "$work/$name/windows/$what" ] || continue
      verdict="$verdict ${what%.*}"
    fi
  done
  surf="no SURF file"
  [ -e "$work/$name/linux/s.srf" ] && surf="SURF $(stat -c %s "$work/$name/linux/s.srf") bytes"
  status=$(cat "$work/$name/linux/status.out")
  if [ -z "$verdict" ]; then
    echo "same     $name (status $status, $surf)"
  else
    echo "DIFFERS  $name:$verdict"
    [[ $verdict == *names* ]] && diff "$work/$name/linux/names.out" "$work/$name/windows/names.out"
    differ=1
  fi
done
exit $differ
