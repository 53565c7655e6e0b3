"""heard_sync.py: how far the picture a panel receives is from the music a sink
plays, measured from outside on the monotonic clock.

  heard_sync.py now                 the monotonic clock, in seconds
  heard_sync.py clocks              the monotonic clock and the wall clock (Unix
                                    seconds), read together
  heard_sync.py offsets REC SOUNDTRACK.raw EPOCH FROM TO
                                    the music REC holds against the wall clock:
                                    every 0.1 s from FROM to TO (monotonic
                                    seconds), "time ms" lines: how far the frame
                                    played then is ahead of (now - EPOCH) x 44100,
                                    taken round the soundtrack's length
  heard_sync.py frames PORT OUT     the ddp frames that arrive: "time mean" lines
                                    (arrival, mean of the frame's bytes), until
                                    none has come for 3 s (30 s for the first:
                                    a demo under a virtual display starts slowly)
  heard_sync.py record OUT          raw PCM from standard input (parec) into
                                    OUT.raw, and "time frames" lines (read, sample
                                    frames so far) into OUT.times
  heard_sync.py compare FRAMES REC SOUNDTRACK.raw FPS STARTED
                                    the picture's lead on the sound at each beat
                                    flash, one "ms" line each, and their median;
                                    the demo started playing at about STARTED

The demo flashes white on every beat (20352 sample frames) on the first frame at
or after it: a frame whose mean jumps is a flash, counted from the middle of its
frame. The recording's frames are placed on the clock by the earliest of the
reads that held them, in the half second after the moment asked about (a null
sink hands its monitor a whole cycle at once, so this is as fine as the sink's
cycle: 5.8 ms with a 10 ms recorder; and a sink on a busy machine that skips
cycles, so that the music is heard later from then on, is followed there), and
found in the decoded soundtrack by their bytes, a second at a time, near where
the music should be by then (the sinks run at the soundtrack's rate and volume,
so they play it as it is, to within the rounding of a server that mixes in
floats).
The first flash is the intro's, on bar 8 (nothing flashes before it, so each
run must be recorded from before then); each later flash is matched to the beat
nearest to where the picture stood then, as the lead before says."""
import socket
import statistics
import struct
import sys
import time

RATE = 44100
BEAT = 20352
FRAME_BYTES = 4
FLASH_JUMP = 20  # a rise of the frame's mean byte value from the frame before
FIRST_FLASH = 8 * 16 * 5088  # the intro, bar 8: the script's first beat flash


def frames(port, out):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", int(port)))
    s.settimeout(30)
    with open(out, "w") as log:
        try:
            while True:
                data = s.recv(4096)
                at = time.monotonic()
                s.settimeout(3)
                pixels = data[10:]
                if pixels:
                    log.write("%.6f %.2f\n" % (at, sum(pixels) / len(pixels)))
                    log.flush()
        except socket.timeout:
            pass


