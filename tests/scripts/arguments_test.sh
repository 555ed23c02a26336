#!/usr/bin/env bash
# The helper scripts' arguments, in a copy of the scripts with a stand-in program and
# stand-ins for what they would run (apt-get, sudo, CMake, ...): --help prints the script's
# own usage on standard output with status 0, and an option it does not know or a value it
# cannot use (bench-runs: a command that names no program; play: a value out of the
# bounds the game's usage text gives it) is refused in one line, with status 2; both before
# anything is installed, built or run, and before the cache folder is made or anything in a
# fresh home.
#   arguments_test.sh <source folder>
set -euo pipefail
source_dir=$1

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
tree=$tmp/tree
mkdir -p "$tree/scripts" "$tree/build" "$tree/src/app" "$tmp/bin"
scripts=(setup test play check-source check-objects commit-msg find-build bench-map bench-names bench-runs bench-window pictures
  fuzz sound-levels user-files-check import-interrupts progress sound-output sdl-source)
for name in "${scripts[@]}"; do
  cp "$source_dir/scripts/$name" "$tree/scripts/"
done
cp -r "$source_dir/scripts/lib" "$tree/scripts/"
# scripts/play reads the game's options from the program's usage text.
cp "$source_dir/src/app/usage.txt" "$tree/src/app/"
printf '#!/bin/sh\necho "vorlanth $*" >>"%s"\n' "$tmp/ran" >"$tree/build/vorlanth"
chmod +x "$tree/build/vorlanth"
for stand_in in apt-get apt-cache apt-config sudo dpkg-query pkg-config cmake ninja xvfb-run ctest git; do
  printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$stand_in" "$tmp/ran" >"$tmp/bin/$stand_in"
  chmod +x "$tmp/bin/$stand_in"
done
# A fresh home, which a refused run leaves as it was.
mkdir "$tmp/home"
export PATH="$tmp/bin:$PATH" XDG_CACHE_HOME="$tmp/cache" HOME="$tmp/home"

run() {
  case $1 in
    check-source | check-objects | bench-runs | sound-levels | user-files-check | import-interrupts)
      (cd "$tree" && python3 "scripts/$1" "${@:2}") ;;
    *) (cd "$tree" && bash "scripts/$1" "${@:2}") ;;
  esac
}
command_of() {
  case $1 in
    check-source | check-objects | bench-runs | sound-levels | user-files-check | import-interrupts)
      echo "python3 scripts/$1" ;;
    *) echo "bash scripts/$1" ;;
  esac
}

# --help and -h: status 0, the usage naming the script on standard output, nothing else.
for name in "${scripts[@]}"; do
  for option in -h --help; do
    status=0
    out=$(run "$name" "$option" 2>"$tmp/err") || status=$?
    [[ $status == 0 ]] || fail "$name $option: status $status: $(cat "$tmp/err")"
    grep -q "scripts/$name" <<<"$out" || fail "$name $option: no usage: $out"
    [[ ! -s $tmp/err ]] || fail "$name $option wrote to standard error: $(cat "$tmp/err")"
  done
done
# scripts/play's usage lists the game's options as the program words them.
grep -qx -- "  --players 1|2            the players a game starts with (1)" <<<"$(run play --help)" ||
  fail "play --help lists no game options: $(run play --help)"

# The script, its arguments, and the one line it refuses them with (status 2); the
# scripts that take none or no options first.
cases=()
for name in setup test check-source check-objects commit-msg find-build bench-map bench-names bench-window pictures fuzz progress \
  sound-output sdl-source; do
  cases+=("$name|--bogus|$name: unknown option --bogus ($(command_of "$name") --help)")
