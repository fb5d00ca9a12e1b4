#!/usr/bin/env bash
# The README's first command builds what running the program needs and nothing more:
# in a freshly configured tree, the targets its build step names take the commands that
# link the program and make what installing it needs, and none of a test or benchmark.
# Its commands are read from the README itself.
#   readme_run_command.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
cmake_command=${CMAKE:-cmake}

fail() { echo "FAIL: $*" >&2; exit 1; }

# The first line of the first shell block.
run_line=$(awk '/^```sh$/ { getline; print; exit }' "$source_dir/README.md")
[[ -n $run_line ]] || fail "README.md has no shell block"
echo "README: $run_line"

# Its parts between "&&": set-up, configure, build, start.
IFS=$'\n' read -r -d '' -a steps < <(sed 's/ && /\n/g' <<<"$run_line" && printf '\0') || true
[[ ${#steps[@]} -eq 4 ]] || fail "expected set-up, configure, build and start, found ${#steps[@]} steps"
[[ ${steps[0]} == scripts/install-deps.sh ]] || fail "first step is '${steps[0]}'"
[[ ${steps[1]} == "cmake -S . -B build" ]] || fail "configure step is '${steps[1]}'"
[[ ${steps[2]} == "cmake --build build "* ]] || fail "build step is '${steps[2]}'"
[[ ${steps[3]} == ./build/zorvane ]] || fail "start step is '${steps[3]}'"

# Without a target the build step makes everything, tests and benchmarks included.
read -r -a build_words <<<"${steps[2]#cmake --build build}"
targets=()
for ((i = 0; i < ${#build_words[@]}; i++)); do
  [[ ${build_words[i]} == --target ]] && targets+=("${build_words[i + 1]:-}")
done
[[ ${#targets[@]} -gt 0 ]] || fail "the build step names no target, so it builds tests and benchmarks too"

command -v ninja >/dev/null || { echo "SKIP: ninja is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cmake_command" -S "$source_dir" -B "$work/build" -G Ninja >/dev/null
# Every command that building those targets runs in a fresh tree.
ninja -C "$work/build" -t commands "${targets[@]}" >"$work/commands.txt"

grep -qE -- '-o zorvane( |$)' "$work/commands.txt" || fail "the build step does not link the program"
# The README's installing goes on from that tree, and installs the compressed change notes and manual page.
for doc in changelog zorvane.1; do
  grep -qE "gzip .*/packaging/$doc( |$)" "$work/commands.txt" || fail "the build step leaves out $doc.gz, which installing needs"
done
made_else=$(grep -oE '(tests|bench)/CMakeFiles/[A-Za-z0-9_]+\.dir' "$work/commands.txt" | sort -u || true)
[[ -z $made_else ]] || fail "the build step also makes: $(tr '\n' ' ' <<<"$made_else")"
echo "the build step makes the program and nothing of tests/ or bench/"
