#!/usr/bin/env bash
# Draws SURF files with the Linux srfview and with srfview.exe under wine and compares what
# they give: the PNG bytes, the exit status and the error lines.
#
#     compare_srfview_windows.sh LINUX_BUILD WINDOWS_BUILD [FILE.srf...]
#
# Without files: the SURF files of tests/golden and the shipped sample examples/box.mqo,
# converted by the Linux build's mqo2srf. Each file is drawn at the default size with edge
# lines and at 200 pixels without them, each run in a private directory of its own. Prints
# one line per file and way of drawing; exits with status 1 when any differs.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
linux_build=$(cd "$1" && pwd)
windows_build=$(cd "$2" && pwd)
shift 2
wine=${WINE:-/usr/lib/wine/wine64}
export WINEPREFIX=${WINEPREFIX:-$windows_build/wineprefix} WINEDEBUG=-all
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

files=("$@")
if ((${#files[@]} == 0)); then
  mkdir "$work/sample"
  cp "$root/examples/box.mqo" "$work/sample/"
  (cd "$work/sample" && printf 'box\nbox\nok\nn\n' | "$linux_build/mqo2srf" >/dev/null 2>&1)
  if [ ! -s "$work/sample/box.srf" ]; then
    echo "the shipped sample could not be converted"
    exit 1
  fi
  files=("$root"/tests/golden/*.srf "$work/sample/box.srf")
fi

draw() {  # draw DIR MODEL ARGUMENTS... with the command in $runner
  local dir=$1 model=$2
  shift 2
  mkdir -p "$dir"
  cp "$model" "$dir/m.srf"
  (cd "$dir" && "${runner[@]}" m.srf -o m.png "$@" >/dev/null 2>errors.txt; echo $? >status.txt)
}

differ=0
count=0
for model in "${files[@]}"; do
  name=$(basename "$model")
  for way in default small; do
    options=()
    [ "$way" = small ] && options=(--size 200 --no-edges)
    here="$work/$name-$way"
    runner=("$linux_build/srfview")
    draw "$here/linux" "$model" "${options[@]}"
    runner=("$wine" "$windows_build/srfview.exe")
    draw "$here/windows" "$model" "${options[@]}"
    # srfview itself ends with 0, 1 or 2; any other status is wine failing to run it (seen
    # about once in a few hundred starts on a loaded machine), which is tried once more.
    if [ "$(cat "$here/windows/status.txt")" -gt 2 ]; then
      echo "note     $name ($way): wine ended srfview.exe with status $(cat "$here/windows/status.txt"); run again"
      rm -rf "$here/windows"
      draw "$here/windows" "$model" "${options[@]}"
    fi
    verdict=""
    for what in m.png status.txt errors.txt; do
      cmp -s "$here/linux/$what" "$here/windows/$what" || verdict="$verdict ${what%.*}"
    done
    [ -s "$here/linux/m.png" ] || verdict="$verdict no-picture"
    count=$((count + 1))
    if [ -z "$verdict" ]; then
      echo "same     $name ($way, $(stat -c %s "$here/linux/m.png") PNG bytes)"
    else
      echo "DIFFERS  $name ($way):$verdict (status $(cat "$here/linux/status.txt") on Linux, $(cat "$here/windows/status.txt") under wine)"
      cat "$here/linux/errors.txt" "$here/windows/errors.txt"
      differ=1
    fi
  done
done
echo "srfview, Linux and Windows: $count pictures compared"
exit $differ
