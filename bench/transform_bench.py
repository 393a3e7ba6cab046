#!/usr/bin/env python3
"""The model transform of the command line, measured: peak memory on the models that
outgrew it (5M vertices on the planes of a connected mirror, 1M hidden mirrored objects),
and the cost of --freeze-mirror and --skip-hidden beside the conversion of the models as the
options make them, stored whole, with the I/O floor of bench/run.sh measured in the same run.
Runs alternate between the two sides of each ratio; the figures are medians.

usage: transform_bench.py CONVERTER BENCH_TOOL WORKDIR [RUNS]
"""
import os
import statistics
import subprocess
import sys

RSS_TARGET_KIB = 16 * 1024
FREEZE_TARGET = 1.2
SKIP_TARGET = 1.05

here = os.path.dirname(os.path.abspath(__file__))
converter, tool, work = sys.argv[1], sys.argv[2], sys.argv[3]
runs = int(sys.argv[4]) if len(sys.argv) > 4 else 5
nothing = os.path.join(work, "nothing")
open(nothing, "wb").close()


def model(kind, name, *count):
    path = os.path.join(work, name)
    subprocess.run([sys.executable, os.path.join(here, "transform_models.py"), kind, path] +
                   [str(c) for c in count], check=True)
    os.sync()
    return path


def timed(argv):
    """Wall seconds and peak RSS (KiB) of one run, as bench_tool measured them; the
    program's standard error is dropped."""
    done = subprocess.run([tool] + argv, check=True, capture_output=True, text=True)
    seconds, rss = done.stdout.split()[:2]
    return float(seconds), int(rss)


def surf_of(mqo):
    return os.path.splitext(mqo)[0] + ".srf"


def convert(mqo, *options):
    """One conversion by the command line, overwriting the SURF file; time and memory."""
    return timed(["run", work, nothing, converter, "-f"] + list(options) + [mqo])


def medians(sides):
    """Alternating runs of each (mqo, options) side, after one untimed run of each: the median
    time and the largest peak memory of each side."""
    for mqo, options in sides:
        convert(mqo, *options)
    results = [[] for _ in sides]
    for _ in range(runs):
        for k, (mqo, options) in enumerate(sides):
            results[k].append(convert(mqo, *options))
    return [(statistics.median(r[0] for r in rs), max(r[1] for r in rs)) for rs in results]


def floor(mqo):
    out = os.path.join(work, "floor.out")
    seconds = statistics.median(
        timed(["floor", mqo, str(os.path.getsize(surf_of(mqo))), out])[0] for _ in range(runs))
    os.remove(out)
    return seconds


def same_surf(a, b):
    with open(a, "rb") as x, open(b, "rb") as y:
        return x.read() == y.read()


met = True

print("peak memory (target <= %d MiB)" % (RSS_TARGET_KIB // 1024))
on_plane = model("on-plane", "on-plane.mqo")
hidden = model("hidden", "hidden.mqo")
for mqo, label, option_sets in (
        (on_plane, "5M vertices on the planes of a connected mirror",
         (["--freeze-mirror"], ["-q", "--freeze-mirror"])),
        (hidden, "1M hidden, subdivided, mirrored objects",
         ([], ["-q"], ["-v"], ["--freeze-mirror"], ["--skip-hidden"]))):
    for options in option_sets:
        seconds, rss = convert(mqo, *options)
        ok = rss <= RSS_TARGET_KIB
        met = met and ok
        print("  %-48s %-20s %8.3f s %7.1f MiB %s" % (label, " ".join(options) or "(none)",
                                                       seconds, rss / 1024, "" if ok else "OVER"))
for path in (on_plane, hidden):
    os.remove(path)

print("cost beside the model stored as the option makes it (medians of %d runs each)" % runs)
for option, kind, stored_kind, target in (("--freeze-mirror", "mirrored", "whole", FREEZE_TARGET),
                                          ("--skip-hidden", "helpers", "shown", SKIP_TARGET)):
    transformed = model(kind, kind + ".mqo")
    stored = model(stored_kind, stored_kind + ".mqo")
    for quiet in (["-q"], []):
        (with_option, rss_option), (plain, rss_plain) = medians(
            [(transformed, quiet + [option]), (stored, quiet)])
        if not same_surf(surf_of(transformed), surf_of(stored)):
            print("  %s: the SURF files differ" % option)
            met = False
        ratio = with_option / plain
        ok = ratio <= target and max(rss_option, rss_plain) <= RSS_TARGET_KIB
        met = met and ok
        print("  %-16s %-3s %8.3f s beside %8.3f s: %.3fx (target <= %g); %5.1f / %5.1f MiB %s" %
              (option, " ".join(quiet), with_option, plain, ratio, target, rss_option / 1024,
               rss_plain / 1024, "" if ok else "NOT met"))
    print("  %-20s floor of the model stored: %.4f s (the option %.1fx, the stored model %.1fx)" %
          ("", floor(stored), with_option / floor(stored), plain / floor(stored)))
    for path in (transformed, stored, surf_of(transformed), surf_of(stored)):
        os.remove(path)

print("targets: %s" % ("met" if met else "NOT met"))
