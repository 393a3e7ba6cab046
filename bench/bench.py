#!/usr/bin/env python3
"""Converts the benchmark models with one converter binary and reports, per model, the wall
time, the peak resident memory and the ratio to the I/O floor measured in the same run
(the model read and a file of the SURF file's size written with plain buffered I/O).

usage: bench.py CONVERTER BENCH_TOOL WORKDIR [RUNS]
"""
import os
import statistics
import subprocess
import sys

MODELS = [  # faces, materials, objects
    (50_000, 2, 4),
    (50_000, 50, 100),
    (200_000, 15, 4),
    (1_000_000, 8, 20),
]
ANSWERS = b"model\nout\nok\nn\n"
RSS_TARGET_KIB = 16 * 1024
FLOOR_TARGET = 15.0
MATERIAL_TARGET = 2.0

here = os.path.dirname(os.path.abspath(__file__))
converter, tool, work = sys.argv[1], sys.argv[2], sys.argv[3]
runs = int(sys.argv[4]) if len(sys.argv) > 4 else 3


def timed(argv):
    """Wall seconds and peak RSS (KiB) as bench_tool measured them."""
    out = subprocess.run([tool] + argv, check=True, capture_output=True, text=True).stdout
    seconds, rss = out.split()[:2]
    return float(seconds), int(rss)


def median_run(argv, before=lambda: None):
    """Median wall time and peak RSS of `runs` runs, after one untimed run that lets the
    freshly written model and the files of the run before settle in the page cache."""
    before()
    timed(argv)
    results = []
    for _ in range(runs):
        before()
        results.append(timed(argv))
    return statistics.median(r[0] for r in results), max(r[1] for r in results)


rows = []
for faces, materials, objects in MODELS:
    model = os.path.join(work, "model.mqo")
    subprocess.run([sys.executable, os.path.join(here, "make_model.py"), model, str(faces),
                    str(materials), str(objects)], check=True)
    os.sync()  # the new model's writeback would otherwise fall into the timed runs
    surf = os.path.join(work, "out.srf")

    def remove_surf():
        if os.path.exists(surf):
            os.remove(surf)  # else the dialogue asks whether to overwrite it
    answers = os.path.join(work, "answers")
    with open(answers, "wb") as f:
        f.write(ANSWERS)
    seconds, rss = median_run(["run", work, answers, converter], remove_surf)
    surf_bytes = os.path.getsize(surf)
    floor, _ = median_run(["floor", model, str(surf_bytes), os.path.join(work, "floor.out")])
    rows.append((faces, materials, objects, os.path.getsize(model), seconds, rss, floor))
    os.remove(os.path.join(work, "floor.out"))

print("%-22s %10s %10s %10s %10s %8s" % ("model", "MB", "wall s", "floor s", "x floor", "RSS MiB"))
for faces, materials, objects, size, seconds, rss, floor in rows:
    print("%-22s %10.1f %10.3f %10.4f %10.1f %8.1f" % (
        "%dk/%d/%d" % (faces // 1000, materials, objects), size / 1e6, seconds, floor,
        seconds / floor, rss / 1024))
ratio = rows[1][4] / rows[0][4]
print("50k: 50 materials / 100 objects costs %.2fx the 2 / 4 model" % ratio)
met = (all(r[4] / r[6] <= FLOOR_TARGET for r in rows) and ratio <= MATERIAL_TARGET and
       all(r[5] <= RSS_TARGET_KIB for r in rows))
print("targets (<= %gx floor, <= %gx for materials, <= 16 MiB): %s" % (
    FLOOR_TARGET, MATERIAL_TARGET, "met" if met else "NOT met"))
