#!/usr/bin/env bash
# The one list of Debian packages that building, running and testing the program needs.
# Installs only what is missing; does nothing when everything is there.
set -euo pipefail

PACKAGES=(
  # toolchain; python3 runs the layer check (scripts/check-layers.py)
  build-essential cmake pkg-config ninja-build python3
  # Qt 5: widgets, QML/Quick with Controls 1 and the modules the pages import, XML, network,
  # print support, WebKit (report rendering), SVG, X11 extras (display profile), tools (translations)
  qtbase5-dev qtdeclarative5-dev qttools5-dev qttools5-dev-tools libqt5svg5-dev
  libqt5webkit5-dev libqt5x11extras5-dev libqt5opengl5-dev
  qml-module-qtquick2 qml-module-qtquick-controls qml-module-qtquick-dialogs
  qml-module-qtquick-layouts qml-module-qtquick-window2
  qml-module-qtqml-models2 qml-module-qtgraphicaleffects
  # the interface's typeface: the build copies Roboto Bold, Medium, Light and Regular into the
  # QML resources
  fonts-roboto-unhinted
  qttranslations5-l10n
  # image, colour and XML libraries
  libtiff-dev libraw-dev liblcms2-dev liblcms2-utils libtinyxml-dev libxml2-utils zlib1g-dev
  # the X11 display profile (_ICC_PROFILE) is read over xcb
  libxcb1-dev
  # secrets: QtKeychain over libsecret; the tests run a private gnome-keyring daemon under
  # dbus-run-session (dbus-bin) and look into it with secret-tool
  qtkeychain-qt5-dev libsecret-1-0 gnome-keyring libsecret-tools dbus-bin
  # tests and benchmarks: GoogleTest/GoogleMock, Google Benchmark, a virtual X display with
  # software OpenGL, a font, independent colour reference data (colord's, and ArgyllCMS's chart
  # reference files: CGATS files this project did not write)
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth libgl1-mesa-dri fonts-dejavu-core
  colord-data argyll-ref
  # tests only: the system's colour folder (/usr/share/color/icc) filled as on a desktop, with
  # colord's, ghostscript's and the free ICC profiles, so that a test which looks at the machine's
  # folders instead of its own fails here first
  libgs-common icc-profiles-free
  # independent checks: an ICC v2 colour engine other than LittleCMS (xicclu, iccdump) and a
  # reader of the Photoshop documents we write
  argyll imagemagick
  # reference data of the numerical tests (generator scripts run with /usr/bin/python3)
  python3-numpy
  # fuzzing of the file readers (scripts/fuzz.sh): clang with libFuzzer
  clang
  # tests only: an independent DNG/TIFF reader and camera profiles we did not write, to check the
  # camera-profile reader against
  libimage-exiftool-perl rawtherapee-data
  # reference tables of the colour library's tests (generator scripts beside the tables):
  # SciPy's splines and colorspacious's CIECAM02 viewing conditions
  python3-scipy python3-colorspacious
  # tests only: libtiff's tools (tiffcp, pal2rgb, tiffdump) and LibRaw's dcraw_emu as independent
  # readers and writers of chart images, NumPy for reference tables
  libtiff-tools libraw-bin python3-numpy
  # tests only: a self-signed certificate for the update check's https test
  openssl
  # tests only: real key events of the virtual display (XTest), a key held down across dialogs
  libxtst-dev
  # tests only: a window manager on the virtual display, for the program closed by Alt+F4 and by
  # its title bar's close button
  openbox
  # tests only: poppler's pdfinfo, pdftotext and pdftoppm read the QA report PDFs back
  poppler-utils
  # tests only: a private session bus per test program (dbus-run-session) for the file-manager
  # reveal
  dbus-daemon
  # the user manual's screenshots (scripts/manual-pictures.sh) are kept small: pngquant reduces
  # their colours where the eye cannot tell, optipng recompresses them losslessly
  pngquant optipng
)

# One query for the whole list: a package dpkg does not know is left out of its answer (and makes
# it fail), so it counts as missing like one that is not installed.
declare -A installed=()
while read -r name status; do
  [ "$status" = "install ok installed" ] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${PACKAGES[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done

[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing missing packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
