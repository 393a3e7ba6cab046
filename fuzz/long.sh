#!/usr/bin/env bash
# Exploratory fuzzing: each target named (the four conversion targets when none is) for
# FUZZ_SECONDS seconds on FUZZ_WORKERS workers (libFuzzer's fork mode), one target after
# another, each from a random seed that its line names. A target mutates its corpus in
# $FUZZ_BUILD/corpus/TARGET, which keeps what earlier runs found, beside its regressions and
# seeds (those of fuzz/smoke.sh). A finding does not stop the run: every one is kept under
# $FUZZ_BUILD/artifacts/, and the script ends with status 1 when there was any.
#
# libFuzzer's lines go to $FUZZ_BUILD/logs/long-TARGET.log; each target prints one line with
# its seed, its executions, its coverage and its findings.
#
#   fuzz/long.sh                                      the conversion targets, 10 minutes each
#   FUZZ_SECONDS=60 FUZZ_WORKERS=2 fuzz/long.sh text  one target, a minute on 2 workers
#   make fuzz-long FUZZ_WORKERS=8                     the same through the Makefile
#
# Run it before submitting a change to the conversion. A finding's input goes into
# fuzz/regressions/TARGET once the fault is mended; fuzz/smoke.sh runs it from then on.
set -euo pipefail
cd "$(dirname "$0")/.."
source fuzz/targets.sh
build=${FUZZ_BUILD:-build-fuzz}
jobs=${JOBS:-$(nproc)}
seconds=${FUZZ_SECONDS:-600}
workers=${FUZZ_WORKERS:-8}
readonly per_input_timeout=60

chosen=("$@")
if ((${#chosen[@]} == 0)); then
  chosen=("${conversion_targets[@]}")
fi
for target in "${chosen[@]}"; do
  if ! is_target "$target"; then
    echo "fuzz/long.sh: no target $target (the targets: ${targets[*]})" >&2
    exit 1
  fi
done

logs="$PWD/$build/logs"
artifacts="$PWD/$build/artifacts"
mkdir -p "$logs" "$artifacts"
build_targets "$build" "$jobs" "$logs/build.log" "${chosen[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
lay_out_inputs "$work" "$build" "${chosen[@]}"

findings=0
for target in "${chosen[@]}"; do
  corpus="$PWD/$build/corpus/$target"
  log="$logs/long-$target.log"
  mkdir -p "$corpus" "$work/artifacts/$target"
  status=0
  (cd "$work" && "bin/$target" -fork="$workers" -max_total_time="$seconds" \
    -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -dict="dict/${dictionary[$target]}.dict" -rss_limit_mb=$rss_limit_mb \
    -timeout=$per_input_timeout -artifact_prefix="artifacts/$target/" \
    "$corpus" "regressions/$target" "seeds/${seeds[$target]}") >"$log" 2>&1 || status=$?
  seed=$(sed -n 's/^INFO: Seed: //p' "$log" | head -n 1)
  # The fork mode's progress lines: "#EXECUTIONS: cov: N ft: N corp: N exec/s N
  # oom/timeout/crash: N/N/N time: Ns ...".
  last=$(grep -E '^#[0-9]+: cov:' "$log" | tail -n 1 || true)
  read -r executions edges corpus_size problems < <(sed -n -E \
    's|^#([0-9]+): cov: ([0-9]+) ft: [0-9]+ corp: ([0-9]+).* oom/timeout/crash: ([0-9/]+).*|\1 \2 \3 \4|p' \
    <<<"$last") || true
  found=("$work/artifacts/$target"/*)
  [[ -e ${found[0]} ]] || found=()
  line=$(printf '%-16s seed %s: %s executions in %s s on %s workers, coverage %s edges, corpus %s' \
    "$target" "${seed:-?}" "${executions:-?}" "$seconds" "$workers" "${edges:-?}" \
    "${corpus_size:-?}")
  if ((${#found[@]} == 0)) && [[ $status == 0 ]]; then
    echo "$line: no findings"
    continue
  fi
  findings=$((findings + 1))
  echo "$line: ${#found[@]} findings (oom/timeout/crash ${problems:-?}, exit status $status), log $build/logs/long-$target.log"
  for input in "${found[@]}"; do
    cp "$input" "$artifacts/$target-${input##*/}"
    echo "  input kept as $build/artifacts/$target-${input##*/}"
  done
  if ((${#found[@]} == 0)); then
    tail -n $log_lines_shown "$log" | sed 's/^/  | /'
  fi
done
if ((findings > 0)); then
  echo "fuzz long: $findings of ${#chosen[@]} targets found faults"
  exit 1
fi
echo "fuzz long: no findings"
