#!/usr/bin/env python3
"""Converts the benchmark models with one converter binary and reports, per model, the wall
time, the peak resident memory and the ratio to the I/O floor measured in the same run (the
model read and a file of the SURF file's size written, both in 1 MiB blocks, in one
process). Then the cost of many materials, of a console on a pseudo-terminal, of one face
line with a "}" in its index list, and of the corpus models when the corpus is at hand.

usage: bench.py CONVERTER BENCH_TOOL WORKDIR [RUNS] [CORPUS_DIR]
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
    (200_000, 8, 20),
    (200_000, 1000, 20),
]
MATERIAL_PAIR = ((200_000, 8, 20), (200_000, 1000, 20))
TERMINAL_MODEL = (100_000, 8, 10_000)
CLOSER_MODEL = (300_000, 300, 4)
ANSWERS = b"model\nout\nok\nn\n"
RSS_TARGET_KIB = 16 * 1024
FLOOR_TARGET = 15.0
MATERIAL_TARGET = 1.3
TERMINAL_TARGET = 1.3
CLOSER_TARGET = 3.0

here = os.path.dirname(os.path.abspath(__file__))
converter, tool, work = sys.argv[1], sys.argv[2], sys.argv[3]
runs = int(sys.argv[4]) if len(sys.argv) > 4 else 3
corpus = sys.argv[5] if len(sys.argv) > 5 else None
model = os.path.join(work, "model.mqo")
surf = os.path.join(work, "out.srf")
answers = os.path.join(work, "answers")
with open(answers, "wb") as f:
    f.write(ANSWERS)


def timed(argv):
    """Wall seconds and peak RSS (KiB) as bench_tool measured them."""
    out = subprocess.run([tool] + argv, check=True, capture_output=True, text=True).stdout
    seconds, rss = out.split()[:2]
    return float(seconds), int(rss)


def remove_surf():
    if os.path.exists(surf):
        os.remove(surf)  # else the dialogue asks whether to overwrite it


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


def make_model(faces, materials, objects, *flags):
    subprocess.run([sys.executable, os.path.join(here, "make_model.py"), model, str(faces),
                    str(materials), str(objects)] + list(flags), check=True)
    os.sync()  # the new model's writeback would otherwise fall into the timed runs


def convert(mode="run"):
    return median_run([mode, work, answers, converter], remove_surf)


def floor():
    seconds, _ = median_run(["floor", model, str(os.path.getsize(surf)),
                             os.path.join(work, "floor.out")])
    os.remove(os.path.join(work, "floor.out"))
    return seconds


rows = {}
for sizes in MODELS:
    make_model(*sizes)
    seconds, rss = convert()
    rows[sizes] = (os.path.getsize(model), seconds, rss, floor())

print("%-22s %10s %10s %10s %10s %8s" % ("model", "MB", "wall s", "floor s", "x floor", "RSS MiB"))
for (faces, materials, objects), (size, seconds, rss, floor_s) in rows.items():
    print("%-22s %10.1f %10.3f %10.4f %10.1f %8.1f" % (
        "%dk/%d/%d" % (faces // 1000, materials, objects), size / 1e6, seconds, floor_s,
        seconds / floor_s, rss / 1024))
material_ratio = rows[MATERIAL_PAIR[1]][1] / rows[MATERIAL_PAIR[0]][1]
print("200k faces: 1000 materials cost %.2fx 8 materials (target <= %g)" % (
    material_ratio, MATERIAL_TARGET))

make_model(*TERMINAL_MODEL)
on_null, _ = convert("run")
on_terminal, _ = convert("pty")
terminal_ratio = on_terminal / on_null
print("%dk faces / %d objects: console on a pseudo-terminal %.3f s, on /dev/null %.3f s: %.2fx "
      "(target <= %g)" % (TERMINAL_MODEL[0] // 1000, TERMINAL_MODEL[2], on_terminal, on_null,
                          terminal_ratio, TERMINAL_TARGET))

make_model(*CLOSER_MODEL)
plain, _ = convert()
make_model(*CLOSER_MODEL, "--closer-in-index-list")
with_closer, _ = convert()
closer_ratio = with_closer / plain
print("%dk faces / %d materials: one face line with a closer in its index list %.3f s, "
      "without %.3f s: %.2fx (target <= %g)" % (CLOSER_MODEL[0] // 1000, CLOSER_MODEL[1],
                                                with_closer, plain, closer_ratio, CLOSER_TARGET))

met = (all(r[1] / r[3] <= FLOOR_TARGET for r in rows.values()) and
       material_ratio <= MATERIAL_TARGET and all(r[2] <= RSS_TARGET_KIB for r in rows.values()) and
       terminal_ratio <= TERMINAL_TARGET and closer_ratio <= CLOSER_TARGET)
print("targets (<= %gx floor, <= %gx for materials, <= 16 MiB, <= %gx on a terminal, <= %gx "
      "with a closer line): %s" % (FLOOR_TARGET, MATERIAL_TARGET, TERMINAL_TARGET, CLOSER_TARGET,
                                   "met" if met else "NOT met"))

if corpus and os.path.isdir(corpus):
    figures = []
    for name in sorted(n for n in os.listdir(corpus) if n.endswith(".mqo")):
        if os.path.lexists(model):
            os.remove(model)
        os.symlink(os.path.join(os.path.abspath(corpus), name), model)
        seconds, rss = convert()
        figures.append((seconds, name, rss, floor() if os.path.exists(surf) else None))
    os.remove(model)
    print("corpus: %d models" % len(figures))
    slowest = max(figures)
    for seconds, name, rss, floor_s in [f for f in figures if f[1].startswith("kattun-maid.")] + \
            [slowest]:
        ratio = "%.1fx floor" % (seconds / floor_s) if floor_s else "no SURF file"
        print("  %-28s %8.4f s %6.1f MiB  %s" % (name, seconds, rss / 1024, ratio))
