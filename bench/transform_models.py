#!/usr/bin/env python3
"""Writes the models of the transform benchmark (bench/transform_bench.py).

usage: transform_models.py KIND OUT.mqo [COUNT]

  on-plane  COUNT vertices (default 5,000,000) in one object mirrored on all three planes
            with connected halves, every vertex on the X plane, every second on Y, every
            third on Z, and a face for every fifth vertex
  hidden    COUNT objects (default 1,000,000), each hidden, subdivided and mirrored, then one
            visible triangle
  mirrored  the strip model of COUNT faces (default 1,000,000) in 20 objects, 8 materials,
            every object mirrored on X with connected halves
  whole     the same model with every mirror frozen: the copies written out as vertices and
            faces of their own (what --freeze-mirror makes of "mirrored")
  helpers   the strip model with 20 hidden helper boxes between its objects
  shown     the same without the helper boxes (what --skip-hidden makes of "helpers")
"""
import sys

ROW = 100  # quads per row of a strip
OBJECTS = 20
MATERIALS = 8
HEADER = "Metasequoia Document\nFormat Text Ver 1.0\n\n"


def materials():
    lines = ["Material %d {\n" % MATERIALS]
    for m in range(MATERIALS):
        lines.append('\t"m%d" shader(3) col(%.3f %.3f 0.500 1.000) dif(0.800) amb(0.600) '
                     "emi(0.000) spc(0.000) power(5.00)\n" % (m, m / MATERIALS, 1 - m / MATERIALS))
    lines.append("}\n")
    return "".join(lines)


def strip(o, count, mirror, frozen):
    """One strip object of `count` quads beside the plane X = 0, its first column on it."""
    rows = (count + ROW - 1) // ROW
    points = [(x * 1.2345, y * 2.3456, o * 10.0) for y in range(rows + 1) for x in range(ROW + 1)]
    faces = []
    for i in range(count):
        y, x = divmod(i, ROW)
        a = y * (ROW + 1) + x
        faces.append(((a, a + 1, a + ROW + 2, a + ROW + 1), i % MATERIALS))
    head = 'Object "strip%d" {\n' % o
    if mirror:
        head += "\tmirror 2\n\tmirror_axis 1\n"
    vertex_lines = ["\t\t%.4f %.4f %.4f\n" % p for p in points]
    face_lines = ["\t\t4 V(%d %d %d %d) M(%d) UV(0.00000 0.00000 1.00000 0.00000 1.00000 "
                  "1.00000 0.00000 1.00000)\n" % (v + (m,)) for v, m in faces]
    if frozen:
# The copy negates X; the vertices on the plane (x = 0) are shared.
        index = {}
        copies = []
        for v, p in enumerate(points):
            if p[0] == 0.0:
                index[v] = v
            else:
                index[v] = len(points) + len(copies)
                copies.append("\t\t-%.4f %.4f %.4f\n" % p)
        vertex_lines += copies
        face_lines += ["\t\t4 V(%d %d %d %d) M(%d) UV(0.00000 1.00000 1.00000 1.00000 1.00000 "
                       "0.00000 0.00000 0.00000)\n" % (index[v[3]], index[v[2]], index[v[1]],
                                                      index[v[0]], m) for v, m in faces]
    return (head + "\tvertex %d {\n" % len(vertex_lines) + "".join(vertex_lines) +
            "\t}\n\tface %d {\n" % len(face_lines) + "".join(face_lines) + "\t}\n}\n")


def helper_box(k):
    corners = ["\t\t%d.0000 %d.0000 %d.0000\n" % (x, y, z) for x in (0, 1) for y in (0, 1)
               for z in (0, 1)]
    quads = ["\t\t4 V(0 1 3 2)\n", "\t\t4 V(4 6 7 5)\n", "\t\t4 V(0 4 5 1)\n",
             "\t\t4 V(2 3 7 6)\n", "\t\t4 V(0 2 6 4)\n", "\t\t4 V(1 5 7 3)\n"]
    return ('Object "helper%d" {\n\tvisible 0\n\tvertex 8 {\n' % k + "".join(corners) +
            "\t}\n\tface 6 {\n" + "".join(quads) + "\t}\n}\n")


def strip_model(out, faces, mirror=False, frozen=False, helpers=False):
    with open(out, "w", newline="\r\n") as f:
        f.write(HEADER + materials())
        for o in range(OBJECTS):
            if helpers:
                f.write(helper_box(o))
            f.write(strip(o, faces // OBJECTS + (1 if o < faces % OBJECTS else 0), mirror, frozen))
        f.write("Eof\n")


def on_plane(out, count):
    with open(out, "w", newline="\n") as f:
        f.write(HEADER + 'Object "plane" {\n\tmirror 2\n\tmirror_axis 7\n\tvertex %d {\n' % count)
        batch = []
        for v in range(count):
            batch.append("\t\t0.0000 %s %s\n" % ("0.0000" if v % 2 == 0 else "%d.5000" % (v % 977),
                                                  "0.0000" if v % 3 == 0 else "%d.2500" % (v % 499)))
            if len(batch) == 100000:
                f.write("".join(batch))
                batch = []
        f.write("".join(batch))
        faces = count // 5
        f.write("\t}\n\tface %d {\n" % faces)
        batch = []
        for k in range(faces):
            a = (k * 7919) % count
            batch.append("\t\t3 V(%d %d %d)\n" % (a, (a + 1) % count, (a * 31 + 17) % count))
            if len(batch) == 100000:
                f.write("".join(batch))
                batch = []
        f.write("".join(batch))
        f.write("\t}\n}\nEof\n")


def hidden(out, count):
    with open(out, "w", newline="\n") as f:
        f.write(HEADER)
        batch = []
        for k in range(count):
            batch.append('Object "o%d" {\n\tvisible 0\n\tpatch 1\n\tmirror 1\n}\n' % k)
            if len(batch) == 100000:
                f.write("".join(batch))
                batch = []
        f.write("".join(batch))
        f.write('Object "shown" {\n\tvertex 3 {\n\t\t0 0 0\n\t\t1 0 0\n\t\t0 1 0\n\t}\n'
                "\tface 1 {\n\t\t3 V(0 1 2)\n\t}\n}\nEof\n")


def main():
    kind, out = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else None
    if kind == "on-plane":
        on_plane(out, count or 5_000_000)
    elif kind == "hidden":
        hidden(out, count or 1_000_000)
    elif kind in ("mirrored", "whole", "helpers", "shown"):
        strip_model(out, count or 1_000_000, mirror=kind in ("mirrored", "whole"),
                    frozen=kind == "whole", helpers=kind == "helpers")
    else:
        sys.exit(__doc__)


main()
