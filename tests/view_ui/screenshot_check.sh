#!/bin/sh
# Starts the real SQ-5 under a virtual X display with a pattern file, lets
# the main window grab itself after the second start-up phase, and checks
# that the picture is not blank (more than a few distinct colours). An
# optional fourth argument is the language (1 Japanese, 2 English, 3
# Chinese) written into the settings file first.
set -eu
program=$1
pattern=$2
work=$3
language=${4:-}
rm -rf "$work"
mkdir -p "$work"
# The program, its bundles, help pages and model table in a folder of their
# own, so that its settings file is written there. The programs are linked
# rather than copied (a sanitizer build's are some hundred megabytes each)
# and copied only where the file system refuses a link; data files are
# copied, as the program may write them.
for path in "$(dirname "$program")"/*; do
  if [ -f "$path" ] && [ -x "$path" ]; then
    ln "$path" "$work"/ 2>/dev/null || cp "$path" "$work"/
  else
    cp -r "$path" "$work"/ 2>/dev/null || true
  fi
done
rm -f "$work/SQ-5v5.INI"
if [ -n "$language" ]; then
  printf '[LANG]\nLANG_SEL=%s\n' "$language" > "$work/SQ-5v5.INI"
fi
# Home, configuration and cache folders of its own: no settings, instance
# counter or data folder of another run is seen.
mkdir -p "$work/home"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
shot="$work/main_window.png"
SQ5_SCREENSHOT="$shot" timeout 90 xvfb-run -a -s "-screen 0 1600x1000x24" \
  "$work/SQ-5" "$pattern" || true
if [ ! -s "$shot" ]; then
  echo "no screenshot written"
  exit 1
fi
python3 - "$shot" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
pos, idat, width, height, colour = 8, b'', 0, 0, 0
while pos < len(data):
    length, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b'IHDR':
        width, height, depth, colour = struct.unpack('>IIBB', body[:10])
    elif kind == b'IDAT':
        idat += body
    pos += 12 + length
raw = zlib.decompress(idat)
bpp = {2: 3, 6: 4}.get(colour, 4)
stride = width * bpp
prev = bytearray(stride)
colours = set()
for row in range(height):
    kind = raw[row * (stride + 1)]
    line = bytearray(raw[row * (stride + 1) + 1:(row + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - bpp] if i >= bpp else 0
        b = prev[i]
        c = prev[i - bpp] if i >= bpp else 0
        if kind == 1: line[i] = (line[i] + a) & 255
        elif kind == 2: line[i] = (line[i] + b) & 255
        elif kind == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    prev = line
    if row % 2 == 0:
        for x in range(0, stride, bpp * 2):
            colours.add(bytes(line[x:x + 3]))
print(f'{width}x{height}, {len(colours)} colours')
sys.exit(0 if width > 400 and height > 300 and len(colours) > 8 else 1)
PY
