#!/usr/bin/env bash
# Which build's program the helper scripts run when they are given none, in a copy of the
# scripts with stand-in programs: scripts/find-build's choice between build/ and
# build-play/, and each helper the README gives run where only scripts/play has built (the
# window benchmark says which command builds its baseline, which only the test build makes).
#   find_build_test.sh <source folder>
set -euo pipefail
source_dir=$1

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
tree=$tmp/tree
mkdir -p "$tree/scripts"
cp "$source_dir/scripts/find-build" "$source_dir/scripts/sound-levels" "$source_dir/scripts/user-files-check" \
  "$source_dir/scripts/pictures" "$source_dir/scripts/bench-map" "$source_dir/scripts/bench-window" \
  "$source_dir/scripts/progress" "$tree/scripts/"
cp -r "$source_dir/scripts/lib" "$tree/scripts/"
# A stand-in program notes that it ran and ends the helper that started it there.
program() {
  mkdir -p "$tree/$1"
  printf '#!/bin/sh\necho "$0" >>"%s"\nkill -TERM "$PPID"\n' "$tmp/ran" >"$tree/$1/vorlanth"
  chmod +x "$tree/$1/vorlanth"
  touch -d "$2" "$tree/$1/vorlanth"
}

# What each tree holds (folder and time of its program), the status and folder chosen, and
# the note.
both="(the newer of build/vorlanth and build-play/vorlanth)"
cases=(
  "||1|t: no build/vorlanth or build-play/vorlanth; build first: bash scripts/play builds build-play/, bash scripts/test build/"
  "build @1000000000||0 build|"
  "build-play @1000000000||0 build-play|"
  "build @1000000000|build-play @1000000001|0 build-play|t: build-play/vorlanth $both"
  "build @1000000001|build-play @1000000000|0 build|t: build/vorlanth $both"
  "build @1000000000|build-play @1000000000|0 build|t: build/vorlanth $both"
)
for case in "${cases[@]}"; do
  IFS='|' read -r first second expected note <<<"$case"
  rm -rf "$tree/build" "$tree/build-play"
  [[ -z $first ]] || program $first
  [[ -z $second ]] || program $second
  status=0
  out=$(bash "$tree/scripts/find-build" t 2>"$tmp/err") || status=$?
  [[ "$status ${out#"$tree/"}" == "$expected"* && $(<"$tmp/err") == "$note" ]] ||
    fail "$first, $second: status $status, $out, note '$(<"$tmp/err")'"
done

# Each helper without a program named, where only build-play/ has one: that program runs.
# Ended by SIGTERM there (the stand-in sends it), a helper leaves no temporary folder.
rm -rf "$tree/build"
program build-play @1000000000
mkdir "$tmp/t"
for helper in "python3 scripts/sound-levels" "python3 scripts/user-files-check" "bash scripts/pictures" \
  "bash scripts/bench-map"; do
  rm -f "$tmp/ran"
  # (In a shell of its own that stays, which keeps the note of the helper's end quiet.)
  (cd "$tree" && env --default-signal=TERM TMPDIR="$tmp/t" $helper || true) >/dev/null 2>&1
  [[ $(cat "$tmp/ran" 2>/dev/null) == "$tree/build-play/vorlanth" ]] ||
    fail "$helper ran '$(cat "$tmp/ran" 2>/dev/null)'"
  [[ -z $(ls -A "$tmp/t") ]] || fail "$helper, ended by SIGTERM, left $(ls -A "$tmp/t")"
done

# The window benchmark: without a baseline it names the commands that build one; with
# build/'s baseline it measures build-play/'s program against it, on a virtual display of
# its own without one (the window search, a stand-in here, finds each window at once; each
# program notes that it ran and runs until the benchmark ends it), and leaves nothing.
mkdir -p "$tmp/bin"
printf '#!/bin/sh\nexit 0\n' >"$tmp/bin/xdotool"
chmod +x "$tmp/bin/xdotool"
status=0
(cd "$tree" && PATH="$tmp/bin:$PATH" DISPLAY='' bash scripts/bench-window) >/dev/null 2>"$tmp/err" || status=$?
[[ $status == 1 && $(<"$tmp/err") == "bench-window: no bench_window_baseline in $tree/build-play or $tree/build; the test build makes it: bash scripts/test, or in build/ alone: cmake -S . -B build -G Ninja -DVORLANTH_BENCH=ON && cmake --build build --target bench_window_baseline" ]] ||
  fail "bench-window without a baseline: status $status: $(<"$tmp/err")"
printf '#!/bin/sh\necho "$0 on $DISPLAY" >>"%s"\nexec sleep 1000\n' "$tmp/ran" >"$tree/build-play/vorlanth"
mkdir -p "$tree/build" && cp "$tree/build-play/vorlanth" "$tree/build/bench_window_baseline"
rm -f "$tmp/ran"
(cd "$tree" && PATH="$tmp/bin:$PATH" DISPLAY='' TMPDIR="$tmp/t" bash scripts/bench-window "" 1 1) >/dev/null 2>"$tmp/err" ||
  fail "bench-window with build/'s baseline: $(<"$tmp/err")"
[[ $(<"$tmp/ran") =~ ^"$tree/build/bench_window_baseline on :"([0-9]+)$'\n'"$tree/build-play/vorlanth on :"([0-9]+)$ &&
   ${BASH_REMATCH[1]} == "${BASH_REMATCH[2]}" ]] || fail "bench-window measured: $(<"$tmp/ran")"
[[ -z $(ls -A "$tmp/t") ]] || fail "bench-window left $(ls -A "$tmp/t")"
echo "passed"
