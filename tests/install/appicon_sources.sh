#!/usr/bin/env bash
# The desktop's program icon in its hicolor sizes: 16 and 24 pixels have drawings of their
# own on that pixel grid (the large drawing's "XML" cannot be read there), and every PNG
# that is installed is exactly what its source renders to, as resources/make_images.sh
# makes it.
#   appicon_sources.sh SOURCE_DIR
# Exits 77 (skipped) when rsvg-convert is not installed.
set -euo pipefail
resources=$1/resources

fail() { echo "FAIL: $*" >&2; exit 1; }
command -v rsvg-convert >/dev/null || { echo "SKIP: rsvg-convert is not installed (librsvg2-bin)"; exit 77; }

for n in 16 24; do
  small=$resources/src/appicon-$n.svg
  [[ -f $small ]] || fail "no drawing of its own for $n pixels ($small)"
  grep -q "width=\"$n\" height=\"$n\" viewBox=\"0 0 $n $n\"" "$small" || fail "$small is not drawn on a $n-pixel grid"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for n in 16 24 32 48 64 128 256; do
  source=$resources/src/xml2.svg
  [[ -f $resources/src/appicon-$n.svg ]] && source=$resources/src/appicon-$n.svg
  rsvg-convert -w "$n" -h "$n" -o "$work/$n.png" "$source"
  cmp -s "$work/$n.png" "$resources/appicon/$n.png" \
    || fail "appicon/$n.png is not what $(basename "$source") renders to; run resources/make_images.sh"
  echo "appicon/$n.png from $(basename "$source")"
done
