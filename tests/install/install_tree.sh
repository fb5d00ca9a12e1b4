#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks what a desktop finds there: the
# program, its menu entry, its software-centre description and its icons, each checked
# by the freedesktop tools and against each other.
#   install_tree.sh BUILD_DIR APP_ID
# Exits 77 (skipped) when a checking tool is not installed.
set -euo pipefail
build=$1
id=$2

for tool in desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
"${CMAKE:-cmake}" --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }

desktop=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml
[[ -x $prefix/bin/zorvane ]] || fail "bin/zorvane missing or not executable"
[[ -f $desktop ]] || fail "$desktop missing"
[[ -f $metainfo ]] || fail "$metainfo missing"

desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"

# The entry's fields: the command it runs must be the installed program, its icon must
# be one the hicolor theme holds.
entry() { sed -n "s/^$1=//p" "$desktop"; }
[[ $(entry Type) == Application ]] || fail "Type is '$(entry Type)'"
[[ $(entry Categories) == "Graphics;Photography;" ]] || fail "Categories is '$(entry Categories)'"
[[ -n $(entry Name) ]] || fail "no Name"
exec_program=$(entry Exec | cut -d' ' -f1)
[[ -x $prefix/bin/$exec_program ]] || fail "Exec runs '$exec_program', which is not in bin/"
icon=$(entry Icon)
[[ $icon == "$id" ]] || fail "Icon is '$icon', not the id"

hicolor=$prefix/share/icons/hicolor
[[ -f $hicolor/scalable/apps/$icon.svg ]] || fail "no scalable icon"
grep -q '<svg' "$hicolor/scalable/apps/$icon.svg" || fail "scalable icon is no SVG"
for n in 16 24 32 48 64 128 256; do
  png=$hicolor/${n}x${n}/apps/$icon.png
  [[ -f $png ]] || fail "no ${n}x${n} icon"
  # PNG signature, then the IHDR chunk: width and height as 32-bit big-endian numbers.
  [[ $(od -An -tx1 -N8 "$png" | tr -d ' \n') == 89504e470d0a1a0a ]] || fail "$png is no PNG"
  size=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}')
  [[ $size == "${n}x${n}" ]] || fail "$png is $size"
done

# The description names the same program, entry and version as the program itself.
grep -q "<id>$id</id>" "$metainfo" || fail "metainfo id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "metainfo launchable"
grep -q '<screenshot type="default">' "$metainfo" || fail "metainfo has no screenshot"
version=$("$prefix/bin/zorvane" --version)
[[ $version =~ ^zorvane\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed '$version'"
grep -q "<release version=\"${version#zorvane }\"" "$metainfo" || fail "metainfo has no release ${version#zorvane }"

echo "installed tree of $id is complete and valid ($version)"
