#!/usr/bin/env bash
# Installs what is missing, builds everything into build/ (Qt 5) and build-qt6/ (Qt 6),
# runs every test headless against both and checks that both write the same documents.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

samples=$(mktemp -d)
trap 'rm -rf "$samples"' EXIT

for qt in 5 6; do
  dir=build
  [ "$qt" = 6 ] && dir=build-qt6
  echo "== Qt $qt: $dir"
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVANE_QT="$qt"
  cmake --build "$dir" -j"$(nproc)"
  (cd "$dir" && QT_QPA_PLATFORM=offscreen ZORVANE_SAMPLE_DIR="$samples/qt$qt" ctest --output-on-failure -j"$(nproc)")
done

echo "== The same documents under Qt 5 and Qt 6"
status=0
for f in "$samples"/qt5/*.xml "$samples"/qt5/*.csv "$samples"/qt5/*.js; do
  if ! cmp -s "$f" "$samples/qt6/$(basename "$f")"; then
    echo "differs under Qt 6: $(basename "$f")"
    status=1
  fi
done
count=$(ls "$samples"/qt5 | grep -cE '\.(xml|csv|js)$' || true)
[ "$count" -gt 0 ] || { echo "no documents were written"; exit 1; }
[ "$status" = 0 ] && echo "$count documents identical"
exit "$status"
