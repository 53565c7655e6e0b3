#!/usr/bin/env python3
"""Players in step, measured from outside.

  together_receivers.py listen SECONDS PORT... > LOG
      every DDP frame that arrives on 127.0.0.1 at each port: "port wall_ns hex",
      timed by the kernel as it arrives (SO_TIMESTAMPNS), not as this reads it
  together_receivers.py check LOG CAPTURE.raw FPS
      names each frame by the pass and frame whose instant it follows, and
      checks that the frames all players sent arrived within 1 ms of each
      other at the 99th percentile, with the capture's bytes of a fresh pass.
      A player out of step by a frame is 16.7 ms off; with nothing else
      running beside them the players keep to about 0.15 ms
      (docs/measurements.md).
  together_receivers.py follows LOG CAPTURE.raw FPS EPOCH [STEP_AT STEP]
      one player's frames (Unix seconds for the times): black before EPOCH,
      the capture's frame of the pass after it; from STEP_AT on, on a clock
      STEP seconds off (the first second after it, while the player seeks,
      is not judged).
"""
import select
import socket
import struct
import sys
import time
from fractions import Fraction

EPOCH_NS = 1767225600 * 10**9  # 2026-01-01T00:00:00Z
PASS_FRAMES = 10584576
RATE = 44100
SO_TIMESTAMPNS = getattr(socket, "SO_TIMESTAMPNS", 35)


def listen(seconds, ports):
    sockets = {}
    for port in ports:
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1 << 22)
        s.setsockopt(socket.SOL_SOCKET, SO_TIMESTAMPNS, 1)
        s.bind(("127.0.0.1", int(port)))
        sockets[s] = port
    end = time.monotonic() + float(seconds)
    lines = []
    while time.monotonic() < end:
        ready, _, _ = select.select(list(sockets), [], [], 0.1)
        for s in ready:
            data, ancillary, _, _ = s.recvmsg(4096, 64)
            seconds, nanos = struct.unpack("qq", ancillary[0][2][:16])
            lines.append("%s %d %s" % (sockets[s], seconds * 10**9 + nanos, data[10:].hex()))
    sys.stdout.write("\n".join(lines) + "\n")


def frame_of(wall_ns, fps, epoch_ns=EPOCH_NS):
    units = Fraction(wall_ns - epoch_ns) * RATE * fps / 10**9
    per_pass = PASS_FRAMES * fps
    p = units // per_pass
    return p, int((units - p * per_pass) // RATE)


def rgb(capture, n):
    count = len(capture) // 1024
    at = min(n, count - 1) * 1024
    out = bytearray()
    for i in range(256):
        w = capture[at + 4 * i: at + 4 * i + 4]
        out += bytes((w[2], w[1], w[0]))
    return bytes(out)


def check(log, capture_path, fps):
    fps = int(fps)
    capture = open(capture_path, "rb").read()
    arrivals = {}
    ports = set()
    wrong = 0
    for line in open(log):
        port, wall, pixels = line.split()
        ports.add(port)
        key = frame_of(int(wall), fps)
        if bytes.fromhex(pixels) != rgb(capture, key[1]):
            wrong += 1
            if wrong <= 3:
                print("frame %s of pass %s on port %s: not the capture's" % (key[1], key[0], port))
        arrivals.setdefault(key, {})[port] = int(wall)
    common = sorted(k for k, seen in arrivals.items() if len(seen) == len(ports))
    spreads = sorted(max(seen.values()) - min(seen.values()) for k, seen in arrivals.items() if k in set(common))
    if not spreads:
        print("no frame reached every player's receiver")
        return 1
    p99 = spreads[int(0.99 * (len(spreads) - 1))]
    print("%d players, %d frames at all of them; spread median %.3f ms, 99th percentile %.3f ms, worst %.3f ms; "
          "%d frames not the capture's" % (len(ports), len(spreads), spreads[len(spreads) // 2] / 1e6, p99 / 1e6,
                                          spreads[-1] / 1e6, wrong))
    return 0 if p99 <= 1000000 and wrong == 0 else 1


def nanos(seconds):
    return int(Fraction(seconds) * 10**9)


def follows(log, capture_path, fps, epoch, step_at=None, step="0"):
    fps = int(fps)
    capture = open(capture_path, "rb").read()
    step_at_ns = nanos(step_at) if step_at else None
    counts = {"black before the start": 0, "the capture's": 0, "not the capture's": 0, "not black before the start": 0}
    for line in open(log):
        _, wall, pixels = line.split()
        wall = int(wall)
        if step_at_ns is not None and wall >= step_at_ns:
            if wall < step_at_ns + 10**9:
                continue
            wall += nanos(step)
            counts["after the step"] = counts.get("after the step", 0) + 1
        pass_, frame = frame_of(wall, fps, nanos(epoch))
        black = bytes.fromhex(pixels) == bytes(768)
        if pass_ < 0:
            counts["black before the start" if black else "not black before the start"] += 1
            continue
        key = "the capture's" if bytes.fromhex(pixels) == rgb(capture, frame) else "not the capture's"
        if key != "the capture's" and counts[key] < 3:
            print("frame %d of pass %d: not the capture's" % (frame, pass_))
        counts[key] += 1
    print("; ".join("%d %s" % (n, what) for what, n in counts.items()))
    stepped = step_at_ns is None or counts.get("after the step", 0) > 0
    return 0 if counts["not the capture's"] == 0 and counts["not black before the start"] == 0 and stepped else 1


if __name__ == "__main__":
    if sys.argv[1] == "listen":
        listen(sys.argv[2], sys.argv[3:])
    elif sys.argv[1] == "follows":
        sys.exit(follows(*sys.argv[2:]))
    else:
        sys.exit(check(*sys.argv[2:5]))
