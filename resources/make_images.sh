#!/bin/bash
# Regenerates the embedded images from their sources. The rendered files are kept in the
# repository, so building the program never needs this script or its tools.
#
#   resources/make_images.sh          render every icon; rebuild pano.jpg when its source is there
#   resources/make_images.sh --pano   the same, but fail when pano.jpg cannot be rebuilt
#
# Needs rsvg-convert (Debian: librsvg2-bin) and optipng. The panorama additionally needs the CC0 world
# maps of blender-data, g++ with libopenexr-dev, and ImageMagick's convert.
set -euo pipefail
cd "$(dirname "$0")"

require_pano=0
[[ "${1:-}" == "--pano" ]] && require_pano=1

# name, width, height: the exact pixel size each image is looked up with
images=(
  "xml2 480 480"
  "p3p 263 146"
  "p4p 263 126"
  "i1 263 131"
  "i2 263 138"
  "mav 263 116"
  "air 260 148"
  "mavpro 386 162"
  "mavzoom 260 75"
  "spark 263 73"
  "7R 2|224 225"
  "MMI 296 148"
  "litchi 255 255"
  "tarvio 180 180"
  "optimize 62 62"
  "simu 60 60"
  "xml-file 144 144"
  "js_file 144 144"
  "csv-file 156 156"
  "inkscape 48 48"
  "exif 512 512"
  "E2C 332 335"
  "C2E 331 335"
  "logo 152 152"
  "ostrani 152 152"
  "droneblocks 263 263"
  "blocks 131 260"
)

command -v rsvg-convert >/dev/null || { echo "rsvg-convert missing (apt-get install librsvg2-bin)" >&2; exit 1; }
command -v optipng >/dev/null || { echo "optipng missing (apt-get install optipng)" >&2; exit 1; }

for entry in "${images[@]}"; do
  # "7R 2" has a blank in its name, so that entry separates name and size with "|"
  if [[ "$entry" == *"|"* ]]; then
    name=${entry%%|*}; size=${entry#*|}
  else
    name=${entry%% *}; size=${entry#* }
  fi
  w=${size% *}; h=${size#* }
  rsvg-convert -w "$w" -h "$h" -o "$name.png" "src/$name.svg"
  # The window decodes every icon when it starts. Rows stored without a delta filter spare
  # the decoder the unfiltering, half of its work on these icons, and these flat-coloured
  # renders even come out smaller that way. Pixels, colour type and bit depth stay as rendered.
  optipng -quiet -force -f0 -nc -nb -np "$name.png"
  echo "$name.png ${w}x${h}"
done

# --- the desktop's program icon in the hicolor sizes, from the window icon's source; a size
# with a drawing of its own on that pixel grid (src/appicon-N.svg) is rendered from that
mkdir -p appicon
for n in 16 24 32 48 64 128 256; do
  source=src/xml2.svg
  [[ -f "src/appicon-$n.svg" ]] && source="src/appicon-$n.svg"
  rsvg-convert -w "$n" -h "$n" -o "appicon/$n.png" "$source"
  echo "appicon/$n.png ${n}x${n} from $source"
done

# --- pano.jpg: preview background, a real equirectangular landscape (see PANO_SOURCE.md)
pano_src=/usr/share/blender/datafiles/studiolights/world/forest.exr
pano_key=0.25
if [[ -r "$pano_src" ]] && command -v g++ >/dev/null && command -v convert >/dev/null \
   && pkg-config --exists OpenEXR 2>/dev/null; then
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  # shellcheck disable=SC2046
  g++ -std=c++17 -O2 -o "$tmp/exr_tonemap" tools/exr_tonemap.cpp $(pkg-config --cflags --libs OpenEXR)
  "$tmp/exr_tonemap" "$pano_src" "$tmp/pano.ppm" 540 270 "$pano_key"
  convert "$tmp/pano.ppm" -strip -sampling-factor 4:2:0 -quality 90 pano.jpg
  echo "pano.jpg 540x270 from $pano_src"
elif [[ $require_pano == 1 ]]; then
  echo "cannot rebuild pano.jpg: needs $pano_src (blender-data), g++, libopenexr-dev and convert" >&2
  exit 1
elif [[ -f pano.jpg ]]; then
  echo "pano.jpg kept (its source or tools are not installed)"
else
  echo "pano.jpg missing and cannot be built: needs $pano_src (blender-data), g++, libopenexr-dev and convert" >&2
  exit 1
fi
