#!/usr/bin/env bash
# scripts/bench-names's main job on a small case: the run over an empty data folder and
# over one of three progress files, each with its CPU seconds, the fewest handles it ends
# well with, and how it ends under `ulimit -n 256`.
#   bench_names_test.sh <source folder> <build folder>
set -euo pipefail
source_dir=$1 build_dir=$2
fail() { echo "FAILED: $*" >&2; exit 1; }
out=$(bash "$source_dir/scripts/bench-names" --build "$build_dir" --runs 1 0 3)
[[ $(head -n 1 <<<"$out") == *"files"*"cpu (s)"*"run"*"fewest handles"*"under ulimit -n 256" ]] || fail "no header: $out"
for count in 0 3; do
  grep -Eq "^ +$count +[0-9]+\.[0-9]{3} +ends well +[0-9]+  ends well$" <<<"$out" || fail "no row for $count files: $out"
done
[[ $(wc -l <<<"$out") == 3 ]] || fail "not one row a count: $out"
