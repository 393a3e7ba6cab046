#!/usr/bin/env python3
"""Writes a synthetic MQO model for the benchmark: objects that are strips of quads, the
faces spread over the materials in turn (material 2 translucent, material 3 emissive).

usage: make_model.py OUT.mqo FACES MATERIALS OBJECTS [--closer-in-index-list]
                     [--vertices N] [--attributes]

With --closer-in-index-list the first face line holds a "}" inside its index list, which
moves the offset of every face after it in the passes up to its own. With --vertices the
model holds N vertices in all, shared out evenly over its objects, and each object's faces
are quads of its own vertices in turn, so that models of other object counts hold the same
vertices and faces. With --attributes each object has the attribute lines a modelling program
writes before its vertex chunk.
"""
import sys

ROW = 100  # quads per row of a strip
ATTRIBUTES = ("\tvisible 15\n\tlocking 0\n\tshading 1\n\tfacet 59.5\n"
              "\tcolor 0.898 0.498 0.698\n\tcolor_type 0\n")

out = sys.argv[1]
faces = int(sys.argv[2])
materials = int(sys.argv[3])
objects = int(sys.argv[4])
flags = sys.argv[5:]
closer_line = "--closer-in-index-list" in flags
attributes = "--attributes" in flags
total_vertices = int(flags[flags.index("--vertices") + 1]) if "--vertices" in flags else None


def strip_vertices(rows):
    return [(x * 1.2345, y * 2.3456) for y in range(rows + 1) for x in range(ROW + 1)]


def face_line(indices, material):
    return ("\t\t4 V(%d %d %d %d) M(%d) UV(0.00000 0.00000 1.00000 0.00000 "
            "1.00000 1.00000 0.00000 1.00000)\n" % (tuple(indices) + (material,)))


with open(out, "w", newline="\r\n") as f:
    f.write("Metasequoia Document\nFormat Text Ver 1.0\n\n")
    f.write("Material %d {\n" % materials)
    for m in range(materials):
        alpha = "0.500" if m == 2 else "1.000"
        emi = "0.500" if m == 3 else "0.000"
        f.write('\t"m%d" shader(3) col(%.3f %.3f %.3f %s) dif(0.800) amb(0.600) emi(%s) '
                "spc(0.000) power(5.00)\n" % (m, m / materials, 1 - m / materials, 0.5, alpha, emi))
    f.write("}\n")
    written = 0
    for o in range(objects):
        count = faces // objects + (1 if o < faces % objects else 0)
        f.write('Object "strip%d" {\n' % o)
        if attributes:
            f.write(ATTRIBUTES)
        if total_vertices is None:
            rows = (count + ROW - 1) // ROW
            points = strip_vertices(rows)
        else:
            n = max(4, total_vertices // objects + (1 if o < total_vertices % objects else 0))
            points = [((i % ROW) * 1.2345, (i // ROW) * 2.3456) for i in range(n)]
        f.write("\tvertex %d {\n" % len(points))
        f.write("".join("\t\t%.4f %.4f %.4f\n" % (x, y, o * 10.0) for x, y in points))
        f.write("\t}\n\tface %d {\n" % count)
        lines = []
        for i in range(count):
            material = (written + i) % materials
            if total_vertices is None:
                y, x = divmod(i, ROW)
                a = y * (ROW + 1) + x
                lines.append(face_line((a, a + 1, a + ROW + 2, a + ROW + 1), material))
            else:
                n = len(points)
                lines.append(face_line([(i + k) % n for k in range(4)], material))
        if closer_line and o == 0 and lines:
            lines[0] = lines[0].replace("V(", "V(0 }", 1)
        f.write("".join(lines))
        written += count
        f.write("\t}\n}\n")
    f.write("Eof\n")
