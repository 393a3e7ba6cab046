#!/usr/bin/env bash
# Benchmark of srfview: renders a generated SURF file of about a million faces at 1024 pixels
# with edge lines, and reports the median wall time of a few runs (the fastest beside it) and
# the peak memory beside their targets:
#   - time within 5 x a floor measured in the same run: reading the same file (cat) plus
#     srfview drawing a model without faces (a blank picture of the same size, encoded and
#     written the same way);
#   - peak resident memory at most 2.5 x the file's size.
# The same model drawn without edge lines is reported too. Then one face of 100,000 corners
# running back and forth between three vertices (0 1 2 1 2 ...), and one of 1,000,000, each
# at 1024 pixels beside a file of about its size with ordinary faces: within 5 x that time.
# The ratios are what to compare between machines and commits; the machine's load is printed
# first, since other work on it changes the times. Exit status 1 when a target is missed.
# usage: bench/srfview_bench.sh [rings] [segments] [runs]   (defaults: 1000 1000 7)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rings=${1:-1000}
segments=${2:-1000}
runs=${3:-7}
cmake -S "$root" -B "$root/build-bench" -DCMAKE_BUILD_TYPE=Release -DMQO2SRF_TESTS=OFF >/dev/null
cmake --build "$root/build-bench" -j "${JOBS:-4}" --target srfview >/dev/null
viewer="$root/build-bench/srfview"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$root/bench/make_surf.py" "$work/model.srf" "$rings" "$segments"
python3 "$root/bench/make_surf.py" "$work/blank.srf" 0 8
for corners in 100000 1000000; do
  python3 "$root/bench/make_surf.py" "$work/face-$corners.srf" --back-and-forth "$corners"
  python3 "$root/bench/make_surf.py" "$work/faces-$corners.srf" --bytes "$(wc -c <"$work/face-$corners.srf")"
done
model_bytes=$(wc -c <"$work/model.srf")
echo "machine: $(nproc) cores,$(uptime | sed 's/.*load/ load/')"
echo "model: $model_bytes bytes, $((rings * segments)) faces, $((rings * segments)) vertices; $runs runs of each"

# Prints the median wall time in seconds of the command over $runs runs, the peak resident
# memory in KiB of the runs, and the fastest run.
measure() {
  python3 - "$runs" "$@" <<'EOF'
import resource, statistics, subprocess, sys, time
runs, command = int(sys.argv[1]), sys.argv[2:]
times = []
for _ in range(runs):
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
    times.append(time.perf_counter() - start)
print("%.4f %d %.4f" % (statistics.median(times),
                        resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss, min(times)))
EOF
}

read -r read_time _ read_best < <(measure cat "$work/model.srf")
read -r blank_time _ blank_best < <(measure "$viewer" "$work/blank.srf" -o "$work/blank.png")
read -r render_time render_kib render_best < <(measure "$viewer" "$work/model.srf" -o "$work/model.png")
read -r plain_time plain_kib _ < <(measure "$viewer" "$work/model.srf" -o "$work/plain.png" --no-edges)
read -r face_small _ _ < <(measure "$viewer" -q "$work/face-100000.srf")
read -r faces_small _ _ < <(measure "$viewer" -q "$work/faces-100000.srf")
read -r face_large _ _ < <(measure "$viewer" -q "$work/face-1000000.srf")
read -r faces_large _ _ < <(measure "$viewer" -q "$work/faces-1000000.srf")

python3 - "$read_time" "$blank_time" "$render_time" "$render_kib" "$plain_time" "$plain_kib" \
  "$model_bytes" "$face_small" "$faces_small" "$face_large" "$faces_large" \
  "$(wc -c <"$work/face-100000.srf")" "$(wc -c <"$work/face-1000000.srf")" \
  "$read_best" "$blank_best" "$render_best" <<'EOF'
import sys
(read, blank, render, render_kib, plain, plain_kib, size, face_small, faces_small, face_large,
 faces_large, small_bytes, large_bytes, read_best, blank_best, render_best) = map(float, sys.argv[1:])
floor = read + blank
time_target, memory_target = 5.0, 2.5
memory = render_kib * 1024 / size
print("medians of the runs, the fastest run in brackets")
print("floor: %.3f s (read %.3f s + blank picture %.3f s) [%.3f s]"
      % (floor, read, blank, read_best + blank_best))
print("render with edge lines: %.3f s, %.2f x the floor (target %.1f x) [%.3f s, %.2f x]; "
      "peak %.0f MiB, %.2f x the file (target %.1f x)"
      % (render, render / floor, time_target, render_best, render_best / (read_best + blank_best),
         render_kib / 1024, memory, memory_target))
print("render without edge lines: %.3f s, %.2f x the floor; peak %.0f MiB, %.2f x the file"
      % (plain, plain / floor, plain_kib / 1024, plain_kib * 1024 / size))
for corners, face, faces, size_bytes in ((100000, face_small, faces_small, small_bytes),
                                        (1000000, face_large, faces_large, large_bytes)):
    print("one face of %d corners back and forth (%d bytes): %.3f s, %.2f x ordinary faces "
          "of its size (%.3f s; target %.1f x)"
          % (corners, size_bytes, face, face / faces, faces, time_target))
met = (render / floor <= time_target and memory <= memory_target
       and face_small / faces_small <= time_target and face_large / faces_large <= time_target)
print("targets met" if met else "TARGET MISSED")
sys.exit(0 if met else 1)
EOF
