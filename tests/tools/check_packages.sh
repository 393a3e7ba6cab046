#!/usr/bin/env bash
# Tries the packages of `make package` as a user would, and compares what they do with what
# the build's own programs do:
#  - the Debian package: its files (the pictures the README links to among them) and Depends
#    line; installed with dpkg -i (as root), the
#    installed mqo2srf converts the shipped sample through the dialogue, the installed
#    srfview draws it, the manual pages open; removed with dpkg -r, nothing of it is left;
#  - the .tar.gz: unpacked, its mqo2srf converts the sample;
#  - the Windows zip: unpacked into a scratch folder, its mqo2srf.exe converts the sample
#    under wine, and its mqo2srf-whole.cmd, started as a dropped model starts it
#    (cmd /c), converts the mirrored sample whole; README.txt, LICENSE.txt and the command
#    file have CR LF line ends, README.txt a byte-order mark and both languages.
#
#   tests/tools/check_packages.sh [LINUX_BUILD [WINDOWS_BUILD]]
#
# The build directories default to build-package and build-windows-package (make package).
# Prints a line per check and ends with "N passed, M failed"; exit status 1 when any failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
linux_build=$(realpath "${1:-$root/build-package}")
windows_build=$(realpath "${2:-$root/build-windows-package}")
wine=${WINE:-/usr/lib/wine/wine64}
export WINEPREFIX=${WINEPREFIX:-$windows_build/wineprefix} WINEDEBUG=-all
# The dialogue's answers: the model, the SURF name, the confirmation, no further file.
answers=$'box\nbox\nok\nn\n'
package=mqo2srf

work=$(mktemp -d)
installed=""
cleanup() {
  if [ -n "$installed" ]; then
    dpkg -r "$package" >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

passed=0
failed=0
# check NAME COMMAND...: runs COMMAND and counts it as passed or failed.
check() {
  local name=$1
  shift
  if "$@" >"$work/check.out" 2>&1; then
    passed=$((passed + 1))
    echo "passed  $name"
  else
    failed=$((failed + 1))
    echo "FAILED  $name"
    sed 's/^/    /' "$work/check.out"
  fi
}
# give_up WHY: a step the remaining checks depend on failed.
give_up() {
  failed=$((failed + 1))
  echo "FAILED  $1"
  echo "$passed passed, $failed failed"
  exit 1
}

# convert DIR COMMAND...: converts box.mqo in the new directory DIR with COMMAND through the
# dialogue; DIR/status holds the exit status.
convert() {
  local dir=$1
  shift
  mkdir -p "$dir"
  cp "$root/examples/box.mqo" "$dir/"
  (cd "$dir" && printf '%s' "$answers" | "$@" >"$dir/../$(basename "$dir").console" 2>&1
    echo $? >"$dir/../$(basename "$dir").status")
}

# same_conversion DIR: DIR holds the sample and a SURF file with the reference's bytes, and
# nothing else; its program ended as the reference did.
same_conversion() {
  local dir=$1
  cmp "$work/reference/box.srf" "$dir/box.srf" &&
    [ "$(cd "$dir" && ls -A | tr '\n' ' ')" = "box.mqo box.srf " ] &&
    cmp "$work/reference.status" "$dir.status"
}

# crlf_text FILE: a text with at least one line, every line ended by CR LF.
crlf_text() {
  [ -s "$1" ] && [ "$(grep -c $'\r$' "$1")" -eq "$(wc -l <"$1")" ] &&
    [ "$(tail -c 2 "$1" | od -A n -t x1 | tr -d ' ')" = 0d0a ]
}

# fits_80_columns FILE: no line of the UTF-8 text FILE (a byte-order mark aside) is wider than
# 80 columns, a wide character (Japanese) counting two.
fits_80_columns() {
  python3 - "$1" <<'PY'
import sys, unicodedata
text = open(sys.argv[1], encoding="utf-8-sig").read().replace("\r\n", "\n")
for number, line in enumerate(text.split("\n"), 1):
    width = sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line)
    if width > 80:
        sys.exit("line %d is %d columns wide: %s" % (number, width, line))
PY
}

# stripped_elf FILE: no symbol table and no debug information.
stripped_elf() {
  ! readelf -S "$1" | grep -q -E '\.symtab|\.debug_'
}

version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$linux_build/CPackConfig.cmake")
[ -n "$version" ] || give_up "the version in $linux_build/CPackConfig.cmake (run make package)"
echo "checking the packages of mqo2srf $version"

