#!/usr/bin/env bash
# Fuzz smoke run: builds the libFuzzer targets with clang in their own build directory, runs
# every kept regression input once, then fuzzes each target for a bounded time from the
# committed seeds: fuzz/seeds/text for the text target, the documents of tests/golden and
# examples for the conversion targets, the SURF files of tests/golden for the srfview target,
# those documents and fuzz/seeds/transform for the transform target. Each run ends with the
# target's rate of inputs a second.
# Any finding (crash, sanitizer report, broken invariant, timeout, memory above the limit)
# fails the script; its input is kept under $FUZZ_BUILD/artifacts/.
#
#   fuzz/smoke.sh                    a few minutes in all
#   FUZZ_SECONDS=600 fuzz/smoke.sh   longer runs
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${FUZZ_BUILD:-build-fuzz}
seconds=${FUZZ_SECONDS:-30}
rss_limit_mb=512
per_input_timeout=10

cmake --preset fuzz -B "$build" >/dev/null
conversion_targets=(conversion read_window binary_vertices routing)
targets=("${conversion_targets[@]}" text srfview transform)
cmake --build "$build" -j "${JOBS:-2}" --target "${targets[@]/%/_fuzzer}"

artifacts="$root/$build/artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$artifacts" "$work/seeds/conversion" "$work/seeds/srfview" "$work/seeds/transform"
cp tests/golden/*.mqo examples/*.mqo "$work/seeds/conversion/"
cp tests/golden/*.srf "$work/seeds/srfview/"
cp tests/golden/*.mqo examples/*.mqo fuzz/seeds/transform/* "$work/seeds/transform/"
# The conversion targets share their seeds and the regression inputs of fuzz/regressions/conversion
# (found when one target checked all their properties), beside their own.
for target in "${conversion_targets[@]}"; do
  declare "seeds_$target=$work/seeds/conversion" "dict_$target=fuzz/mqo.dict" \
    "shared_regressions_$target=fuzz/regressions/conversion"
done
seeds_text=fuzz/seeds/text
seeds_srfview="$work/seeds/srfview"
seeds_transform="$work/seeds/transform"  # the first byte chooses the options
dict_text=fuzz/mqo.dict
dict_srfview=fuzz/surf.dict
dict_transform=fuzz/mqo.dict

for target in "${targets[@]}"; do
  fuzzer="$root/$build/${target}_fuzzer"
  common=(-artifact_prefix="$artifacts/${target}-" -rss_limit_mb=$rss_limit_mb
    -timeout=$per_input_timeout)
  shopt -s nullglob
  shared_var="shared_regressions_$target"
  regressions=(fuzz/regressions/"$target"/*)
  if [[ -n "${!shared_var:-}" && "${!shared_var}" != fuzz/regressions/"$target" ]]; then
    regressions+=("${!shared_var}"/*)
  fi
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
