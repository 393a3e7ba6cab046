#!/usr/bin/env python3
"""Writes a synthetic MQO model for the benchmark: objects that are strips of quads, the
faces spread over the materials in turn (material 2 translucent, material 3 emissive).

usage: make_model.py OUT.mqo FACES MATERIALS OBJECTS [--closer-in-index-list]

With --closer-in-index-list the first face line holds a "}" inside its index list, which
moves the offset of every face after it in the passes up to its own.
"""
import sys

ROW = 100  # quads per row of a strip

out = sys.argv[1]
faces = int(sys.argv[2])
materials = int(sys.argv[3])
objects = int(sys.argv[4])
closer_line = "--closer-in-index-list" in sys.argv[5:]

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
        rows = (count + ROW - 1) // ROW
        f.write('Object "strip%d" {\n\tvertex %d {\n' % (o, (ROW + 1) * (rows + 1)))
        lines = []
        for y in range(rows + 1):
            for x in range(ROW + 1):
                lines.append("\t\t%.4f %.4f %.4f\n" % (x * 1.2345, y * 2.3456, o * 10.0))
        f.write("".join(lines))
        f.write("\t}\n\tface %d {\n" % count)
        lines = []
        for i in range(count):
            y, x = divmod(i, ROW)
            a = y * (ROW + 1) + x
            lines.append("\t\t4 V(%d %d %d %d) M(%d) UV(0.00000 0.00000 1.00000 0.00000 "
                         "1.00000 1.00000 0.00000 1.00000)\n"
                         % (a, a + 1, a + ROW + 2, a + ROW + 1, (written + i) % materials))
        if closer_line and o == 0 and lines:
            lines[0] = lines[0].replace("V(", "V(0 }", 1)
        f.write("".join(lines))
        written += count
        f.write("\t}\n}\n")
    f.write("Eof\n")
