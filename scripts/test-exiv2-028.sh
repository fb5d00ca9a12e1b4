#!/usr/bin/env bash
# Builds exiv2 0.28 from its source archive, builds the whole program against it,
# benchmarks included, and runs the import tests. Debian 12 ships exiv2 0.27; newer
# systems ship 0.28, whose interface differs, so the program must build and read
# images the same way with both.
#
#   scripts/test-exiv2-028.sh
#
# ZORVANE_THIRD_PARTY  folder holding exiv2-0.28.5.tar.xz (default: ../shared/third_party
#                      beside the repository)
# ZORVANE_EXIV2_028_DIR work folder to build in and keep, so a second run reuses the
#                      installed library (default: a temporary folder, removed at the end)
# JOBS                 parallel build jobs (default: the number of processors)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/install-deps.sh

version=0.28.5
third_party="${ZORVANE_THIRD_PARTY:-$root/../shared/third_party}"
archive="$third_party/exiv2-$version.tar.xz"
jobs="${JOBS:-$(nproc)}"
if [ ! -f "$archive" ]; then
  echo "exiv2 $version sources not found: $archive (set ZORVANE_THIRD_PARTY)" >&2
  exit 1
fi

if [ -n "${ZORVANE_EXIV2_028_DIR:-}" ]; then
  work="$ZORVANE_EXIV2_028_DIR"
  mkdir -p "$work"
else
  work="$(mktemp -d "${TMPDIR:-/tmp}/zorvane-exiv2-028.XXXXXX")"
  trap 'rm -rf "$work"' EXIT
fi
prefix="$work/prefix"

# The library alone: no command-line tool, no optional codecs beyond what 0.27 has here.
if ! find "$prefix" -name exiv2.pc 2>/dev/null | grep -q .; then
  echo "== building exiv2 $version into $prefix"
  rm -rf "$work/exiv2-$version" "$work/exiv2-build"
  tar -xf "$archive" -C "$work"
  cmake -S "$work/exiv2-$version" -B "$work/exiv2-build" -DCMAKE_BUILD_TYPE=Release \
    -DEXIV2_ENABLE_INIH=OFF -DEXIV2_ENABLE_BROTLI=OFF -DEXIV2_ENABLE_VIDEO=OFF \
    -DEXIV2_BUILD_EXIV2_COMMAND=OFF -DCMAKE_INSTALL_PREFIX="$prefix" > "$work/exiv2-configure.log" 2>&1 \
    || { cat "$work/exiv2-configure.log" >&2; exit 1; }
  cmake --build "$work/exiv2-build" -j"$jobs" > "$work/exiv2-build.log" 2>&1 \
    || { tail -n 50 "$work/exiv2-build.log" >&2; exit 1; }
  cmake --install "$work/exiv2-build" > /dev/null
fi
pc="$(find "$prefix" -name exiv2.pc | head -n 1)"
libdir="$(dirname "$(dirname "$pc")")"

echo "== building everything, benchmarks included, against exiv2 $version"
build="$work/zorvane-build"
PKG_CONFIG_PATH="$(dirname "$pc")" cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_BUILD_RPATH="$libdir" > "$work/zorvane-configure.log" 2>&1 \
  || { cat "$work/zorvane-configure.log" >&2; exit 1; }
found="$(sed -n 's/^EXIV2_VERSION:INTERNAL=//p' "$build/CMakeCache.txt")"
if [ "$found" != "$version" ]; then
  echo "the build found exiv2 '$found', not $version" >&2
  exit 1
fi
cmake --build "$build" -j"$jobs"

# A file compiled against the system's headers but linked with $version builds only
# where the two interfaces happen to agree; the compiler's dependency lists tell.
system_headers="$(pkg-config --variable=includedir exiv2 2>/dev/null || true)"
if [ -n "$system_headers" ] && [ -d "$system_headers/exiv2" ]; then
  mixed="$(grep -rl --include='*.d' --include='compiler_depend.make' "$system_headers/exiv2/" "$build" || true)"
  if [ -n "$mixed" ]; then
    echo "compiled against the system's exiv2 headers in $system_headers:" >&2
    echo "$mixed" >&2
    exit 1
  fi
fi

# A binary that still loads the system's 0.27 would prove nothing.
while IFS= read -r binary; do
  if ldd "$binary" | grep -q 'libexiv2' && ! ldd "$binary" | grep -q "$libdir/libexiv2\.so\.28"; then
    echo "$binary does not load $libdir/libexiv2.so.28:" >&2
    ldd "$binary" | grep exiv2 >&2 || true
    exit 1
  fi
done < <(find "$build" -type f -executable -not -name '*.so*' -not -path '*/CMakeFiles/*')

echo "== import tests against exiv2 $version"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -R '^test_import$'
