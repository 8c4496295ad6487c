#!/usr/bin/env python3
"""Writes the same grid of number boxes as a boxhost patcher file and as a Pd patch, for
timing the two windows side by side: COLUMNS by ROWS boxes, each box's outlet to the
box under it, and in every other row to the box at its right as well (25 by 20 gives
500 boxes and 715 cords). The boxes of the last row send nowhere but to their right
neighbour, so that dragging the last one sends nothing along a cord.

    grid.py COLUMNS ROWS OUT.json OUT.pd
"""
import json
import sys

DX, DY = 60, 36  # the grid's spacing, pixels


def main():
    columns, rows, json_path, pd_path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
    boxes, lines, pd = [], [], ["#N canvas 0 0 %d %d 12;" % (columns * DX + 40, rows * DY + 40)]
    index = lambda r, c: r * columns + c
    for r in range(rows):
        for c in range(columns):
            x, y = 20 + c * DX, 20 + r * DY
            boxes.append({"id": "n%d" % index(r, c), "class": "number",
                          "attributes": {"patching_rect": [x, y, 50, 24]}})
            pd.append("#X floatatom %d %d 5 0 0 0 - - - 0;" % (x, y))
    cords = []
    for r in range(rows):
        for c in range(columns):
            if r + 1 < rows:
                cords.append((index(r, c), index(r + 1, c)))
            if r % 2 == 0 and c + 1 < columns:
                cords.append((index(r, c), index(r, c + 1)))
    for a, b in cords:
        lines.append({"from": ["n%d" % a, 0], "to": ["n%d" % b, 0]})
        pd.append("#X connect %d 0 %d 0;" % (a, b))
    with open(json_path, "w") as f:
        json.dump({"boxes": boxes, "lines": lines}, f, indent=1)
    with open(pd_path, "w") as f:
        f.write("\n".join(pd) + "\n")
    print("%d boxes, %d cords" % (len(boxes), len(cords)))


main()
