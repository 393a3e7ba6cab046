#!/usr/bin/env python3
"""Writes a synthetic SURF file for the srfview benchmark.

usage: make_surf.py OUT.srf [rings] [segments]   a torus of quads (default 1000 x 1000) in
                                                 several colours, some faces bright, one band
                                                 translucent
       make_surf.py OUT.srf 0                    the vertices of a small torus, no faces
       make_surf.py OUT.srf --bytes N            the torus of square size whose file is
                                                 nearest N bytes
       make_surf.py OUT.srf --back-and-forth N   three vertices and one face of N corners
                                                 running 0 1 2 1 2 ... between them
"""
import math
import sys

COLOURS = [992, 31744, 31, 32736, 31775, 1023, 17381]


def torus(rings, segments):
    """The text of the torus."""
    parts = ["SURF\n"]
    vertex_rings = max(rings, 1)
    for i in range(vertex_rings):
        u = 2 * math.pi * i / vertex_rings
        for j in range(segments):
            v = 2 * math.pi * j / segments
            r = 100 + 40 * math.cos(v)
            parts.append("V %.3f %.3f %.3f R\n" % (r * math.cos(u), 40 * math.sin(v), r * math.sin(u)))
    translucent = []
    face = 0
    for i in range(rings):
        for j in range(segments):
            a = i * segments + j
            b = i * segments + (j + 1) % segments
            c = ((i + 1) % rings) * segments + (j + 1) % segments
            d = ((i + 1) % rings) * segments + j
            colour = COLOURS[(i // 50 + j // 50) % len(COLOURS)]
            bright = "B\n" if (i // 50) % 5 == 4 else ""
            parts.append("F\nC %d\n%sV %d %d %d %d\nE\n" % (colour, bright, a, b, c, d))
            if i < rings // 20:
                translucent.append("%d 127" % face)
            face += 1
    if translucent:
        parts.append("\n")
        for k in range(0, len(translucent), 10):
            parts.append("\nZA " + " ".join(translucent[k:k + 10]))
        parts.append("\n\n")
    parts.append("E")
    return "".join(parts)


def back_and_forth(corners):
    """Three vertices of a triangle and one face whose corners run back and forth."""
    indices = ["0"] + ["1" if k % 2 == 0 else "2" for k in range(corners - 1)]
    return ("SURF\nV -50.000 -40.000 0.000 R\nV 60.000 -35.000 0.000 R\nV 5.000 55.000 0.000 R\n"
            "F\nC 992\nV " + " ".join(indices) + "\nE\nE")


def main():
    out = sys.argv[1]
    if len(sys.argv) > 3 and sys.argv[2] == "--bytes":
        wanted = int(sys.argv[3])
        side = 1
        while len(torus(side + 1, side + 1).replace("\n", "\r\n")) <= wanted:
            side += 1
        text = torus(side, side)
    elif len(sys.argv) > 3 and sys.argv[2] == "--back-and-forth":
        text = back_and_forth(int(sys.argv[3]))
    else:
        rings = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
        segments = int(sys.argv[3]) if len(sys.argv) > 3 else 1000
        text = torus(rings, segments)
    with open(out, "w", newline="\r\n") as f:
        f.write(text)


main()
