#!/usr/bin/env python3
"""Writes a synthetic SURF file for the srfview benchmark: a torus of quads (about a million
by default) in several colours, some faces bright, one band translucent.

usage: make_surf.py OUT.srf [rings] [segments]   (defaults: 1000 x 1000 quads)
       make_surf.py OUT.srf 0                     (the vertices of a small torus, no faces)
"""
import math
import sys

out = sys.argv[1]
rings = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
segments = int(sys.argv[3]) if len(sys.argv) > 3 else 1000
colours = [992, 31744, 31, 32736, 31775, 1023, 17381]

with open(out, "w", newline="\r\n") as f:
    f.write("SURF\n")
    vertex_rings = max(rings, 1)
    lines = []
    for i in range(vertex_rings):
        u = 2 * math.pi * i / vertex_rings
        for j in range(segments):
            v = 2 * math.pi * j / segments
            r = 100 + 40 * math.cos(v)
            lines.append("V %.3f %.3f %.3f R\n" % (r * math.cos(u), 40 * math.sin(v), r * math.sin(u)))
    f.write("".join(lines))
    translucent = []
    face = 0
    for i in range(rings):
        block = []
        for j in range(segments):
            a = i * segments + j
            b = i * segments + (j + 1) % segments
            c = ((i + 1) % rings) * segments + (j + 1) % segments
            d = ((i + 1) % rings) * segments + j
            colour = colours[(i // 50 + j // 50) % len(colours)]
            bright = "B\n" if (i // 50) % 5 == 4 else ""
            block.append("F\nC %d\n%sV %d %d %d %d\nE\n" % (colour, bright, a, b, c, d))
            if i < rings // 20:
                translucent.append("%d 127" % face)
            face += 1
        f.write("".join(block))
    if translucent:
        f.write("\n")
        for k in range(0, len(translucent), 10):
            f.write("\nZA " + " ".join(translucent[k:k + 10]))
        f.write("\n\n")
    f.write("E")
