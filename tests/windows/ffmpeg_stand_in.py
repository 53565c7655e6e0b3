#!/usr/bin/env python3
# ffmpeg_stand_in.c for the native capture, so that make check-windows can
# compare what each build hands its encoder: the chapters from descriptor 5
# counted first, as ffmpeg reads them, the frames from standard input into the
# file named last, the soundtrack from descriptor 3 counted, the other
# arguments, "chapters BYTES" and "audio BYTES" into
# $GLOWTESSERA_STAND_IN_REPORT.
import os
import sys


def drain(fd, to=None):
    total = 0
    while True:
        data = os.read(fd, 65536)
        if not data:
            return total
        if to:
            to.write(data)
        total += len(data)


chapters = drain(5)
with open(sys.argv[-1], "wb") as video:
    drain(0, video)
audio = drain(3)
with open(os.environ["GLOWTESSERA_STAND_IN_REPORT"], "w") as report:
    report.write("".join(arg + "\n" for arg in sys.argv[1:-1]) + "chapters %d\naudio %d\n" % (chapters, audio))
