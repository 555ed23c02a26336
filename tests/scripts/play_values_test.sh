#!/usr/bin/env bash
# scripts/play's check of the values the game's usage text bounds, against the game itself:
# each option that takes a value (but a path, which a run would read or write), given each
# value of a table (numbers in and out of every bound, with leading zeros, past 64 bits,
# words in and out of every choice, in another case, empty, signed), is refused by the
# script only where the game refuses it as well, and refused by the script wherever the
# game refuses it for an option whose usage line or text bounds its value (--players 1|2,
# --slow 75|50 and 100, --view and --status, --wide 256 to 560). The script runs in a copy of
# its files with a program that says it started, as a start after a build: a value it takes
# reaches the program; the game runs as its colour swatch, which needs no pack.
#   play_values_test.sh <source folder> <vorlanth>
set -euo pipefail
source_dir=$1 game=$2

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
tree=$tmp/tree cache=$tmp/cache/vorlanth
mkdir -p "$tree/scripts" "$tree/src/app" "$tree/cmake" "$tree/tools" "$tree/build-play" "$tmp/bin" "$cache" \
  "$tmp/data"
cp "$source_dir/scripts/play" "$source_dir/scripts/progress" "$source_dir/scripts/sound-output" "$tree/scripts/"
cp "$source_dir/src/app/usage.txt" "$tree/src/app/"
touch "$tree/CMakeLists.txt"
printf '#!/bin/sh\necho "setup ran" >&2\nexit 1\n' >"$tree/scripts/setup"
printf '#!/bin/sh\necho "the program ran"\n' >"$tree/build-play/vorlanth"
chmod +x "$tree/build-play/vorlanth"
# Everything in the tree is older than the last good build and the last setup; the SDL is
# the system's.
find "$tree" -exec touch -d '-2 hours' {} +
touch "$tree/build-play/play-built" "$cache/setup-stamp"
printf '#!/bin/sh\n[ "$*" = "--exists sdl3" ]\n' >"$tmp/bin/pkg-config"
chmod +x "$tmp/bin/pkg-config"
export PATH="$tmp/bin:$PATH" XDG_CACHE_HOME="$tmp/cache" HOME="$tmp/home" SDL_VIDEO_DRIVER=dummy SDL_AUDIO_DRIVER=dummy

# The options whose usage line or text bounds their value.
bounded=" --players --slow --view --wide --status "
values=(0 1 2 3 02 50 60 100 075 255 256 0256 560 561 65536 18446744073709551616 classic wide modern Modern big "" x -1)
mapfile -t options < <(grep -oE '^  --[a-z-]+ ([<][^>]*[>]|[^ ]+[|][^ ]*)' "$tree/src/app/usage.txt" |
  grep -vE ' <(dir|file|out)[.>]' | cut -d ' ' -f 3)
((${#options[@]} >= 10)) || fail "the usage text's options: ${options[*]}"
usage=$(cat "$tree/src/app/usage.txt")
# Each option's values in a folder of its own, the options side by side; a fault is written
# into the folder's file "fault".
check_option() {  # OPTION FOLDER
  local option=$1 at=$2 value what status err game_refuses
  mkdir "$at"
  for value in "${values[@]}"; do
    what="$option '$value'"
    # The game refuses the value where it ends with its usage text and status 2.
    status=0
    err=$(cd "$at" && "$game" --data "$tmp/data" --color-swatch swatch.png "$option" "$value" 2>&1 >/dev/null) ||
      status=$?
    game_refuses=0
    [[ $status != 2 || $err != "$usage" ]] || game_refuses=1
    status=0
    (cd "$at" && bash "$tree/scripts/play" --color-swatch swatch.png "$option" "$value") >"$at/out" 2>"$at/err" ||
      status=$?
    if [[ $status == 2 && $(cat "$at/err") == "play: $option takes "*", not "*" (bash scripts/play --help)" ]]; then
      ((game_refuses)) || { echo "$what: scripts/play refuses what the game takes: $(cat "$at/err")" >"$at/fault"; return; }
    elif [[ $status != 0 || $(cat "$at/out") != "the program ran" || -s $at/err ]]; then
      echo "$what: scripts/play neither refused it nor started the program: status $status: $(cat "$at/out" "$at/err")" \
        >"$at/fault"
      return
    elif ((game_refuses)) && [[ $bounded == *" $option "* ]]; then
      echo "$what: the game refuses it, scripts/play does not" >"$at/fault"
      return
    fi
  done
}
for ((i = 0; i < ${#options[@]}; i++)); do
  check_option "${options[i]}" "$tmp/option-$i" &
done
wait
for ((i = 0; i < ${#options[@]}; i++)); do
  [[ ! -e $tmp/option-$i/fault ]] || fail "$(cat "$tmp/option-$i/fault")"
done
echo "passed: ${#options[@]} options, ${#values[@]} values each"
