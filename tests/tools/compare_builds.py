#!/usr/bin/env python3
"""Converts each MQO file with two builds of the converter and compares what a user sees:
console bytes (the elapsed time masked), exit status, the SURF file's bytes, and every file
left in the directory with its bytes.

    compare_builds.py OLD_EXE NEW_EXE FILE_OR_DIR...

Each run works in a private temporary directory where the model is only linked, never
copied. Prints one line per file that differs and a closing count; exits with status 1 when
any file differs.
"""
import os
import re
import subprocess
import sys
import tempfile

ANSWERS = b"m\ns\nok\nn\n"
MODEL_NAME = "m.mqo"
ELAPSED = re.compile(rb" \(Elapsed time [0-9]+:[0-9]+\.[0-9]+\)")
TIMEOUT_SECONDS = 600


def run(exe, model):
    """Console (masked), status and {name: bytes} of the files left, the model aside."""
    with tempfile.TemporaryDirectory(prefix="mqo2srf-compare-") as work:
        os.symlink(os.path.abspath(model), os.path.join(work, MODEL_NAME))
        done = subprocess.run([os.path.abspath(exe)], input=ANSWERS, cwd=work,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              timeout=TIMEOUT_SECONDS)
        files = {}
        for name in sorted(os.listdir(work)):
            if name != MODEL_NAME:
                with open(os.path.join(work, name), "rb") as f:
                    files[name] = f.read()
        return ELAPSED.sub(b" (Elapsed time *)", done.stdout), done.returncode, files


def main():
    old, new = sys.argv[1], sys.argv[2]
    models = []
    for path in sys.argv[3:]:
        if os.path.isdir(path):
            models += sorted(os.path.join(path, n) for n in os.listdir(path) if n.endswith(".mqo"))
        else:
            models.append(path)
    differ = 0
    outcomes = {}
    for model in models:
        a, b = run(old, model), run(new, model)
        what = [name for name, x, y in (("console", a[0], b[0]), ("status", a[1], b[1]),
                                        ("files", a[2], b[2])) if x != y]
        kind = ("SURF written" if "s.srf" in b[2] else "no SURF") + \
            (", files left: " + " ".join(n for n in b[2] if n != "s.srf")
             if len(b[2]) > ("s.srf" in b[2]) else "")
        outcomes[kind] = outcomes.get(kind, 0) + 1
        if what:
            differ += 1
            print("DIFFERS  %s: %s" % (model, " ".join(what)), flush=True)
    for kind, count in sorted(outcomes.items()):
        print("  %4d  %s" % (count, kind))
    print("%d same, %d differ" % (len(models) - differ, differ))
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
