#!/usr/bin/env python3
"""Converts the benchmark models with one converter binary, through the dialogue and through
the command line, and reports, per model, the wall time, the peak resident memory and the
ratio to the I/O floor measured in the same run (the model read and a file of the SURF file's
size written, both in 1 MiB blocks, in one process). Then the cost of many objects and of
many materials against few, of a console on a pseudo-terminal, of one face line with a "}"
in its index list, and of the corpus models when the corpus is at hand.

usage: bench.py CONVERTER BENCH_TOOL WORKDIR [RUNS] [CORPUS_DIR]
"""
import os
import statistics
import subprocess
import sys

OBJECTS = ("--vertices", "400000", "--attributes")  # the same vertices however many objects
MODELS = [  # faces, materials, objects, make_model.py's flags
    (50_000, 2, 4),
    (50_000, 50, 100),
    (200_000, 15, 4),
    (1_000_000, 8, 20),
    (200_000, 8, 20),
    (200_000, 1000, 20),
    (200_000, 100_000, 20),
    (200_000, 8, 20) + OBJECTS,
    (200_000, 8, 100_000) + OBJECTS,
]
FLOOR_MODEL = (1_000_000, 8, 20)
MATERIAL_PAIRS = (((200_000, 8, 20), (200_000, 1000, 20)),
                  ((200_000, 8, 20), (200_000, 100_000, 20)))
OBJECT_PAIR = ((200_000, 8, 20) + OBJECTS, (200_000, 8, 100_000) + OBJECTS)
TERMINAL_MODEL = (100_000, 8, 10_000)
CLOSER_MODEL = (300_000, 300, 4)
ANSWERS = b"model\nout\nok\nn\n"
RSS_TARGET_KIB = 16 * 1024
FLOOR_TARGET = 8.0
MATERIAL_TARGET = 1.3
OBJECT_TARGET = 1.3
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


def convert_command_line():
    """The command line on the same model: mqo2srf -f -o out.srf model.mqo."""
    return median_run(["run", work, os.devnull, converter, "-f", "-o", surf, model])


def name_of(sizes):
    faces, materials, objects = sizes[:3]
    return "%dk/%d/%d%s" % (faces // 1000, materials, objects, " +attr" if len(sizes) > 3 else "")


def floor():
    seconds, _ = median_run(["floor", model, str(os.path.getsize(surf)),
                             os.path.join(work, "floor.out")])
    os.remove(os.path.join(work, "floor.out"))
    return seconds


rows = {}
for sizes in MODELS:
    make_model(*sizes)
    seconds, rss = convert()
    cli_seconds, cli_rss = convert_command_line()
    rows[sizes] = (os.path.getsize(model), seconds, cli_seconds, max(rss, cli_rss), floor())

print("%-22s %8s %9s %8s %8s %8s %8s %8s" % ("model", "MB", "floor s", "dialog s", "x floor",
                                              "cli s", "x floor", "RSS MiB"))
for sizes, (size, seconds, cli_seconds, rss, floor_s) in rows.items():
    print("%-22s %8.1f %9.4f %8.3f %8.1f %8.3f %8.1f %8.1f" % (
        name_of(sizes), size / 1e6, floor_s, seconds, seconds / floor_s, cli_seconds,
        cli_seconds / floor_s, rss / 1024))
floor_row = rows[FLOOR_MODEL]
floor_ratios = (floor_row[1] / floor_row[4], floor_row[2] / floor_row[4])
print("%s: dialogue %.1fx, command line %.1fx the floor (target <= %g)" % (
    name_of(FLOOR_MODEL), floor_ratios[0], floor_ratios[1], FLOOR_TARGET))
material_ratios = []
for few, many in MATERIAL_PAIRS:
    ratio = rows[many][1] / rows[few][1]
    material_ratios.append(ratio)
    print("200k faces: %d materials cost %.2fx %d materials (command line %.2fx; target <= %g)" % (
        many[1], ratio, few[1], rows[many][2] / rows[few][2], MATERIAL_TARGET))
object_ratio = rows[OBJECT_PAIR[1]][1] / rows[OBJECT_PAIR[0]][1]
print("200k faces: %d objects cost %.2fx %d objects (command line %.2fx; target <= %g)" % (
    OBJECT_PAIR[1][2], object_ratio, OBJECT_PAIR[0][2],
    rows[OBJECT_PAIR[1]][2] / rows[OBJECT_PAIR[0]][2], OBJECT_TARGET))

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

met = (max(floor_ratios) <= FLOOR_TARGET and max(material_ratios) <= MATERIAL_TARGET and
       object_ratio <= OBJECT_TARGET and all(r[3] <= RSS_TARGET_KIB for r in rows.values()) and
       terminal_ratio <= TERMINAL_TARGET and closer_ratio <= CLOSER_TARGET)
print("targets (<= %gx floor for %s, <= %gx for materials and for objects, <= 16 MiB, <= %gx on "
      "a terminal, <= %gx with a closer line): %s" % (
          FLOOR_TARGET, name_of(FLOOR_MODEL), MATERIAL_TARGET, TERMINAL_TARGET, CLOSER_TARGET,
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
