#!/usr/bin/env bash
# Reference data of the ColorSync bridge tests, made with ArgyllCMS, LittleCMS and NumPy:
#   lut16.icc, trc22.icc    LittleCMS-made version 2 profiles (make_lut16.c)
#   lut16_curves.txt        their A2B0 input and output tables as iccdump -v3 prints them
#   xicclu_refs.txt         conversions of argyll-ref's sRGB.icm and ClayRGB1998.icm by xicclu
#                           (relative colorimetric): kind, three inputs, three outputs
#   matrix_ref.txt          the inverse of trc22.icc's colorant matrix, row by row
# The profiles are made only when missing (LittleCMS stamps the date into them): delete them
# after changing make_lut16.c.
set -euo pipefail
cd "$(dirname "$0")"
ref=/usr/share/color/argyll/ref
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if [ ! -f lut16.icc ] || [ ! -f trc22.icc ]; then
  cc -O1 make_lut16.c -llcms2 -lm -o "$tmp/make_lut16"
  "$tmp/make_lut16" lut16.icc trc22.icc
fi

iccdump -v3 -t A2B0 lut16.icc | awk '
  /Input table:/ {t = "in"; next}
  /Output table:/ {t = "out"; next}
  /CLUT table:/ {t = ""; next}
  t != "" && $1 ~ /^[0-9]+:$/ {sub(":", "", $1); print t, $1, $2, $3, $4}' > lut16_curves.txt

points="$tmp/points"
for r in 0 0.3 0.7 1; do for g in 0 0.3 0.7 1; do for b in 0 0.3 0.7 1; do
  echo "$r $g $b"; done; done; done > "$points"
lu() { xicclu -v0 -ir "$@"; }
{
  for p in sRGB ClayRGB1998; do
    paste -d' ' "$points" <(lu -ff -pl "$ref/$p.icm" < "$points") | sed "s/^/${p}_lab /"
    paste -d' ' "$points" <(lu -ff -px "$ref/$p.icm" < "$points") | sed "s/^/${p}_xyz /"
  done
  # In-gamut Lab colours of sRGB into ClayRGB1998, and back to Lab through it.
  lu -ff -pl "$ref/sRGB.icm" < "$points" > "$tmp/lab"
  lu -fb -pl "$ref/ClayRGB1998.icm" < "$tmp/lab" > "$tmp/clay"
  paste -d' ' "$tmp/lab" "$tmp/clay" | sed "s/^/lab2clay /"
  paste -d' ' "$tmp/lab" <(lu -ff -pl "$ref/ClayRGB1998.icm" < "$tmp/clay") | sed "s/^/lab2clay2lab /"
  paste -d' ' "$points" "$tmp/clay" | sed "s/^/srgb2clay /"
} > xicclu_refs.txt

# The inverse of trc22.icc's colorant matrix (rows rXYZ, gXYZ, bXYZ) by NumPy.
/usr/bin/python3 - <<'PY' > matrix_ref.txt
import struct
import numpy as np
data = open("trc22.icc", "rb").read()
count = struct.unpack(">I", data[128:132])[0]
tags = {}
for i in range(count):
    sig, off, size = struct.unpack(">4sII", data[132 + 12 * i:144 + 12 * i])
    tags[sig.decode()] = data[off:off + size]
rows = [[v / 65536.0 for v in struct.unpack(">3i", tags[t][8:20])] for t in ("rXYZ", "gXYZ", "bXYZ")]
print(" ".join("%.12g" % v for v in np.linalg.inv(np.array(rows)).flatten()))
PY
