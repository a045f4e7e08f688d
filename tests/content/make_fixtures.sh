#!/bin/sh
# Builds the content tests' fixtures into $1 (run by the build, on the build host):
# archives made by the 7-Zip command line and tiny pictures made by ImageMagick,
# with the inputs they came from, so each test compares against known bytes.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=$1
rm -rf "$out"
mkdir -p "$out/archive-input/nested/deeper" "$out/pictures"
cd "$out/archive-input"

# Letters from a four-letter alphabet, then the same 40000 again: the match lies
# further back than 32 KiB, which only the 64 KiB variant can reach.
awk 'BEGIN { srand(7); for (i = 0; i < 40000; i++) printf "%c", substr("acgt", int(rand() * 4) + 1, 1) }' > half.txt
cat half.txt half.txt half.txt > long.txt
rm half.txt
head -c 200000 /dev/zero > zeros.bin
printf 'Hello' > small.txt
printf '{"nested": true}\n' > nested/deeper/data.json
7zz a -tzip -mm=Deflate64 -mx=9 ../deflate64.zip . > /dev/null
7zz a -tzip -mm=Deflate -mx=9 ../deflate.zip . > /dev/null

# Pictures from raw pixels (RGBA, top row first); the tests hold the same pixels.
cd "$out/pictures"
px() { printf "$1" > "$2"; }
# 3 x 2: red, half-transparent green, blue / white, quarter-opaque grey, transparent black
px '\377\000\000\377\000\377\000\200\000\000\377\377\377\377\377\377\200\200\200\100\000\000\000\000' rgba.raw
convert -size 3x2 -depth 8 rgba:rgba.raw -strip png32:picture.png
convert -size 3x2 -depth 8 rgba:rgba.raw picture.ico
convert -size 3x2 -depth 8 rgba:rgba.raw -alpha off bmp3:picture.bmp
# A flat colour survives the lossy format within a step or two.
convert -size 8x8 xc:'rgb(200,100,50)' -quality 100 picture.jpg
# Two frames: all four pixels, then one pixel at (1,0) drawn over the first.
px '\377\000\000\377\000\377\000\377\000\000\377\377\377\377\377\377' frame1.raw
px '\000\000\000\377' frame2.raw
convert -dispose none -depth 8 -delay 10 -size 2x2 rgba:frame1.raw \
        -delay 20 \( -size 1x1 rgba:frame2.raw -repage 2x2+1+0 \) animated.gif
rm -f ./*.raw
# A frame of 4 x 4 (red at its top left 2 x 2, blue elsewhere) on a canvas
# made 2 x 2 afterwards: only the red part lands on it.
convert -size 4x4 xc:blue -fill red -draw 'rectangle 0,0 1,1' oversized.gif
python3 - oversized.gif <<'PY'
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
data[6:10] = bytes([2, 0, 2, 0])  # the logical screen's width and height
open(sys.argv[1], 'wb').write(data)
PY
# Progressive JPEGs, and the same with their last scan repeated: each scan
# passes over the whole frame however few bytes it holds. A thousand scans are
# too many for any frame; 150 are allowed over a megapixel, not over four.
convert -size 1024x1024 xc:'rgb(120,130,140)' -colorspace Gray -interlace JPEG -quality 90 progressive.jpg
convert -size 2048x2048 xc:'rgb(120,130,140)' -colorspace Gray -interlace JPEG -quality 90 progressive-large.jpg
python3 - <<'PY'
def repeat_last_scan(source, target, times):
    data = open(source, 'rb').read()
    end = data.rindex(b'\xff\xd9')              # the end of the image
    last = data.rindex(b'\xff\xda', 0, end)     # the start of its last scan
    open(target, 'wb').write(data[:end] + data[last:end] * times + data[end:])
repeat_last_scan('progressive.jpg', 'many-scans.jpg', 1000)
repeat_last_scan('progressive.jpg', '150-scans.jpg', 140)
repeat_last_scan('progressive-large.jpg', '150-scans-large.jpg', 140)
PY
rm progressive-large.jpg
# PNG pictures of every colour type, depth and interlacing that matter, written
# sample by sample with the pixels a decoder must give for them.
python3 "$here/make_png_fixtures.py" "$out/pictures"
