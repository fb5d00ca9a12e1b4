#!/usr/bin/env bash
# The manual page describes every option the commands' help lists, and names the
# files the program makes of its own.
#   manpage_options.sh PROGRAM MANPAGE
# Exits 77 (skipped) when groff is not installed.
set -euo pipefail
program=$1
page=$2

fail() { echo "FAIL: $*" >&2; exit 1; }
command -v groff >/dev/null || { echo "SKIP: groff is not installed (groff-base)"; exit 77; }
[[ -f $page ]] || fail "no manual page at $page"
rendered=$(groff -man -Tutf8 -P-cbou "$page" 2>/dev/null)

# The part of the rendered page from a heading to the next one.
section() { sed -n "/^$1\$/,/^[A-Z][A-Z ]*\$/p" <<<"$rendered" | sed '1d;$d'; }

options=$(section OPTIONS)
[[ -n $options ]] || fail "the manual page has no OPTIONS section"
count=0
for command in plan import stitch; do
  # Each option as its help starts the line with it, in the manual as a paragraph's tag.
  while read -r option; do
    grep -qE -- "^ +${option}( |\$)" <<<"$options" || fail "zorvane $command $option is not in the OPTIONS section"
    count=$((count + 1))
  done < <("$program" "$command" --help | grep -oE '^  --[a-z-]+' | sed 's/^ *//' | grep -vx -- '--help')
done
(( count > 0 )) || fail "no options in the commands' help"

files=$(section FILES)
[[ -n $files ]] || fail "the manual page has no FILES section"
for path in '~/Documents/zorvane' '~/zorvane'; do
  grep -qE -- "^ +${path}\$" <<<"$files" || fail "FILES does not name $path"
done
echo "$count options and the program's folders in the manual page"