# The reference: what the build's own programs write.
convert "$work/reference" "$linux_build/mqo2srf"
[ -s "$work/reference/box.srf" ] || give_up "the build's own conversion of the sample"
"$linux_build/srfview" "$work/reference/box.srf" -o "$work/reference.png" --size 256 ||
  give_up "the build's own picture of the sample"

# ---- The Debian package ----
deb=$(ls "$linux_build"/packages/${package}_"$version"_*.deb 2>/dev/null)
[ -f "$deb" ] || give_up "one Debian package in $linux_build/packages"
deb_files() {
  dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sort | tr '\n' ' '
}
check "the Debian package holds the programs, manual pages, README with its pictures and LICENSE" \
  test "$(deb_files)" = "./usr/bin/mqo2srf ./usr/bin/srfview ./usr/share/doc/mqo2srf/LICENSE \
./usr/share/doc/mqo2srf/README.md ./usr/share/doc/mqo2srf/doc/box.png \
./usr/share/doc/mqo2srf/doc/plane-stored.png ./usr/share/doc/mqo2srf/doc/plane-whole.png \
./usr/share/man/man1/mqo2srf.1.gz ./usr/share/man/man1/srfview.1.gz "
check "every picture the installed README links to is in the package" bash -c \
  "for picture in \$(grep -o '](doc/[^)]*)' '$root/README.md' | tr -d '()]'); do
     dpkg-deb -c '$deb' | grep -q \"/usr/share/doc/mqo2srf/\$picture\$\" || exit 1
   done"
check "the Debian package depends on the C and C++ libraries" \
  bash -c "dpkg-deb -f '$deb' Depends | grep -q 'libc6' && dpkg-deb -f '$deb' Depends | grep -q 'libstdc++6'"

if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
  echo "note: replacing the installed $package; it is removed at the end"
fi
dpkg -i "$deb" >"$work/dpkg.out" 2>&1 || { cat "$work/dpkg.out"; give_up "dpkg -i $deb"; }
installed=yes
check "dpkg -i puts mqo2srf and srfview on the PATH" \
  test "$(command -v mqo2srf) $(command -v srfview)" = "/usr/bin/mqo2srf /usr/bin/srfview"
check "the installed mqo2srf is stripped" stripped_elf /usr/bin/mqo2srf
check "the installed srfview is stripped" stripped_elf /usr/bin/srfview
convert "$work/installed" mqo2srf
check "the installed mqo2srf converts the sample as the build does" same_conversion "$work/installed"
check "the installed srfview prints the package's version" \
  test "$(srfview --version)" = "srfview (mqo2srf) $version"
check "the installed srfview draws the sample as the build does" bash -c \
  "cd '$work/installed' && srfview box.srf -o '$work/installed.png' --size 256 &&
   cmp '$work/reference.png' '$work/installed.png'"
for page in mqo2srf srfview; do
  check "man $page opens its page, without warnings, for version $version" bash -c \
    "[ \"\$(man -w $page)\" = /usr/share/man/man1/$page.1.gz ] &&
     out=\$(MANWIDTH=80 man --warnings $page 2>'$work/man.err') &&
     [ ! -s '$work/man.err' ] && grep -q 'mqo2srf $version' <<<\"\$out\""
done
dpkg -r "$package" >"$work/dpkg.out" 2>&1 || { cat "$work/dpkg.out"; give_up "dpkg -r $package"; }
installed=""
check "dpkg -r leaves none of the package's files" bash -c \
  "! ls /usr/bin/mqo2srf /usr/bin/srfview /usr/share/man/man1/mqo2srf.1.gz \
     /usr/share/doc/mqo2srf 2>/dev/null | grep -q ."

# ---- The .tar.gz ----
tarball=$(ls "$linux_build"/packages/${package}-"$version"-linux-*.tar.gz 2>/dev/null)
[ -f "$tarball" ] || give_up "one .tar.gz in $linux_build/packages"
mkdir "$work/tar" && tar -xzf "$tarball" -C "$work/tar" || give_up "tar -xzf $tarball"
top=$(basename "$tarball" .tar.gz)
check "the .tar.gz holds the programs, manual pages, README with its pictures and LICENSE under $top/" test \
  "$(cd "$work/tar" && find . -type f | sort | tr '\n' ' ')" = "./$top/bin/mqo2srf \
./$top/bin/srfview ./$top/share/doc/mqo2srf/LICENSE ./$top/share/doc/mqo2srf/README.md \
./$top/share/doc/mqo2srf/doc/box.png ./$top/share/doc/mqo2srf/doc/plane-stored.png \
./$top/share/doc/mqo2srf/doc/plane-whole.png ./$top/share/man/man1/mqo2srf.1.gz \
./$top/share/man/man1/srfview.1.gz "
convert "$work/unpacked" "$work/tar/$top/bin/mqo2srf"
check "the mqo2srf of the .tar.gz converts the sample as the build does" \
  same_conversion "$work/unpacked"

