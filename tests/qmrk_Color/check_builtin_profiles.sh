#!/usr/bin/env bash
# The built-in profiles read by tools that share no code with ours: ArgyllCMS's iccdump (which
# reads ICC version 2 only) for class, colour spaces, white and primaries, and LittleCMS's transicc
# for sRGB white -> Lab (100, 0, 0).
set -euo pipefail
dir=$1
fail=0
check() {  # file pattern...
  local f="$dir/$1"; shift
  local out
  out=$(iccdump -v3 "$f" 2>&1) || { echo "iccdump failed on $f"; fail=1; return; }
  for pat in "$@"; do
    if ! grep -qE -- "$pat" <<<"$out"; then echo "$f: expected /$pat/"; fail=1; fi
  done
}
check "Generic Lab Profile.icc" "Device Class *= *Color Space" "Color Space *= *Lab" "Conn\. Space *= *Lab" \
  "Version *= *2\.2" "Generic Lab Profile"
check "Generic XYZ Profile.icc" "Device Class *= *Color Space" "Color Space *= *XYZ" "Conn\. Space *= *XYZ" "Generic XYZ Profile"
check "AdobeRGB1998.icc" "Device Class *= *Display" "Color Space *= *RGB" "Conn\. Space *= *XYZ" "Version *= *2\.1" \
  "Adobe RGB \(1998\)" "0\.609[67]" "0\.3111" "0\.2052|0\.2053" "0\.6256|0\.6257" "0\.1492|0\.1491" "0\.7445|0\.7446" \
  "Curve is gamma of 2\.199"
check "sRGB Profile.icc" "Device Class *= *Display" "Color Space *= *RGB" "sRGB IEC61966-2\.1" "0\.4360|0\.4361" \
  "0\.7168|0\.7169" "0\.9504|0\.9505"
check "ZentaRGB.icc" "Device Class *= *Display" "Color Space *= *RGB" "ZentaRGB" "0\.7976|0\.7977" "0\.7118|0\.7119" \
  "0\.8249" "0\.9642"

# transicc: RGB 255 255 255 through sRGB to Lab D50 (relative colorimetric, the default intent 0 is
# perceptual and matrix profiles have none, so colorimetric is used).
lab=$(printf '255 255 255\n' | transicc -t1 -i "$dir/sRGB Profile.icc" -o '*Lab' -n 2>&1 | grep -Eo 'L\*=[^ ]+ +a\*=[^ ]+ +b\*=[^ ]+' | head -1 || true)
if [ -z "$lab" ]; then
  lab=$(printf '255 255 255\n' | transicc -t1 -i "$dir/sRGB Profile.icc" -o '*Lab' -n 2>&1 | tail -1)
fi
echo "transicc: $lab"
/usr/bin/python3 - "$lab" <<'PY' || fail=1
import re, sys
nums = [float(x) for x in re.findall(r'-?\d+\.\d+', sys.argv[1])]
ok = len(nums) >= 3 and abs(nums[0] - 100) <= 0.01 and abs(nums[1]) <= 0.01 and abs(nums[2]) <= 0.01
print("sRGB white ->", nums[:3], "ok" if ok else "WRONG")
sys.exit(0 if ok else 1)
PY
exit $fail
