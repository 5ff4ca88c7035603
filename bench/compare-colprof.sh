#!/bin/bash
# The camera (matrix/power) road of the profile computation against ArgyllCMS's "colprof -ag"
# (gamma + matrix) on the same patches, run in one go on this machine: the chart of N patches
# (bench_CameraProfileRoad's spread chart: a grey-balanced camera with cross-talk and a soft
# shoulder) as ".pix"/".cie" for the road and as a ".ti3" for colprof, each whole program timed by
# wall clock, R runs interleaved so that both meet the same load; medians at the end.
#
#   bench/compare-colprof.sh [-n patches] [-r runs] BUILD [OLD_BUILD]
#
# BUILD (and OLD_BUILD, a build of older code with the same benchmark program) hold
# bench/bench_CameraProfileRoad. With OLD_BUILD its road is timed too, and the largest CIEDE2000
# difference between the old and the new profile over the chart's patches is reported (both read
# by ArgyllCMS's xicclu). ArgyllCMS's profcheck gives each profile's own error on the chart.
# Needs the Debian package argyll (colprof, xicclu, profcheck) and /usr/bin/python3.
set -euo pipefail

patches=570
runs=5
while getopts "n:r:" option; do
    case $option in
        n) patches=$OPTARG ;;
        r) runs=$OPTARG ;;
        *) echo "usage: $0 [-n patches] [-r runs] BUILD [OLD_BUILD]" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "usage: $0 [-n patches] [-r runs] BUILD [OLD_BUILD]" >&2; exit 2; }
new=$(realpath "$1")/bench/bench_CameraProfileRoad
old=""
[ $# -ge 2 ] && old=$(realpath "$2")/bench/bench_CameraProfileRoad
for tool in colprof xicclu profcheck; do
    command -v $tool > /dev/null || { echo "$tool is missing: apt-get install argyll" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export QT_QPA_PLATFORM=offscreen
"$new" --ti3 "$patches" chart.ti3

# Milliseconds of wall time of one command, its output kept in a log.
timed() {
    local start end
    start=$(date +%s%N)
    "$@" > log.txt 2>&1 || { cat log.txt >&2; echo "failed: $*" >&2; exit 1; }
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}
median() { tr ' ' '\n' | grep . | sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

newTimes="" oldTimes="" argyllTimes=""
echo "$patches patches, $runs runs (milliseconds of wall time, whole programs)"
for ((run = 1; run <= runs; ++run)); do
    t=$(timed "$new" --profile "$patches" "$work/new.icc"); newTimes+=" $t"; line="run $run: road $t"
    if [ -n "$old" ]; then
        t=$(timed "$old" --profile "$patches" "$work/old.icc"); oldTimes+=" $t"; line+=", old road $t"
    fi
    t=$(timed colprof -ag -qm -O argyll.icc chart); argyllTimes+=" $t"; line+=", colprof -ag $t"
    echo "$line"
done
echo "median: road $(echo $newTimes | median)${old:+, old road $(echo $oldTimes | median)}, colprof -ag $(echo $argyllTimes | median)"

echo "each profile's error on the chart (ArgyllCMS profcheck, CIEDE2000):"
for profile in new.icc ${old:+old.icc} argyll.icc; do
    echo "  $profile: $(profcheck -k chart.ti3 $profile 2>&1 | tail -1)"
done

if [ -n "$old" ]; then
    # The device values of the chart through both profiles, then CIEDE2000 between them.
    awk '/^BEGIN_DATA$/ {on = 1; next} /^END_DATA$/ {on = 0} on {print $2, $3, $4}' chart.ti3 > device.txt
    xicclu -ff -ir -pl -s 100 old.icc < device.txt | grep '\[Lab\]' | sed 's/.*->//; s/\[Lab\]//' > old.txt
    xicclu -ff -ir -pl -s 100 new.icc < device.txt | grep '\[Lab\]' | sed 's/.*->//; s/\[Lab\]//' > new.txt
    /usr/bin/python3 - old.txt new.txt << 'EOF'
import math, sys

def de2000(p, q):
    # CIEDE2000 as published (Sharma, Wu, Dalal 2005).
    (L1, a1, b1), (L2, a2, b2) = p, q
    Cb = (math.hypot(a1, b1) + math.hypot(a2, b2)) / 2
    G = 0.5 * (1 - math.sqrt(Cb**7 / (Cb**7 + 25.0**7)))
    a1, a2 = (1 + G) * a1, (1 + G) * a2
    C1, C2 = math.hypot(a1, b1), math.hypot(a2, b2)
    h1 = math.degrees(math.atan2(b1, a1)) % 360 if C1 else 0.0
    h2 = math.degrees(math.atan2(b2, a2)) % 360 if C2 else 0.0
    dh = 0.0 if C1 * C2 == 0 else (h2 - h1 + 180) % 360 - 180
    dH = 2 * math.sqrt(C1 * C2) * math.sin(math.radians(dh / 2))
    if C1 * C2 == 0: H = h1 + h2
    elif abs(h1 - h2) <= 180: H = (h1 + h2) / 2
    else: H = (h1 + h2 + 360) / 2 if h1 + h2 < 360 else (h1 + h2 - 360) / 2
    T = (1 - 0.17 * math.cos(math.radians(H - 30)) + 0.24 * math.cos(math.radians(2 * H))
         + 0.32 * math.cos(math.radians(3 * H + 6)) - 0.20 * math.cos(math.radians(4 * H - 63)))
    Lb, Cp = (L1 + L2) / 2, (C1 + C2) / 2
    SL = 1 + 0.015 * (Lb - 50)**2 / math.sqrt(20 + (Lb - 50)**2)
    SC, SH = 1 + 0.045 * Cp, 1 + 0.015 * Cp * T
    RT = -math.sin(math.radians(60 * math.exp(-((H - 275) / 25)**2))) * 2 * math.sqrt(Cp**7 / (Cp**7 + 25.0**7))
    l, c, h = (L2 - L1) / SL, (C2 - C1) / SC, dH / SH
    return math.sqrt(l * l + c * c + h * h + RT * c * h)

old = [tuple(map(float, line.split())) for line in open(sys.argv[1])]
new = [tuple(map(float, line.split())) for line in open(sys.argv[2])]
d = [de2000(p, q) for p, q in zip(old, new)]
print("old against new profile over the %d patches: CIEDE2000 mean %.4f, max %.4f" % (len(d), sum(d) / len(d), max(d)))
EOF
fi
