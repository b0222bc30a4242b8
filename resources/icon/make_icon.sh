#!/usr/bin/env bash
# Draws the program's icon, a folded sheet with a zip fastener (an archive)
# over a small picture of a mountain lake, and writes tarnwick.ico beside
# this script with every size Windows asks for, 32-bit with alpha; the
# 256-pixel image is stored PNG-compressed.
#
# The drawing is made for a 256-unit square whose outlines fall on whole
# multiples of 16 units, so that at 16 and 32 pixels every straight edge
# lies on a pixel boundary and stays sharp. Outlines are strokes of a whole
# number of pixels at each size, their paths moved inwards by half a stroke.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# ImageMagick's own convert: the first one on PATH may be a wrapper.
convert=/usr/bin/convert
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The MVG drawing of the icon at SIZE pixels with outlines of LINE pixels.
drawing() {
  awk -v size="$1" -v line="$2" '
  # ImageMagick puts pixel centres at whole coordinates and fills every pixel
  # whose centre a polygon touches, so a filled area of [x0, x1) pixels is
  # the polygon from x0 to x1 - 1 after the half-pixel shift: move each edge
  # of a rectangle inwards by half a pixel.
  function rect(x0, y0, x1, y1, colour) {
    printf "fill %s polygon %.3f,%.3f %.3f,%.3f %.3f,%.3f %.3f,%.3f\n", colour,
           x0 + h, y0 + h, x1 - h, y0 + h, x1 - h, y1 - h, x0 + h, y1 - h
  }
  BEGIN {
    k = size / 256               # pixels per unit
    h = 0.5 / k                  # half a pixel, in units
    d = line * h                 # half an outline, in units
    r2 = sqrt(2)
    ink = "#37474F"; paper = "#FFFFFF"; fold = "#CFD8DC"
    sky = "#4FC3F7"; sun = "#FFC107"; hill = "#43A047"; far = "#2E7D32"
    lake = "#0277BD"; zip = "#FB8C00"
    # With the half-pixel shift, unit multiples of 16 are pixel edges.
    printf "viewbox 0 0 %d %d\n", size, size
    printf "affine %.6f 0 0 %.6f -0.5 -0.5\n", k, k
    printf "stroke-linejoin miter\n"

    # The sheet with its cut corner.
    printf "fill %s stroke %s stroke-width %.4f\n", paper, ink, 2 * d
    printf "polygon %.3f,%.3f %.3f,%.3f %.3f,%.3f %.3f,%.3f %.3f,%.3f\n",
           32 + d, 16 + d, 160 + d - d * r2, 16 + d, 224 - d, 80 - d + d * r2, 224 - d, 240 - d, 32 + d, 240 - d
    printf "stroke none\n"

    # The zip fastener down the middle of the sheet: teeth left and right of
    # its centre line in turn, then the slider.
    for (row = 0; row < 4; ++row) {
      x = (row % 2) ? 128 : 112; y = 32 + 16 * row
      rect(x, y, x + 16, y + 16, zip)
    }
    rect(104, 96, 152, 112, ink)

    # The picture: sky, sun, two hills, the lake.
    rect(64, 128, 192, 208, sky)
    printf "fill %s circle 168,148 168,%.3f\n", sun, 148 + 12
    printf "fill %s polygon 120,192 152,156 %.3f,%.3f %.3f,192\n", far, 192 - h, 184 + h, 192 - h
    printf "fill %s polygon %.3f,192 %.3f,%.3f 96,148 136,192\n", hill, 64 + h, 64 + h, 186
    rect(64, 192, 192, 208, lake)

    # The folded-over corner, drawn last so its outline lies on top.
    printf "fill %s stroke %s stroke-width %.4f\n", fold, ink, 2 * d
    printf "polygon %.3f,%.3f %.3f,%.3f %.3f,%.3f\n", 160 + d, 16 + d * r2, 160 + d, 80 - d, 224 - d * r2, 80 - d
  }'
}

images=()
for size in 16 20 24 32 40 48 64 256; do
  case $size in
    16|20|24|32) line=1 ;;
    40|48|64) line=2 ;;
    256) line=6 ;;
  esac
  drawing "$size" "$line" >"$work/$size.mvg"
  "$convert" -size "${size}x${size}" xc:none -draw "$(cat "$work/$size.mvg")" "PNG32:$work/$size.png"
  images+=("$work/$size.png")
done

# ImageMagick stores an image of 256 pixels as PNG and smaller ones as
# 32-bit bitmaps with an alpha channel.
"$convert" "${images[@]}" "$here/tarnwick.ico"
echo "wrote $here/tarnwick.ico"
