#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing zorvane need
# (expat, zlib and xz for the test build against exiv2 0.28, scripts/test-exiv2-028.sh).
# Only missing packages are installed; run as root or with sudo available.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qtbase5-dev libqt5svg5-dev qt5-gtk-platformtheme
  libdbus-1-dev
  qt6-base-dev qt6-svg-dev qt6-gtk-platformtheme
  libexiv2-dev exiv2
  # the KMZ waypoint missions are ZIP archives
  libzip-dev
  libexpat1-dev zlib1g-dev xz-utils
  libgtest-dev libbenchmark-dev
  # the benchmarks' peak memory of a program (GNU time)
  time
  # zorvane stitch and its tests: Hugin's tools, the blender and the exposure fuser
  hugin-tools enblend enfuse
  # the lossless crops of the panoramas to the rows their pictures reach (JPEG, TIFF)
  libjpeg-turbo-progs libtiff-tools
  # the stitch reads its 16-bit TIFF panoramas back to check the blend, and makes the
  # viewer pages' copies and thumbnails of them (Qt's TIFF reader)
  qt5-image-formats-plugins qt6-image-formats-plugins
  # the tests: the photo sphere tags read by exiftool, the viewer pages opened in a browser
  libimage-exiftool-perl chromium
  fonts-dejavu-core
  # checking the installed program and its Debian package
  dpkg-dev desktop-file-utils appstream lintian groff-base
  # the commands that the README's run command builds; the icons rendered from their sources
  ninja-build librsvg2-bin
  # a private session bus for the desktop-portal tests
  dbus-daemon
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
