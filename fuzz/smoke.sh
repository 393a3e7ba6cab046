#!/usr/bin/env bash
# Fuzz smoke run, the same on every run: builds the libFuzzer targets with clang in their own
# build directory on every core, then runs the eight targets side by side. Each target first
# runs its kept regression inputs (fuzz/regressions/TARGET, and fuzz/regressions/conversion
# for the five conversion targets) and its seeds, then a fixed number of inputs mutated from
# a fixed seed: libFuzzer's -seed and -runs, no time limit. The targets run with address
# randomisation off, in an empty environment, with the same paths and arguments every time,
# so that the inputs a run tries depend on the code alone: a finding is a real regression,
# and the next run finds it again. Its input is kept under $FUZZ_BUILD/artifacts/.
#
# libFuzzer's lines go to $FUZZ_BUILD/logs/TARGET.log; each target prints one line, with
# its inputs, their rate, its coverage and the outcome, and a finding the end of its log.
#
#   fuzz/smoke.sh            build on every core, then the targets side by side
#   JOBS=6 fuzz/smoke.sh     the build on 6 cores
#
# Exploratory fuzzing with random seeds and a time limit is `make fuzz-long` (fuzz/README.md).
set -euo pipefail
cd "$(dirname "$0")/.."
source fuzz/targets.sh
build=${FUZZ_BUILD:-build-fuzz}
jobs=${JOBS:-$(nproc)}
readonly seed=1
# Far above the slowest input of any target, so that only a hang reaches it.
readonly per_input_timeout=60
# The inputs each target tries beyond its regressions and seeds: about 30 seconds on one
# core of the build machine.
declare -A runs=([conversion]=200000 [read_window]=100000 [binary_vertices]=200000
  [routing]=110000 [fast_paths]=40000 [text]=550000 [srfview]=60000 [transform]=12000)

logs="$PWD/$build/logs"
artifacts="$PWD/$build/artifacts"
rm -rf "$logs"
mkdir -p "$logs" "$artifacts"
build_targets "$build" "$jobs" "$logs/build.log" "${targets[@]}"

# The work directory holds everything a target reads and writes, under names of fixed
# length, and the targets run from inside it.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
lay_out_inputs "$work" "$build" "${targets[@]}"
mkdir -p "$work"/{artifacts,corpus,status}

# Address randomisation off: the fuzzer learns from compared values, pointers among them.
no_randomisation=(setarch "$(uname -m)" --addr-no-randomize)
if ! "${no_randomisation[@]}" true 2>/dev/null; then
  echo "fuzz smoke: address randomisation cannot be turned off here; runs may differ"
  no_randomisation=()
fi

# Nothing that a target does depends on the clock: -reload=0, the corpus directory is not
# read again every second (which would run the inputs found so far at moments that depend
# on the machine's speed); -purge_allocator_interval=-1, the allocator's free memory is not
# given back every second (which would move the addresses that later inputs get).
run_target() {
  local target=$1
  cd "$work"
  mkdir "corpus/$target"
  local start=$SECONDS status=0
  env -i PATH=/usr/bin:/bin "${no_randomisation[@]}" "bin/$target" -seed=$seed \
    -runs="${runs[$target]}" -dict="dict/${dictionary[$target]}.dict" \
    -rss_limit_mb=$rss_limit_mb -timeout=$per_input_timeout -reload=0 \
    -purge_allocator_interval=-1 -print_final_stats=1 -artifact_prefix="artifacts/$target-" \
    "corpus/$target" "regressions/$target" "seeds/${seeds[$target]}" \
    >"$logs/$target.log" 2>&1 || status=$?
  echo "$status $((SECONDS - start))" >"status/$target"
}

pids=()
for target in "${targets[@]}"; do
  run_target "$target" &
  pids+=($!)
done

# One line per target, in the order of the table; a finding's log after its line.
findings=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  wait "${pids[$i]}" || true
  read -r status seconds <"$work/status/$target"
  log="$logs/$target.log"
  regression_count=$(find "$work/regressions/$target" -type f | wc -l)
  if [[ $status == 0 ]]; then
    read -r edges features corpus < <(sed -n -E \
      's/^#[0-9]+[[:space:]]+DONE +cov: ([0-9]+) ft: ([0-9]+) corp: ([0-9]+).*/\1 \2 \3/p' "$log") || true
    printf '%-16s %s inputs (%s regressions) in %s s, %s/s, coverage %s edges %s features, corpus %s, peak %s MB: no findings\n' \
      "$target" "$(final_stat number_of_executed_units "$log")" "$regression_count" \
      "$seconds" "$(final_stat average_exec_per_sec "$log")" "$edges" "$features" "$corpus" \
      "$(final_stat peak_rss_mb "$log")"
  else
    findings=$((findings + 1))
    printf '%-16s FINDING (exit status %s after %s s), log %s\n' "$target" "$status" \
      "$seconds" "$build/logs/$target.log"
    for input in "$work"/artifacts/"$target"-*; do
      [[ -e $input ]] || continue
      cp "$input" "$artifacts/"
      echo "  input kept as $build/artifacts/${input##*/}"
    done
    grep -v -E '^#[0-9]+' "$log" | tail -n $log_lines_shown | sed 's/^/  | /'
  fi
done
if ((findings > 0)); then
  echo "fuzz smoke: $findings of ${#targets[@]} targets found a fault"
  exit 1
fi
echo "fuzz smoke: no findings"
