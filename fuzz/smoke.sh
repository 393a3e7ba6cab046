#!/usr/bin/env bash
# Fuzz smoke run: builds the libFuzzer targets with clang in their own build directory, runs
# every kept regression input once, then fuzzes each target for a bounded time from the
# committed seeds: fuzz/seeds/text for the text target, the documents of tests/golden and
# examples for the conversion target, the SURF files of tests/golden for the srfview target,
# those documents and fuzz/seeds/transform for the transform target.
# Any finding (crash, sanitizer report, broken invariant, timeout, memory above the limit)
# fails the script; its input is kept under $FUZZ_BUILD/artifacts/.
#
#   fuzz/smoke.sh                    about a minute in all
#   FUZZ_SECONDS=600 fuzz/smoke.sh   longer runs
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${FUZZ_BUILD:-build-fuzz}
seconds=${FUZZ_SECONDS:-30}
rss_limit_mb=512
per_input_timeout=10

cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j "${JOBS:-2}" --target conversion_fuzzer text_fuzzer routing_fuzzer \
  srfview_fuzzer transform_fuzzer

artifacts="$root/$build/artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$artifacts" "$work/conversions" "$work/seeds/conversion" "$work/seeds/srfview" \
  "$work/seeds/transform"
export MQO2SRF_FUZZ_WORK="$work/conversions"
cp tests/golden/*.mqo examples/*.mqo "$work/seeds/conversion/"
cp tests/golden/*.srf "$work/seeds/srfview/"
cp tests/golden/*.mqo examples/*.mqo fuzz/seeds/transform/* "$work/seeds/transform/"
seeds_conversion="$work/seeds/conversion"
seeds_text=fuzz/seeds/text
seeds_routing="$seeds_conversion"  # the routing target converts MQO files too
seeds_srfview="$work/seeds/srfview"
seeds_transform="$work/seeds/transform"  # the first byte chooses the options
dict_conversion=fuzz/mqo.dict
dict_text=fuzz/mqo.dict
dict_routing=fuzz/mqo.dict
dict_srfview=fuzz/surf.dict
dict_transform=fuzz/mqo.dict

for target in conversion text routing srfview transform; do
  fuzzer="$root/$build/${target}_fuzzer"
  common=(-artifact_prefix="$artifacts/${target}-" -rss_limit_mb=$rss_limit_mb
    -timeout=$per_input_timeout)
  shopt -s nullglob
  regressions=(fuzz/regressions/"$target"/*)
  shopt -u nullglob
  if ((${#regressions[@]} > 0)); then
    echo "== $target: ${#regressions[@]} regression inputs"
    "$fuzzer" "${common[@]}" "${regressions[@]}"
  fi
  seeds_var="seeds_$target"
  dict_var="dict_$target"
  echo "== $target: fuzzing for $seconds seconds from ${!seeds_var}"
  mkdir "$work/$target"
  "$fuzzer" "${common[@]}" -dict="${!dict_var}" -max_total_time="$seconds" -print_final_stats=1 \
    "$work/$target" "${!seeds_var}"
done
echo "fuzz smoke: no findings"