def record(out):
    total = 0
    with open(out + ".raw", "wb") as raw, open(out + ".times", "w") as times:
        while True:
            data = sys.stdin.buffer.read1(65536)
            if not data:
                break
            at = time.monotonic()
            raw.write(data)
            total += len(data)
            times.write("%.6f %d\n" % (at, total // FRAME_BYTES))
            times.flush()


def find_piece(piece, soundtrack, expected):
    """Where a recorded piece starts in the soundtrack, in sample frames, or
    None: the place nearest to `expected` (the music repeats itself) where a
    short run of its bytes is found exactly and the whole piece within a step
    of each sample value (a server that mixes in floats may round)."""
    low = max(0, (expected - 2 * RATE) * FRAME_BYTES)
    high = (expected + 3 * RATE) * FRAME_BYTES + len(piece)
    found = set()
    for probe_at in range(0, len(piece) - 64, 4096):
        probe = piece[probe_at:probe_at + 64]
        at = soundtrack.find(probe, low + probe_at, high)
        while at >= 0:
            start = at - probe_at
            if at % FRAME_BYTES == 0 and start not in found and close(piece, soundtrack[start:start + len(piece)]):
                found.add(start)
            at = soundtrack.find(probe, at + 1, high)
        if found:
            return min(found, key=lambda start: abs(start // FRAME_BYTES - expected)) // FRAME_BYTES
    return None


def close(a, b):
    if len(a) != len(b):
        return False
    count = len(a) // 2
    return all(abs(x - y) <= 2 for x, y in zip(struct.unpack("<%dh" % count, a), struct.unpack("<%dh" % count, b)))


def recorded_at(reads, at):
    """The recorded frame played at monotonic time `at`, from the reads (time,
    frames so far) in the half second after it: a sink that skipped cycles
    before then plays its music later, and its monitor has no frames for it."""
    after = [read for read in reads if at <= read[0] <= at + 0.5] or [read for read in reads if read[0] >= at][:1]
    origin = min(read_at - count / RATE for read_at, count in after or reads[-1:])
    return (at - origin) * RATE


def heard_clock(recording, soundtrack, started, piece_frames=RATE):
    """Pieces (from, to, shift): recorded frames from..to played soundtrack
    frames shift on from them; and the reads, to place recorded frames on the
    clock. The music started at about `started` and plays less than half a
    second behind it. Music whose frames are repeated or dropped now and then
    (kept on the wall clock) is found in pieces shorter than the stretch
    between two of them."""
    reads = [tuple(map(float, line.split())) for line in open(recording + ".times")]
    origin = min(at - count / RATE for at, count in reads)  # where to look first
    pcm = open(recording + ".raw", "rb").read()
    pieces = []
    for first in range(0, len(pcm) // FRAME_BYTES - piece_frames, piece_frames):
        piece = pcm[first * FRAME_BYTES:(first + piece_frames) * FRAME_BYTES]
        if piece.count(0) > len(piece) // 2:
            continue  # silence is found anywhere
        expected = int((origin + first / RATE - started - 0.2) * RATE) % (len(soundtrack) // FRAME_BYTES)
        start = find_piece(piece, soundtrack, expected)
        if start is not None:
            pieces.append((first, first + piece_frames, start - first))
    return pieces, reads


def heard_at(pieces, reads, at):
    """The soundtrack frame played at `at`, by the nearest piece found within
    two seconds (a quiet second is not looked for: it could be anywhere)."""
    recorded = recorded_at(reads, at)
    distance = lambda piece: max(piece[0] - recorded, recorded - piece[1], 0)
    near = [piece for piece in pieces if distance(piece) <= 2 * RATE]
    if not near:
        return None
    return recorded + min(near, key=distance)[2]


def compare(frames_log, recording, soundtrack_raw, fps, started):
    shown = [tuple(map(float, line.split())) for line in open(frames_log)]
    pieces, reads = heard_clock(recording, open(soundtrack_raw, "rb").read(), float(started))
    leads = []
    for (_, before), (at, mean) in zip(shown, shown[1:]):
        if mean - before < FLASH_JUMP:
            continue
        heard = heard_at(pieces, reads, at - 0.5 / float(fps))
        if heard is None and not leads:
            print("the first beat flash is not in the recording", file=sys.stderr)
            sys.exit(1)
        if heard is None:
            continue
        # The first flash is the intro's first beat; every later one the beat
        # nearest to where the picture stood on it by then.
        reference = leads[0] / 1000 * RATE if leads else FIRST_FLASH - heard
        beat = round((heard + reference) / BEAT) * BEAT
        leads.append((beat - heard) / RATE * 1000)
    for lead in leads:
        print("%.1f" % lead)
    if len(leads) < 10:
        print("only %d beat flashes were heard (%d pieces of the recording found)" % (len(leads), len(pieces)),
              file=sys.stderr)
        sys.exit(1)
    print("median %.1f ms over %d beats" % (statistics.median(leads), len(leads)))


def offsets(recording, soundtrack_raw, epoch, start, end):
    soundtrack = open(soundtrack_raw, "rb").read()
    length = len(soundtrack) // FRAME_BYTES
    pieces, reads = heard_clock(recording, soundtrack, float(epoch), 800)
    at = float(start)
    while at < float(end):
        heard = heard_at(pieces, reads, at)
        if heard is not None:
            ahead = (heard - (at - float(epoch)) * RATE) % length
            if ahead > length / 2:
                ahead -= length
            print("%.3f %.3f" % (at, ahead / RATE * 1000))
        at += 0.1


def now():
    print("%.6f" % time.monotonic())


def clocks():
    print("%.6f %.6f" % (time.monotonic(), time.time()))


if __name__ == "__main__":
    {"frames": frames, "record": record, "compare": compare, "offsets": offsets, "now": now,
     "clocks": clocks}[sys.argv[1]](*sys.argv[2:])
