#!/usr/bin/env python3
"""Converts MQO files with the real executable and compares each SURF file with what the
independent reader (mqo_reader.py) says the model holds.

    corpus_compare.py --exe build/mqo2srf FILE_OR_DIR...

Each file is converted in a private temporary directory (the file itself is only linked
there, never copied), by answering the dialogue's prompts on standard input. Prints one
Markdown table row per file: the outcome (SURF written, or the error number) against the
one the model calls for, the vertex and face counts of model and SURF, whether colour
codes with bright flags, translucency pairs, vertex coordinates and face indices agree,
and which work files were left. Exits with status 1 when any file disagrees.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mqo_reader  # noqa: E402

DIALOGUE_ANSWERS = b"m\ns\nok\nn\n"
MQO_NAME = "m.mqo"
SURF_NAME = "s.srf"
FACE_WORK_FILES = {"face.$$$", "facd.$$$", "vern.$$$"}
PAIRS_PER_LINE = 10
TIMEOUT_SECONDS = 300

VERTEX_LINE = re.compile(r"V((?: -?\d+\.\d{3})*) R")
FACE_INDEX_LINE = re.compile(r"V((?: -?\d+)*)")
COLOUR_LINE = re.compile(r"C (\d+)")
PAIR_LINE = re.compile(r"ZA((?: \d+ \d+)+)")


class SurfError(Exception):
    pass


def parse_surf(data):
    """Vertices, faces and translucency of a SURF file; SurfError on any layout fault."""
    if not data.startswith(b"SURF\r\n"):
        raise SurfError("does not start with SURF CR LF")
    if not data.endswith(b"E") or data.endswith(b"\r\nE\r\n"):
        raise SurfError("does not end with the end line E")
    if re.search(rb"[^\x20-\x7e\r\n]", data):
        raise SurfError("holds bytes other than printable ASCII and line ends")
    if re.search(rb"\r(?!\n)|(?<!\r)\n", data):
        raise SurfError("a line end other than CR LF")
    lines = data.decode("ascii").split("\r\n")
    i = 1
    vertices = []
    while i < len(lines) and lines[i].startswith("V "):
        m = VERTEX_LINE.fullmatch(lines[i])
        if not m:
            raise SurfError("line %d is no vertex line: %r" % (i + 1, lines[i][:60]))
        vertices.append(tuple(m.group(1).split()))
        i += 1
    faces = []
    while i < len(lines) and lines[i] == "F":
        colour = COLOUR_LINE.fullmatch(lines[i + 1]) if i + 1 < len(lines) else None
        if not colour:
            raise SurfError("line %d: face without colour line" % (i + 2))
        j = i + 2
        bright = j < len(lines) and lines[j] == "B"
        if bright:
            j += 1
        index_line = FACE_INDEX_LINE.fullmatch(lines[j]) if j < len(lines) else None
        if not index_line or j + 1 >= len(lines) or lines[j + 1] != "E":
            raise SurfError("line %d: face block not closed by its index line and E" % (j + 1))
        indices = [int(t) for t in index_line.group(1).split()]
        faces.append(mqo_reader.SurfFace(int(colour.group(1)), bright, indices))
        i = j + 2
    rest = lines[i:]
    pairs = []
    section = False
    if rest != ["E"]:
        if len(rest) < 4 or rest[0] != "" or rest[1] != "" or rest[-2:] != ["", "E"]:
            raise SurfError("line %d: unexpected text after the face section" % (i + 1))
        section = True
        pair_lines = rest[2:-2]
        for k, line in enumerate(pair_lines):
            m = PAIR_LINE.fullmatch(line)
            if not m:
                raise SurfError("translucency line %r" % line[:60])
            numbers = [int(t) for t in m.group(1).split()]
            if k + 1 < len(pair_lines) and len(numbers) != 2 * PAIRS_PER_LINE:
                raise SurfError("a ZA line other than the last without 10 pairs")
            pairs += list(zip(numbers[0::2], numbers[1::2]))
    return mqo_reader.ExpectedSurf(vertices, faces, pairs, section)


def convert(exe, mqo_path):
    """Runs the converter on the file; (error number or 0, SURF bytes or None, leftovers)."""
    with tempfile.TemporaryDirectory(prefix="mqo2srf-corpus-") as work:
        os.symlink(os.path.abspath(mqo_path), os.path.join(work, MQO_NAME))
        run = subprocess.run([os.path.abspath(exe)], input=DIALOGUE_ANSWERS, cwd=work,
                             stdout=subprocess.PIPE, timeout=TIMEOUT_SECONDS)
        m = re.search(rb"Error number (\d+)", run.stdout)
        error = int(m.group(1)) if m else 0
        surf_path = os.path.join(work, SURF_NAME)
        surf = open(surf_path, "rb").read() if os.path.exists(surf_path) else None
        left = sorted(set(os.listdir(work)) - {MQO_NAME, SURF_NAME})
        return error, surf, left


def yes_no(flag):
    return "ok" if flag else "NO"


def compare(exe, path):
    """One table row and whether the file agrees."""
    name = os.path.basename(path)
    with open(path, "rb") as f:
        data = f.read()
    expected_error = 0
    model = expected = None
    allowed_left = set()
    try:
        model = mqo_reader.read_model(data)
        expected = mqo_reader.expected_surf(model)
    except mqo_reader.Refused as r:
        expected_error = r.error_number
        reason = r.reason
        if model is not None:
            # A stage 2 failure after a face pass leaves the face pass's work file.
            allowed_left = {"facd.$$$"}
    error, surf, left = convert(exe, path)
    if expected_error or error:
        agrees = error == expected_error and surf is None and set(left) <= allowed_left
        note = reason if expected_error else "unexpected refusal"
        if left:
            note += "; left: " + " ".join(left)
        if surf is not None:
            note += "; SURF file left"
        vertices = "%d/-" % model.vertex_count if model else "-"
        faces = "%d/-" % model.face_count if model else "-"
        row = [name, "error %d (model: %s)" % (error, "error %d" % expected_error
                                                if expected_error else "converts"),
               vertices, faces, "-", "-", "-", ("ok: " if agrees else "FAULT: ") + note]
        return row, agrees
    if surf is None:
        return [name, "no SURF file", "", "", "", "", "", "FAULT"], False
    try:
        got = parse_surf(surf)
    except SurfError as e:
        return [name, "SURF written", "", "", "", "", "", "FAULT: " + str(e)], False
    colours = [(f.colour_code, f.bright) for f in got.faces] == \
              [(f.colour_code, f.bright) for f in expected.faces]
    translucency = got.pairs == expected.pairs and \
        got.has_translucency_section == expected.has_translucency_section
    geometry = got.vertices == expected.vertices and \
        [f.indices for f in got.faces] == [f.indices for f in expected.faces]
    counts_agree = model.face_count == model.declared_face_count
    allowed_left = set() if counts_agree else FACE_WORK_FILES
    clean = set(left) <= allowed_left
    agrees = colours and translucency and geometry and clean and \
        len(got.vertices) == model.vertex_count and len(got.faces) == len(expected.faces)
    notes = []
    if not clean or left:
        notes.append("left: " + " ".join(left))
    if len(expected.faces) != model.face_count:
        notes.append("model holds %d faces, %d declared" % (model.face_count,
                                                         model.declared_face_count))
    codes = len(set(f.colour_code for f in got.faces))
    row = [name, "SURF written", "%d/%d" % (model.vertex_count, len(got.vertices)),
           "%d/%d" % (len(expected.faces), len(got.faces)),
           "%s (%d codes)" % (yes_no(colours), codes),
           "%s (%d pairs)" % (yes_no(translucency), len(got.pairs)), yes_no(geometry),
           ("ok" if agrees else "FAULT") + ("; " + "; ".join(notes) if notes else "")]
    return row, agrees


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True)
    parser.add_argument("paths", nargs="+")
    args = parser.parse_args()
    files = []
    for p in args.paths:
        if os.path.isdir(p):
            files += sorted(os.path.join(p, n) for n in os.listdir(p) if n.endswith(".mqo"))
        else:
            files.append(p)
    print("| file | outcome | vertices model/SURF | faces model/SURF | colours | "
          "translucency | coordinates, indices | verdict |")
    print("|---|---|---|---|---|---|---|---|")
    all_agree = True
    for path in files:
        try:
            row, agrees = compare(args.exe, path)
        except subprocess.TimeoutExpired:
            row, agrees = [os.path.basename(path), "timeout", "", "", "", "", "", "FAULT"], False
        all_agree = all_agree and agrees
        print("| " + " | ".join(row) + " |", flush=True)
    return 0 if all_agree else 1


if __name__ == "__main__":
    sys.exit(main())
