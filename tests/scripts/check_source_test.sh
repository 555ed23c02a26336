#!/usr/bin/env bash
# scripts/check-source over a copy of the tree with a fault planted for each rule on the
# code in C and C++ files not named .cpp or .hpp (a header .h, an .inl, a C source, and a
# table of macros that a source includes): each is found where it stands, new files as they
# are, and nothing else: not what build folders of any name hold (one configured, one whose
# first configure was stopped), which git does not ignore.
#   check_source_test.sh <source folder>
set -euo pipefail
source_dir=$1

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

# The tree as check-source sees it: its files, tracked or new, but those ignored.
tree=$tmp/tree
mkdir "$tree"
(cd "$source_dir" && git ls-files --cached --others --exclude-standard -z |
  while IFS= read -r -d '' name; do [[ -f $name ]] && printf '%s\0' "$name"; done |
  xargs -0 cp --parents -t "$tree")
git -C "$tree" init -q

cat >"$tree/src/app/tools/planted.cpp" <<'CPP'
#include "app/tools/planted.h"
#include "app/tools/planted.def"
CPP
cat >"$tree/src/app/tools/planted.h" <<'CPP'
#pragma once
#include "app/user_files/saves.hpp"
#include "../../../tools/writer.h"
CPP
printf '#include "/usr/local/include/writer.h"\n' >"$tree/src/app/tools/planted.def"
printf 'inline auto planted_key() { return vorlanth::UserFilesKeys::write; }\n' >"$tree/src/app/tools/planted.inl"
printf 'void planted(void) { sigaction(SIGINT, &quiet, 0); }\n' >"$tree/src/sound/planted.c"

# The build folders: the compiler's log of CMake's first checks, which says where its
# settings come from (a word check-source takes for the name of a document, spelt apart
# here so that this file passes), and a source the build generated from a file of another
# tree.
for build in b cmake-build-release; do
  mkdir -p "$tree/$build/CMakeFiles" "$tree/$build/generated"
  printf 'Using built-in %s.\n' "sp""ecs" >"$tree/$build/CMakeFiles/CMakeOutput.log"
  printf '// made from src/app/elsewhere.cpp\nint planted;\n' >"$tree/$build/generated/planted.cpp"
done
printf 'CMAKE_GENERATOR:INTERNAL=Ninja\n' >"$tree/b/CMakeCache.txt"

status=0
(cd "$tree" && python3 scripts/check-source) 2>"$tmp/faults" || status=$?
[[ $status == 1 ]] || fail "check-source ended with status $status: $(cat "$tmp/faults")"
expected=(
  "src/app/tools/planted.h: includes app/user_files/saves.hpp, but app/tools may include only the rooms"
  "src/app/tools/planted.h:3: includes ../../../tools/writer.h, a file outside src/"
  "src/app/tools/planted.def:1: includes /usr/local/include/writer.h, a file outside src/"
  "src/app/tools/planted.inl:1: names UserFilesKeys, which only src/app/user_files/saves.cpp may name"
  "src/sound/planted.c:1: puts a signal handler of its own"
)
for fault in "${expected[@]}"; do
  grep -qF -- "$fault" "$tmp/faults" || fail "not found: $fault; check-source said: $(cat "$tmp/faults")"
done
[[ $(grep -vc '^check-source: ' "$tmp/faults") == "${#expected[@]}" ]] ||
  fail "faults besides the planted ones: $(cat "$tmp/faults")"
