#!/bin/sh
# The libraries below the window use no symbol of Qt Widgets: none of their undefined
# symbols is one the Widgets library defines.
# Usage: no_widget_symbols.sh WIDGETS_LIBRARY ARCHIVE...
set -eu
widgets=$1
shift
if ! command -v nm >/dev/null 2>&1; then
  echo "nm is not installed (Debian package binutils)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
nm -D --defined-only "$widgets" | awk 'NF >= 3 { sub(/@.*/, "", $3); print $3 }' | sort -u >"$work/widgets"
if [ ! -s "$work/widgets" ]; then
  echo "no symbols read from $widgets"
  exit 1
fi
status=0
for archive in "$@"; do
  nm -u "$archive" | awk '$1 == "U" { print $2 }' | sort -u >"$work/used"
  comm -12 "$work/widgets" "$work/used" >"$work/both"
  if [ -s "$work/both" ]; then
    echo "$archive uses Qt Widgets:"
    c++filt <"$work/both" | sed 's/^/  /'
    status=1
  fi
done
exit $status
