#!/usr/bin/env python3
"""Writes a synthetic MQO model for the benchmark: a grid of objects, each a patch of
quads, spread over several materials (one of them translucent, one emissive).

usage: make_model.py OUT.mqo [objects] [grid]   (defaults: 8 objects of a 60 x 60 grid)
"""
import sys

out = sys.argv[1]
objects = int(sys.argv[2]) if len(sys.argv) > 2 else 8
grid = int(sys.argv[3]) if len(sys.argv) > 3 else 60
materials = 6

with open(out, "w", newline="\r\n") as f:
    f.write("Metasequoia Document\nFormat Text Ver 1.0\n\n")
    f.write("Material %d {\n" % materials)
    for m in range(materials):
        alpha = "0.500" if m == 2 else "1.000"
        emi = "0.500" if m == 3 else "0.000"
        f.write('\t"m%d" shader(3) col(%.3f %.3f %.3f %s) dif(0.800) amb(0.600) emi(%s) '
                "spc(0.000) power(5.00)\n" % (m, m / materials, 1 - m / materials, 0.5, alpha, emi))
    f.write("}\n")
    for o in range(objects):
        f.write('Object "patch%d" {\n\tvertex %d {\n' % (o, (grid + 1) ** 2))
        for y in range(grid + 1):
            for x in range(grid + 1):
                f.write("\t\t%.4f %.4f %.4f\n" % (x * 1.2345, y * 2.3456, o * 10.0))
        f.write("\t}\n\tface %d {\n" % (grid * grid))
        for y in range(grid):
            for x in range(grid):
                a = y * (grid + 1) + x
                f.write("\t\t4 V(%d %d %d %d) M(%d) UV(0.00000 0.00000 1.00000 0.00000 "
                        "1.00000 1.00000 0.00000 1.00000)\n"
                        % (a, a + 1, a + grid + 2, a + grid + 1, (x + y) % materials))
        f.write("\t}\n}\n")
    f.write("Eof\n")
