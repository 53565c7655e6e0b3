#!/usr/bin/env bash
# The video encoder's speed for an upload: today's --video settings against
# the ones the capture tool had before (x264's medium preset at -crf 16, for
# every size), side by side in one run on the same cores.
#   bash bench/video.sh CAPTURE [SOUNDTRACK.mp3]
#   BARS=40:43 by default; BARS= (empty) for the whole run. SIZE=2160 FPS=60
#   CORES=0,1 (taskset: the cores both encodes run on).
# The earlier settings get the same frames from --raw on standard input and
# the soundtrack's same span from the MP3; the new ones are the tool's own
# --video. Prints each one's wall time, the file's size and the ratio.
set -eu
capture=$1
soundtrack=${2:-$(dirname "$0")/../assets/soundtrack.mp3}
bars=${BARS-40:43}
size=${SIZE:-2160}
fps=${FPS:-60}
cores=${CORES:-0,1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

range=()
span=()
if [ -n "$bars" ]; then
  range=(--bars "$bars")
  first=${bars%%:*}
  last=${bars##*:}
  # A bar is 81408 sample frames at 44100 Hz.
  span=(-ss "$(awk -v b="$first" 'BEGIN {printf "%.6f", b * 81408 / 44100}')"
        -t "$(awk -v n="$((last - first + 1))" 'BEGIN {printf "%.6f", n * 81408 / 44100}')")
fi

"$capture" --fps "$fps" "${range[@]}" --raw "$work/frames.raw"
frames=$(($(stat -c %s "$work/frames.raw") / 1024))

# seconds COMMAND...: the wall time of the command, to the millisecond.
seconds() {
  local start end
  start=$(date +%s%N)
  "$@"
  end=$(date +%s%N)
  awk -v ns="$((end - start))" 'BEGIN {printf "%.1f", ns / 1e9}'
}

earlier() {
  taskset -c "$cores" ffmpeg -hide_banner -loglevel error -nostdin -y \
    -f rawvideo -pixel_format bgr0 -video_size 16x16 -framerate "$fps" -i "$work/frames.raw" \
    "${span[@]}" -i "$soundtrack" -map 0:v -map 1:a -shortest \
    -vf "scale=$size:$size:flags=neighbor:out_color_matrix=bt709" \
    -c:v libx264 -crf 16 -pix_fmt yuv420p -colorspace bt709 -color_primaries bt709 -color_trc bt709 \
    -c:a aac -b:a 256k -movflags +faststart -f mp4 "$work/earlier.mp4"
}

now() {
  taskset -c "$cores" "$capture" --fps "$fps" "${range[@]}" --size "$size" --video "$work/now.mp4"
}

echo "glowtessera-capture --video, ${bars:-the whole run} ($frames frames) at $fps fps, $size x $size, on cores $cores"
earlier_s=$(seconds earlier)
now_s=$(seconds now)
printf "%-34s %9s %14s\n" "settings" "wall (s)" "file (bytes)"
printf "%-34s %9s %14s\n" "earlier: medium, -crf 16" "$earlier_s" "$(stat -c %s "$work/earlier.mp4")"
printf "%-34s %9s %14s\n" "now: the tool's --video" "$now_s" "$(stat -c %s "$work/now.mp4")"
awk -v a="$earlier_s" -v b="$now_s" -v f="$frames" -v r="$fps" 'BEGIN {
  printf "ratio %.1f x; now %.0f frames a second, %.2f x real time\n", a / b, f / b, f / r / b }'
