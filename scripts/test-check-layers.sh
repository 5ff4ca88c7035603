#!/usr/bin/env bash
# The layer check fails on each fault planted in a copy of the tree, naming where it is, and
# passes on the tree as it is. Run by CTest (layers.CheckFailsOnPlantedFaults).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
check="$root/scripts/check-layers.py"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The files the check reads: the CMake files and the sources of src/ and tests/.
mkdir "$work/pristine"
(cd "$root" && find src tests \( -name CMakeLists.txt -o -name '*.h' -o -name '*.hpp' -o -name '*.c' \
  -o -name '*.cpp' \) -print0 | tar --null -T - -cf -) | tar -C "$work/pristine" -xf -

failed=0
# plant <what> <edit command run in the copy> <text the check must print>
plant() {
  local what="$1" edit="$2" expected="$3"
  rm -rf "$work/tree" && cp -r "$work/pristine" "$work/tree"
  (cd "$work/tree" && eval "$edit")
  local out rc=0
  out="$("$check" "$work/tree" 2>&1)" || rc=$?
  if [ "$rc" -ne 1 ] || ! grep -qF -- "$expected" <<<"$out"; then
    echo "FAIL: $what: exit $rc, expected \"$expected\" in:"
    echo "$out"
    failed=1
  else
    echo "ok: $what: $(grep -F -- "$expected" <<<"$out" | head -1)"
  fi
}

plant "upward include by folder" \
  'echo "#include \"charts/TargetDef.h\"" >>src/patchdata/GreyCurves.cpp' \
  "src/patchdata/GreyCurves.cpp:$(($(wc -l <"$root/src/patchdata/GreyCurves.cpp") + 1)): includes \"charts/TargetDef.h\" of charts, but patchdata does not depend on charts"
plant "upward include by bare name" \
  'echo "#include \"vx_Application.h\"" >>src/charts/TargetRec.cpp' \
  "includes \"vx_Application.h\" of appcore, but charts does not depend on appcore"
plant "upward include in a test" \
  'echo "#include \"controller/vexaQt.h\"" >>tests/qmrkFramework/test_PreferencesDialog.cpp' \
  "tests/qmrkFramework/test_PreferencesDialog.cpp:"
plant "cycle" \
  'sed -i -E "s/(vx_subsystem_library\(appcore LIBS)/\1 qmrkFramework/" src/appcore/CMakeLists.txt' \
  "cycle: appcore -> qmrkFramework -> appcore"
plant "user-interface Qt module in the engine" \
  'sed -i -E "s/(vx_subsystem_library\(patchdata LIBS)/\1 Qt5::Widgets/" src/patchdata/CMakeLists.txt' \
  "the engine library patchdata links Qt5::Widgets (through patchdata)"
plant "link nothing includes" \
  'sed -i -E "s/(vx_subsystem_library\(charts LIBS)/\1 qmrk_Color/" src/charts/CMakeLists.txt' \
  "charts links qmrk_Color but includes none of its headers"

if ! out="$("$check" "$root" 2>&1)"; then
  echo "FAIL: the tree itself: $out"
  failed=1
fi
exit $failed