done
cases+=(
  "setup|now|setup: unknown argument now (bash scripts/setup --help)"
  "test|build-asan|test: unknown argument build-asan (bash scripts/test --help)"
  "play|--bogus|play: unknown option --bogus (bash scripts/play --help)"
  "play|--players 2 --player 2|play: unknown option --player (bash scripts/play --help)"
  "play|--data|play: --data needs a value (bash scripts/play --help)"
  "play|--data ''|play: --data is given an empty path (bash scripts/play --help)"
  "play|--players 2 --script r5 --shot ''|play: --shot is given an empty path (bash scripts/play --help)"
  "play|--color-swatch '' 0.5|play: --color-swatch is given an empty path (bash scripts/play --help)"
  "play|--script r5 map.png|play: 'map.png' is no option (bash scripts/play --help)"
  "play|--color-swatch c.png 0.5 -1 .25 2e1 -x|play: unknown option -x (bash scripts/play --help)"
  "play|--players 3|play: --players takes 1|2, not 3 (bash scripts/play --help)"
  "play|--players 02 --slow 100 --slow 60|play: --slow takes 75|50, not 60 (bash scripts/play --help)"
  "play|--players ''|play: --players takes 1|2, not '' (bash scripts/play --help)"
  "play|--wide 0256 --wide 561|play: --wide takes 256 to 560, not 561 (bash scripts/play --help)"
  "play|--wide 99999999999999999999560|play: --wide takes 256 to 560, not 99999999999999999999560 (bash scripts/play --help)"
  "play|--view wide --status Modern|play: --status takes classic|modern, not Modern (bash scripts/play --help)"
  "play|--view --players|play: --view takes classic|wide, not --players (bash scripts/play --help)"
  "check-source|--message|check-source: --message needs a file (python3 scripts/check-source --help)"
  "check-source|--self-test now|check-source: unknown argument now (python3 scripts/check-source --help)"
  "check-objects|vorlanth_app|check-objects: give a library's name and its objects (python3 scripts/check-objects --help)"
  "check-objects|--nm|check-objects: --nm needs a program (python3 scripts/check-objects --help)"
  "commit-msg||commit-msg: the commit message's file is missing (bash scripts/commit-msg --help)"
  "find-build|pictures again|find-build: unknown argument again (bash scripts/find-build --help)"
  "bench-map|--runs 5|bench-map: unknown option --runs (bash scripts/bench-map --help)"
  "bench-map|build 5 --quick|bench-map: unknown option --quick (bash scripts/bench-map --help)"
  "bench-map|build five|bench-map: 'five' is not a whole number of runs (bash scripts/bench-map --help)"
  "bench-names|--runs 0|bench-names: '0' is not a whole number of runs (bash scripts/bench-names --help)"
  "bench-names|ten|bench-names: 'ten' is not a count of files (bash scripts/bench-names --help)"
  "bench-names|--build|bench-names: --build needs a folder (bash scripts/bench-names --help)"
  "bench-names|--through x|bench-names: 'x' is not a number of folders (bash scripts/bench-names --help)"
  "bench-window|-x|bench-window: unknown option -x (bash scripts/bench-window --help)"
  "bench-window|build 5 0|bench-window: '0' is not a whole number of rounds (bash scripts/bench-window --help)"
  "bench-runs|--bogus|bench-runs: unknown option --bogus (python3 scripts/bench-runs --help)"
  "bench-runs|-n 0 true|bench-runs: -n 0: at least one round (python3 scripts/bench-runs --help)"
  "bench-runs|'x y'|bench-runs: 'x y': no program x to run (python3 scripts/bench-runs --help)"
  "bench-runs|true 'nosuch --help'|bench-runs: 'nosuch --help': no program nosuch to run (python3 scripts/bench-runs --help)"
  "bench-runs|true --vs ./README.md|bench-runs: './README.md': no program ./README.md to run (python3 scripts/bench-runs --help)"
  "bench-runs|\"x 'y\"|bench-runs: 'x 'y': no closing quotation (python3 scripts/bench-runs --help)"
  "bench-runs|''|bench-runs: an empty command (python3 scripts/bench-runs --help)"
  "import-interrupts|--runs=5 --quick|import-interrupts: unknown option --quick (python3 scripts/import-interrupts --help)"
  "import-interrupts|--runs ten|import-interrupts: argument --runs: invalid int value: 'ten' (python3 scripts/import-interrupts --help)"
  "pictures|--out|pictures: unknown option --out (bash scripts/pictures --help)"
  "pictures|build docs|pictures: unknown argument docs (bash scripts/pictures --help)"
  "fuzz|ten|fuzz: 'ten' is not a whole number (bash scripts/fuzz --help)"
  "fuzz|5 1 -3|fuzz: '-3' is not a whole number (bash scripts/fuzz --help)"
  "fuzz|5 1 2 3|fuzz: unknown argument 3 (bash scripts/fuzz --help)"
  "sound-levels|--keep|sound-levels: --keep needs a folder (python3 scripts/sound-levels --help)"
  "sound-levels|build --wav|sound-levels: unknown argument --wav (python3 scripts/sound-levels --help)"
  "user-files-check|--quick|user-files-check: unknown argument --quick (python3 scripts/user-files-check --help)"
  "progress||progress: sourced by scripts/setup, play and test; it runs nothing by itself (bash scripts/progress --help)"
  "sound-output|now|sound-output: unknown argument now (bash scripts/sound-output --help)"
  "sdl-source|work file:///srv/debian|sdl-source: needs FOLDER MIRROR KEYRING (bash scripts/sdl-source --help)"
  "sdl-source|work file:///srv/debian keys.gpg -q|sdl-source: unknown option -q (bash scripts/sdl-source --help)"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name args expected <<<"$case"
  # The arguments as a shell splits them: quotes keep a word whole.
  words=()
  eval "words=($args)"
  status=0
  run "$name" "${words[@]}" >"$tmp/out" 2>"$tmp/err" || status=$?
  [[ $status == 2 ]] || fail "$name $args: status $status, not 2: $(cat "$tmp/err")"
  [[ $(cat "$tmp/err") == "$expected" ]] || fail "$name $args: said '$(cat "$tmp/err")', not '$expected'"
  [[ ! -s $tmp/out ]] || fail "$name $args wrote to standard output: $(cat "$tmp/out")"
done
# A program that the system cannot start stops bench-runs in one line too, with status 1.
printf 'no program\0' >"$tree/garbage" && chmod +x "$tree/garbage"
status=0
LC_ALL=C run bench-runs -n 1 ./garbage >"$tmp/out" 2>"$tmp/err" || status=$?
[[ $status == 1 && $(cat "$tmp/err") == "bench-runs: cannot run ./garbage: Exec format error" ]] ||
  fail "bench-runs with a file that is no program: status $status: $(cat "$tmp/err")"
[[ ! -e $tmp/ran ]] || fail "a refused or --help run started: $(cat "$tmp/ran")"
[[ ! -e $tmp/cache ]] || fail "a refused or --help run made the cache folder"
[[ -z $(ls -A "$tmp/home") ]] || fail "a refused or --help run made in the home folder: $(ls -A "$tmp/home")"
echo "arguments: ${#cases[@]} refusals and every --help as expected"
