#!/usr/bin/env bash
# scripts/play's start in a copy of its own files, with CMake and the program stood in for
# by stubs that log their calls: a change to a source or a build file alone (CMakeLists.txt,
# cmake/, tools/) runs the build check once, then the start is quick again, even when the
# check relinks nothing; and the line about a missing sound output comes before a window run
# only, on the quick start and after a build alike.
#   play_start_test.sh <source folder>
set -euo pipefail
source_dir=$1

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
tree=$tmp/tree build=$tmp/tree/build-play
mkdir -p "$tree/scripts" "$tree/src/app" "$tree/cmake" "$tree/tools" "$tmp/bin" "$tmp/cache/vorlanth"
cp "$source_dir/scripts/play" "$source_dir/scripts/progress" "$source_dir/scripts/sound-output" "$tree/scripts/"
touch "$tree/scripts/setup" "$tree/CMakeLists.txt" "$tree/src/app/main.cpp" "$tree/cmake/layers.txt" "$tree/tools/tool.cpp"
# Everything in the tree is older than what the starts make; setup has run since its script
# last changed, and the SDL is the system's (no sdl3-prefix).
find "$tree" -exec touch -d '-2 hours' {} +
touch "$tmp/cache/vorlanth/setup-stamp"
# The configure makes a cache; the build makes the program once and then, as Ninja does
# when nothing needs relinking, leaves it alone. The program says it started on standard
# error, after what the script printed before it.
cat >"$tmp/bin/cmake" <<STUB
#!/usr/bin/env bash
if [[ \$1 == --build ]]; then
  echo build >>"$tmp/calls"
  [[ -x \$2/vorlanth ]] && exit 0
  printf '#!/bin/sh\necho "vorlanth started" >&2\n' >"\$2/vorlanth"
  chmod +x "\$2/vorlanth"
else
  echo configure >>"$tmp/calls"
  mkdir -p "\$4" && touch "\$4/CMakeCache.txt"
fi
STUB
chmod +x "$tmp/bin/cmake"
export PATH="$tmp/bin:$PATH" XDG_CACHE_HOME="$tmp/cache" SDL_AUDIO_DRIVER=dummy
unset VORLANTH_ROM_DIGEST VORLANTH_ROM_KEY

fail() { echo "FAILED: $*" >&2; exit 1; }
builds() { grep -c build "$tmp/calls" || true; }
play() { bash "$tree/scripts/play" "$@" 2>&1; }

out=$(play --help)
[[ $out == *"vorlanth started" && $(builds) == 1 ]] || fail "the first start: $out, $(builds) builds"
[[ $(play --help) == "vorlanth started" && $(builds) == 1 ]] || fail "the warm start built ($(builds) builds)"

# A file newer than the last build: one check (which relinks nothing), then quick starts.
for changed in CMakeLists.txt cmake/layers.txt tools/tool.cpp src/app/main.cpp; do
  find "$build" -exec touch -d '-1 hour' {} +
  touch -d '-30 minutes' "$tree/$changed"
  before=$(builds)
  play --help >/dev/null
  [[ $(builds) == $((before + 1)) ]] || fail "after a change to $changed: $(($(builds) - before)) builds"
  for start in second third; do
    play --help >/dev/null
    [[ $(builds) == $((before + 1)) ]] || fail "the $start start after a change to $changed built again"
  done
done

# The line about the sound output, with a machine that has none: before the program, for
# window runs alone.
cat >"$tree/scripts/sound-output" <<STUB
. "$source_dir/scripts/sound-output"
no_sound_output() { sound_output_looked_for="no device here"; }
STUB
line="play: no sound output found (no device here); the game needs one to open its window: SDL_AUDIO_DRIVER=dummy bash scripts/play plays it without sound"
runs=(
  "|window"
  "--players 2 --data /tmp/d|window"
  "--import game.nes --fullscreen|window"
  "--help|tool"
  "--shot s.png|tool"
  "--players 2 --script r5|tool"
  "--sound coin --wav a.wav|tool"
  "--map m.png --area 2|tool"
  "--color-swatch c.png 0.25|tool"
  "--bogus|tool"
  "--data|tool"
)
for run in "${runs[@]}"; do
  kind=${run#*|}
  read -r -a args <<<"${run%|*}"
  for path in warm built; do
    expected=$(builds)
    [[ $path == warm ]] || { find "$build" -exec touch -d '-1 hour' {} + && expected=$((expected + 1)); }
    out=$(play "${args[@]}")
    [[ $(builds) == "$expected" ]] || fail "${args[*]}: the $path start: $(builds) builds, not $expected"
    out=$(grep -v '^play: vorlanth built' <<<"$out")
    if [[ $kind == window ]]; then
      [[ $out == "$line"$'\n'"vorlanth started" ]] || fail "${args[*]} ($path): $out"
    else
      [[ $out == "vorlanth started" ]] || fail "${args[*]} ($path): $out"
    fi
  done
done
echo "passed"