# ---- The Windows zip ----
zip=$(ls "$windows_build"/packages/${package}-"$version"-windows-*.zip 2>/dev/null)
[ -f "$zip" ] || give_up "one .zip in $windows_build/packages"
python3 -m zipfile -e "$zip" "$work/zip" || give_up "unpacking $zip"
top=$(basename "$zip" .zip)
expected="./$top/LICENSE.txt ./$top/README.txt ./$top/mqo2srf-whole.cmd ./$top/mqo2srf.exe "
mentions_srfview=0
if [ -f "$windows_build/srfview.exe" ]; then
  expected="$expected./$top/srfview.exe "
  mentions_srfview=1
fi
check "the zip holds the programs, the command file, README.txt and LICENSE.txt under $top/" \
  test "$(cd "$work/zip" && find . -type f | sort | tr '\n' ' ')" = "$expected"
check "README.txt has CR LF line ends" crlf_text "$work/zip/$top/README.txt"
check "LICENSE.txt has CR LF line ends" crlf_text "$work/zip/$top/LICENSE.txt"
check "mqo2srf-whole.cmd has CR LF line ends" crlf_text "$work/zip/$top/mqo2srf-whole.cmd"
check "README.txt is UTF-8 with a byte-order mark" bash -c \
  "[ \"\$(head -c 3 '$work/zip/$top/README.txt' | od -A n -t x1 | tr -d ' ')\" = efbbbf ] &&
   iconv -f UTF-8 -t UTF-8 '$work/zip/$top/README.txt' >/dev/null"
check "README.txt is in Japanese and in English" bash -c \
  "grep -q 'ダブルクリック' '$work/zip/$top/README.txt' &&
   grep -q 'double-click' '$work/zip/$top/README.txt'"
check "README.txt has no line wider than 80 columns" fits_80_columns "$work/zip/$top/README.txt"
check "README.txt names the version" grep -q "mqo2srf $version for Windows" "$work/zip/$top/README.txt"
if [ "$mentions_srfview" -eq 1 ]; then
  check "README.txt tells of srfview.exe" grep -q srfview.exe "$work/zip/$top/README.txt"
else
  check "README.txt tells of no srfview.exe" bash -c "! grep -q srfview '$work/zip/$top/README.txt'"
fi
check "mqo2srf.exe of the zip is stripped" bash -c \
  "! x86_64-w64-mingw32-objdump -h '$work/zip/$top/mqo2srf.exe' | grep -q '\.debug_'"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "creating the wine prefix $WINEPREFIX"
  "$wine" wineboot -i >/dev/null 2>&1
fi
convert "$work/windows" "$wine" "$work/zip/$top/mqo2srf.exe"
"${wine%/*}/wineserver" -w 2>/dev/null || true
check "mqo2srf.exe of the zip converts the sample under wine as the Linux build does" \
  same_conversion "$work/windows"

# The command file, as a model dropped on it starts it, on the mirrored sample: the SURF file
# of the build's own mqo2srf --freeze-mirror --skip-hidden, and a key waited for at the end.
mkdir -p "$work/whole-reference" "$work/whole-windows"
cp "$root/examples/plane.mqo" "$work/whole-reference/"
cp "$root/examples/plane.mqo" "$work/whole-windows/"
(cd "$work/whole-reference" && "$linux_build/mqo2srf" --freeze-mirror --skip-hidden plane.mqo \
  >/dev/null 2>&1)
command_file=$(winepath -w "$work/zip/$top/mqo2srf-whole.cmd" 2>/dev/null)
(cd "$work/whole-windows" && printf 'x\r\n' | "$wine" cmd /c "$command_file" plane.mqo \
  >"$work/whole-windows.console" 2>&1
  echo $? >"$work/whole-windows.status")
"${wine%/*}/wineserver" -w 2>/dev/null || true
check "mqo2srf-whole.cmd of the zip converts a dropped model whole under wine" bash -c \
  "[ -s '$work/whole-reference/plane.srf' ] &&
   cmp '$work/whole-reference/plane.srf' '$work/whole-windows/plane.srf' &&
   [ \"\$(cat '$work/whole-windows.status')\" = 0 ] &&
   grep -q 'plane.mqo -> plane.srf: 63 vertices' '$work/whole-windows.console'"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
