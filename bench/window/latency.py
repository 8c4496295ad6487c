#!/usr/bin/env python3
"""Step-to-screen latency of a number box drag: presses the button on a box of the
window WID at (X, Y) (window coordinates), then moves the pointer up by 3 pixels at a
time through XTest and measures, for each step, the time until the pixels of the
box's area AREA_W by AREA_H at (X - AREA_W / 2, Y - AREA_H / 2) change on the X
server. Prints the median, the 90th percentile and the count, in milliseconds.

    latency.py WID X Y [STEPS] [AREA_W AREA_H]

Needs python3-xlib (scripts/setup --bench).
"""
import statistics
import sys
import time

from Xlib import X, display
from Xlib.ext import xtest


def main():
    wid, x, y = int(sys.argv[1], 0), int(sys.argv[2]), int(sys.argv[3])
    steps = int(sys.argv[4]) if len(sys.argv) > 4 else 40
    aw = int(sys.argv[5]) if len(sys.argv) > 5 else 40
    ah = int(sys.argv[6]) if len(sys.argv) > 6 else 16
    d = display.Display()
    root = d.screen().root
    win = d.create_resource_object("window", wid)
    at = win.translate_coords(root, 0, 0)
    ox, oy = -at.x, -at.y  # the window's corner on the screen

    def grab():
        return root.get_image(ox + x - aw // 2, oy + y - ah // 2, aw, ah, X.ZPixmap,
                              0xFFFFFFFF).data

    xtest.fake_input(d, X.MotionNotify, x=ox + x, y=oy + y)
    d.sync()
    time.sleep(0.2)
    xtest.fake_input(d, X.ButtonPress, 1)
    d.sync()
    time.sleep(0.3)
    times = []
    py = y
    for _ in range(steps):
        before = grab()
        py -= 3
        start = time.monotonic()
        xtest.fake_input(d, X.MotionNotify, x=ox + x, y=oy + py)
        d.sync()
        while time.monotonic() - start < 1.0:
            if grab() != before:
                times.append((time.monotonic() - start) * 1000)
                break
        time.sleep(0.03)
    xtest.fake_input(d, X.ButtonRelease, 1)
    d.sync()
    if not times:
        print("latency: the box never changed")
        sys.exit(1)
    times.sort()
    p90 = times[min(len(times) - 1, int(0.9 * len(times)))]
    print("%.1f %.1f %d" % (statistics.median(times), p90, len(times)))


main()
