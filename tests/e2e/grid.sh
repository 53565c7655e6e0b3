# The demo's grid judged from screenshots: sourced by lib.sh and by
# tests/windows/check.sh.

demo_window() { xdotool search --name '^glowtessera' | head -n1; }

# cell_spread IMAGE CELL: 0 when every CELL x CELL square of IMAGE is one colour.
cell_spread() {
  convert "$1" -crop "$2x$2" +repage \
    -format "%[fx:maxima.r-minima.r+maxima.g-minima.g+maxima.b-minima.b]\n" info: | sort -u
}

# screen_grid SHOT GRID: a full-screen SHOT judged where the demo places its
# grid, centred with cells of a whole pixel count (written to GRID). Prints
# "SIDE CELL SPREAD BARS COLOURS": the grid's side and cell in pixels, the
# widest spread of a cell (0: each one colour), the brightest of what lies
# around the grid (0: black bars) and how many colours the grid shows.
screen_grid() {
  local shot=$1 grid=$2 width height cell side left top spread bars colours
  read -r width height < <(identify -format "%w %h" "$shot")
  cell=$(((width < height ? width : height) / 16))
  side=$((16 * cell))
  left=$(((width - side) / 2))
  top=$(((height - side) / 2))
  convert "$shot" -crop "${side}x${side}+$left+$top" +repage "$grid"
  spread=$(cell_spread "$grid" "$cell" | sort -g | tail -n1)
  bars=$(convert "$shot" -fill black -draw "rectangle $left,$top $((left + side - 1)),$((top + side - 1))" \
    -format "%[fx:maxima.r+maxima.g+maxima.b]" info:)
  colours=$(convert "$grid" -format "%k" info:)
  echo "$side $cell $spread $bars $colours"
}
