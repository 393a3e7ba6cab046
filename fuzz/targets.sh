# shellcheck shell=bash disable=SC2034
# The fuzz targets and what they start from, shared by fuzz/smoke.sh and fuzz/long.sh, which
# source this file from the project root.

targets=(conversion read_window binary_vertices routing fast_paths text srfview transform)
conversion_targets=(conversion read_window binary_vertices routing fast_paths)
# The seeds of each target: the documents of tests/golden and examples for the conversion
# targets, fuzz/seeds/text for the text target, the SURF files of tests/golden for srfview,
# the conversion seeds and fuzz/seeds/transform (whose first byte chooses the options) for
# the transform.
declare -A seeds=([conversion]=conversion [read_window]=conversion [binary_vertices]=conversion
  [routing]=conversion [fast_paths]=conversion [text]=text [srfview]=srfview [transform]=transform)
declare -A dictionary=([conversion]=mqo [read_window]=mqo [binary_vertices]=mqo [routing]=mqo
  [fast_paths]=mqo [text]=mqo [srfview]=surf [transform]=mqo)
readonly rss_limit_mb=512
# Lines of a log shown on the console when something failed.
readonly log_lines_shown=60

# is_target NAME: whether NAME is one of the targets.
is_target() {
  local target
  for target in "${targets[@]}"; do
    [[ $target == "$1" ]] && return 0
  done
  return 1
}

# build_targets BUILD JOBS LOG TARGET...: configures the fuzz build in BUILD (with the
# options of $CMAKE_FLAGS, as the Makefile's builds take them) and builds the targets on
# JOBS cores, its output in LOG (shown in part when the build fails).
build_targets() {
  local build=$1 jobs=$2 log=$3
  shift 3
  local flags
  read -r -a flags <<<"${CMAKE_FLAGS:-}"
  if ! { cmake --preset fuzz -B "$build" "${flags[@]}" &&
    cmake --build "$build" -j "$jobs" --target "${@/%/_fuzzer}"; } >"$log" 2>&1; then
    tail -n $log_lines_shown "$log"
    echo "fuzz: the targets do not build (log $log)"
    return 1
  fi
}

# lay_out_inputs WORK BUILD TARGET...: the seeds, dictionaries and kept regression inputs of
# the targets under WORK (seeds/KIND, dict/NAME.dict, regressions/TARGET, the conversion
# targets' shared regressions among them) and each target's program as WORK/bin/TARGET.
lay_out_inputs() {
  local work=$1 build=$2 target
  shift 2
  mkdir -p "$work"/{bin,dict,regressions} "$work"/seeds/{conversion,text,srfview,transform}
  cp tests/golden/*.mqo examples/*.mqo "$work/seeds/conversion/"
  cp fuzz/seeds/text/* "$work/seeds/text/"
  cp tests/golden/*.srf "$work/seeds/srfview/"
  cp tests/golden/*.mqo examples/*.mqo fuzz/seeds/transform/* "$work/seeds/transform/"
  cp fuzz/mqo.dict fuzz/surf.dict "$work/dict/"
  for target in "$@"; do
    ln -s "$PWD/$build/${target}_fuzzer" "$work/bin/$target"
    mkdir "$work/regressions/$target"
    if [[ -d fuzz/regressions/$target ]]; then
      cp fuzz/regressions/"$target"/* "$work/regressions/$target/"
    fi
    if [[ " ${conversion_targets[*]} " == *" $target "* ]]; then
      cp fuzz/regressions/conversion/* "$work/regressions/$target/"
    fi
  done
}

# final_stat NAME LOG: a value of libFuzzer's final statistics (-print_final_stats=1).
final_stat() {
  sed -n "s/^stat::$1: *//p" "$2"
}
