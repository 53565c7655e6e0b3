"""follows_music.py RECEIVED CAPTURED: the frames a panel received from the
running demo follow the music. Each received frame must look most like the
frame the capture made at the same rate at about the same point in the music,
and that point must only move forward. "About": the loop drops a frame when it
is late, to stay with the music, and a still stretch of the picture matches
its first frame, so a frame may stand up to 0.6 s (18 frames at 30 fps) from
its place in the count."""
import sys

frames = lambda data: [data[i:i + 1024] for i in range(0, len(data), 1024)]
got, want = frames(open(sys.argv[1], "rb").read()), frames(open(sys.argv[2], "rb").read())
distance = lambda a, b: sum(abs(x - y) for x, y in zip(a, b))
slack = 18
places = []
for k, frame in enumerate(got):
    near = range(max(0, k - 2 * slack), min(len(want), k + 2 * slack + 1))
    places.append(min(near, key=lambda j: (distance(frame, want[j]), j)))
print("music positions of the frames received, in frames at 30 fps:", places, file=sys.stderr)
steady = all(b >= a for a, b in zip(places, places[1:]))
sys.exit(0 if got and steady and all(abs(j - k) <= slack for k, j in enumerate(places)) else 1)
