#!/usr/bin/env bash
# The manual page shows what the README shows: every command line of the README's
# examples is in its EXAMPLES section as a reader sees it rendered, beside the card
# and stitch workflows.
#   manpage_examples.sh SOURCE_DIR MANPAGE
# Exits 77 (skipped) when groff is not installed.
set -euo pipefail
readme=$1/README.md
page=$2

fail() { echo "FAIL: $*" >&2; exit 1; }
command -v groff >/dev/null || { echo "SKIP: groff is not installed (groff-base)"; exit 77; }
[[ -f $page ]] || fail "no manual page at $page"

# The rendered page from its EXAMPLES heading to the next heading, one space for any run.
examples=$(groff -man -Tutf8 -P-cbou "$page" 2>/dev/null \
  | sed -n '/^EXAMPLES/,/^[A-Z][A-Z ]*$/p' | sed '1d;$d' | tr -s ' \t' ' ' | sed 's/^ //')
[[ -n $examples ]] || fail "the manual page has no EXAMPLES section"

# The README's shell examples that run zorvane, without their trailing comments.
mapfile -t lines < <(awk '/^```sh/{on=1; next} /^```/{on=0} on' "$readme" \
  | grep -E '(^|\| )zorvane ' | sed 's/ *# .*$//' | tr -s ' ' ' ')
(( ${#lines[@]} > 0 )) || fail "no zorvane examples found in the README"
for line in "${lines[@]}"; do
  grep -qxF -- "$line" <<<"$examples" || fail "the README's example is not in the manual page: $line"
done
for workflow in 'zorvane import --aeb --output-dir out /media/card' 'zorvane stitch /media/card --output-dir pano'; do
  grep -qxF -- "$workflow" <<<"$examples" || fail "no example of: $workflow"
done
echo "${#lines[@]} README examples in the manual page"
