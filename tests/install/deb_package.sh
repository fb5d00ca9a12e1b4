#!/usr/bin/env bash
# The Debian package, in three steps that share one output folder:
#   deb_package.sh build   BUILD_DIR OUT   cpack -G DEB into OUT
#   deb_package.sh install OUT             dpkg -i into a clean root, then run the program from it
#   deb_package.sh lintian OUT             lintian reports no error
# Exits 77 (skipped) when a tool a step needs is not installed.
set -euo pipefail
step=$1

fail() { echo "FAIL: $*" >&2; exit 1; }
need() { command -v "$1" >/dev/null || { echo "SKIP: $1 is not installed"; exit 77; }; }
package_in() {
  local found=("$1"/zorvane_*.deb)
  [[ -f ${found[0]} ]] || fail "no package in $1; the build step did not run or failed"
  echo "${found[0]}"
}

case $step in
build)
  build=$2 out=$3
  need dpkg-shlibdeps   # the dependencies are read from the program's libraries
  rm -rf "$out" && mkdir -p "$out"
  "${CPACK:-cpack}" -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; fail "cpack"; }
  deb=$(package_in "$out")
  dpkg-deb --field "$deb" Package Version Section Maintainer Depends Recommends
  [[ $(dpkg-deb --field "$deb" Section) == graphics ]] || fail "section"
  [[ -n $(dpkg-deb --field "$deb" Maintainer) ]] || fail "no maintainer"
  dpkg-deb --field "$deb" Depends | grep -Eq "libqt(5widgets5|6widgets6)" || fail "Depends does not name the Qt libraries"
  for tool in hugin-tools enblend; do
    dpkg-deb --field "$deb" Recommends | grep -Eq "(^|, )$tool(,|$)" || fail "Recommends does not name $tool"
  done
  ;;

install)
  out=$2
  need dpkg
  deb=$(package_in "$out")
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # A root with an empty package database. Its libraries come from the host, so the
  # dependencies are forced; the package has no maintainer scripts, so nothing needs to
  # run inside the root; and dpkg is told not to need root rights or to log to the host.
  root=$work/root
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
  : >"$root/var/lib/dpkg/status"
  HOME=$work dpkg --root="$root" --log="$work/dpkg.log" --force-depends --force-not-root \
    --force-script-chrootless -i "$deb" >"$work/dpkg.out" 2>&1 || { cat "$work/dpkg.out"; fail "dpkg -i"; }
  [[ $(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status}' zorvane) == "install ok installed" ]] \
    || fail "dpkg does not list the package as installed"

  program=$root/usr/bin/zorvane
  expected="zorvane $(dpkg-deb --field "$deb" Version)"
  version=$(QT_QPA_PLATFORM=offscreen "$program" --version)
  [[ $version == "$expected" ]] || fail "--version printed '$version', expected '$expected'"

  # The window itself starts from the installed program: it prepares its documents
  # folder and keeps running until it is stopped.
  mkdir -p "$work/home"
  status=0
  HOME=$work/home QT_QPA_PLATFORM=offscreen timeout 3 "$program" 2>"$work/run.err" || status=$?
  [[ $status == 124 ]] || { cat "$work/run.err"; fail "the window did not stay up (exit status $status)"; }
  grep -qx "INFO:root:$work/home/zorvane created" "$work/run.err" || { cat "$work/run.err"; fail "no start-up log line"; }
  echo "installed into a clean root; $version; the window started"
  ;;

lintian)
  out=$2
  need lintian
  deb=$(package_in "$out")
  status=0
  report=$(lintian "$deb" 2>&1) || status=$?
  echo "$report"
  if grep -q '^E:' <<<"$report"; then
    fail "lintian reports errors"
  fi
  [[ $status == 0 ]] || fail "lintian ended with status $status"
  ;;

*)
  fail "unknown step '$step'"
  ;;
esac
