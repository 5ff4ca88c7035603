#!/usr/bin/env bash
# The built-in profiles read by tools that share no code with ours: ArgyllCMS's iccdump (which
# reads ICC version 2 only) for class, colour spaces, white and primaries, and LittleCMS's transicc
# for sRGB white -> Lab (100, 0, 0).
set -euo pipefail
dir=$1
fail=0

dump() { iccdump -v3 "$dir/$1" 2>&1; }

header() {  # file pattern...
  local f=$1; shift
  local out
  out=$(dump "$f") || { echo "iccdump failed on $f"; fail=1; return; }
  for pat in "$@"; do
    grep -qE -- "$pat" <<<"$out" || { echo "$f: expected /$pat/"; fail=1; }
  done
}

xyz() {  # file tag X Y Z [tolerance]: the tag's first XYZ number triple, within 1e-4 by default
  local f=$1 tag=$2
  local line
  line=$(dump "$f" | awk -v t="'$tag'" '$1 == "sig" && $2 == t {found = 1} found && !done && $1 == "0:" {print; done = 1}')
  /usr/bin/python3 - "$f" "$tag" "$line" "$3" "$4" "$5" "${6:-1e-4}" <<'PY' || fail=1
import re, sys
f, tag, line = sys.argv[1:4]
want = [float(v) for v in sys.argv[4:7]]
tol = float(sys.argv[7])
got = [float(v) for v in re.findall(r'-?\d+\.\d+', line)[:3]]
ok = len(got) == 3 and all(abs(a - b) <= tol for a, b in zip(got, want))
if not ok:
    print(f"{f} {tag}: iccdump reads {got}, expected {want}")
sys.exit(0 if ok else 1)
PY
}

header "Generic Lab Profile.icc" "Device Class *= *Color Space" "Color Space *= *Lab" "Conn\. Space *= *Lab" \
  "Version *= *2\.2" "Generic Lab Profile"
header "Generic XYZ Profile.icc" "Device Class *= *Color Space" "Color Space *= *XYZ" "Conn\. Space *= *XYZ" \
  "Version *= *2\.2" "Generic XYZ Profile"
header "AdobeRGB1998.icc" "Device Class *= *Display" "Color Space *= *RGB" "Conn\. Space *= *XYZ" "Version *= *2\.1" \
  "Adobe RGB \(1998\)" "Curve is gamma of 2\.19921875"
header "sRGB Profile.icc" "Device Class *= *Display" "Color Space *= *RGB" "Conn\. Space *= *XYZ" "Version *= *2\.1" \
  "sRGB IEC61966-2\.1"
header "ZentaRGB.icc" "Device Class *= *Display" "Color Space *= *RGB" "Conn\. Space *= *XYZ" "Version *= *2\.1" \
  "ZentaRGB" "Creator *= *'qmrk'"

xyz "Generic Lab Profile.icc" wtpt 0.964203 1.0 0.824905
xyz "Generic XYZ Profile.icc" wtpt 0.964203 1.0 0.824905
xyz "AdobeRGB1998.icc" wtpt 0.950455 1.0 1.089050
xyz "AdobeRGB1998.icc" rXYZ 0.609741 0.311111 0.019470
xyz "AdobeRGB1998.icc" gXYZ 0.205276 0.625671 0.060867
xyz "AdobeRGB1998.icc" bXYZ 0.149185 0.063217 0.744568
# sRGB: the HP/Microsoft profile's colorants came from another D50 and adaptation; LittleCMS's
# Bradford from the IEC primaries lands within 2e-4 of them.
xyz "sRGB Profile.icc" wtpt 0.950455 1.0 1.089050
xyz "sRGB Profile.icc" rXYZ 0.436066 0.222488 0.013916 2e-4
xyz "sRGB Profile.icc" gXYZ 0.385147 0.716873 0.097076 2e-4
xyz "sRGB Profile.icc" bXYZ 0.143066 0.060608 0.714096 2e-4
xyz "ZentaRGB.icc" wtpt 0.964203 1.0 0.824905
xyz "ZentaRGB.icc" rXYZ 0.797668 0.288040 0.0
xyz "ZentaRGB.icc" gXYZ 0.135193 0.711884 0.0
xyz "ZentaRGB.icc" bXYZ 0.031342 0.000092 0.824905

# transicc: RGB 255 255 255 through sRGB to Lab D50, relative colorimetric.
lab=$(printf '255 255 255\n' | transicc -t1 -i "$dir/sRGB Profile.icc" -o '*Lab' -n 2>&1 | tail -1)
/usr/bin/python3 - "$lab" <<'PY' || fail=1
import re, sys
nums = [float(x) for x in re.findall(r'-?\d+\.\d+', sys.argv[1])]
ok = len(nums) >= 3 and abs(nums[0] - 100) <= 0.01 and abs(nums[1]) <= 0.01 and abs(nums[2]) <= 0.01
print("transicc: sRGB white ->", nums[:3], "ok" if ok else "WRONG")
sys.exit(0 if ok else 1)
PY
exit $fail
