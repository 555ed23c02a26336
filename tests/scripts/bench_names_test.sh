#!/usr/bin/env bash
# scripts/bench-names's main job on a small case: the run over an empty data folder and
# over one of three progress files, each with its CPU seconds, the fewest handles it ends
# well with, and how it ends under `ulimit -n 32`; the same with the progress files links
# into folders of their own and the shot's path across three folders.
#   bench_names_test.sh <source folder> <build folder>
set -euo pipefail
source_dir=$1 build_dir=$2
fail() { echo "FAILED: $*" >&2; exit 1; }
for shape in "" "--linked --through 3"; do
  # shellcheck disable=SC2086  # the shape's options, one word each
  out=$(bash "$source_dir/scripts/bench-names" --build "$build_dir" --runs 1 $shape 0 3)
  [[ $(head -n 1 <<<"$out") == *"files"*"cpu (s)"*"run"*"fewest handles"*"under ulimit -n 32" ]] ||
    fail "no header ($shape): $out"
  for count in 0 3; do
    grep -Eq "^ +$count +[0-9]+\.[0-9]{3} +ends well +[0-9]+  ends well$" <<<"$out" ||
      fail "no row for $count files ($shape): $out"
  done
  [[ $(wc -l <<<"$out") == 3 ]] || fail "not one row a count ($shape): $out"
done
