#!/usr/bin/env bash
# The helper scripts' arguments, in a copy of the scripts with a stand-in program: --help
# prints the script's own usage, and an option it does not know or a value it cannot use
# is refused in one line, with status 2, before anything is built or run.
#   arguments_test.sh <source folder>
set -euo pipefail
source_dir=$1

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
tree=$tmp/tree
mkdir -p "$tree/scripts" "$tree/build"
for name in find-build bench-map bench-window pictures fuzz sound-levels user-files-check; do
  cp "$source_dir/scripts/$name" "$tree/scripts/"
done
printf '#!/bin/sh\necho ran >>"%s"\n' "$tmp/ran" >"$tree/build/vorlanth"
chmod +x "$tree/build/vorlanth"

run() {
  case $1 in
    sound-levels | user-files-check) (cd "$tree" && python3 "scripts/$1" "${@:2}") ;;
    *) (cd "$tree" && bash "scripts/$1" "${@:2}") ;;
  esac
}

# --help and -h: status 0, the usage naming the script, nothing run.
for name in bench-map bench-window pictures fuzz sound-levels user-files-check; do
  for option in -h --help; do
    status=0
    out=$(run "$name" "$option" 2>"$tmp/err") || status=$?
    [[ $status == 0 ]] || fail "$name $option: status $status: $(cat "$tmp/err")"
    grep -q "scripts/$name" <<<"$out" || fail "$name $option: no usage: $out"
    [[ ! -s $tmp/err ]] || fail "$name $option wrote to standard error: $(cat "$tmp/err")"
  done
done

# The script, its arguments, and the one line it refuses them with (status 2).
cases=(
  "bench-map|--runs 5|bench-map: unknown option --runs (bash scripts/bench-map --help)"
  "bench-window|-x|bench-window: unknown option -x (bash scripts/bench-window --help)"
  "pictures|--out|pictures: unknown option --out (bash scripts/pictures --help)"
  "fuzz|ten|fuzz: 'ten' is not a whole number (bash scripts/fuzz --help)"
  "fuzz|5 1 -3|fuzz: '-3' is not a whole number (bash scripts/fuzz --help)"
  "sound-levels|--keep|sound-levels: --keep needs a folder (python3 scripts/sound-levels --help)"
  "sound-levels|build --wav|sound-levels: unknown argument --wav (python3 scripts/sound-levels --help)"
  "user-files-check|--quick|user-files-check: unknown argument --quick (python3 scripts/user-files-check --help)"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name args expected <<<"$case"
  status=0
  # shellcheck disable=SC2086  # the arguments are split on purpose
  run "$name" $args >/dev/null 2>"$tmp/err" || status=$?
  [[ $status == 2 ]] || fail "$name $args: status $status, not 2: $(cat "$tmp/err")"
  [[ $(cat "$tmp/err") == "$expected" ]] || fail "$name $args: said '$(cat "$tmp/err")', not '$expected'"
done
[[ ! -e $tmp/ran ]] || fail "a refused or --help run started the program"
echo "arguments: ${#cases[@]} refusals and every --help as expected"
