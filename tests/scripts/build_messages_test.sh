#!/usr/bin/env bash
# The shell compiled with a place of a new option or tool left out, as a developer would
# leave it: the option table's row of --wav or --import, `.output` on the row of --map, the
# usage text's line of --wav. Each stops the compiler with one error, the build's own
# message saying what is missing, with the option or field named just before it; none
# with the compiler's words for a throw in a constant ("<throw-expression>") or for a
# return type that cannot be deduced.
#   build_messages_test.sh <source folder> <C++ compiler> <cmake>
set -euo pipefail
source_dir=$1 compiler=$2 cmake=$3

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

# A copy of options.hpp with `old` replaced by `new` (each once), found by the compiler
# before the tree's.
plant_options() {  # case old new
  mkdir -p "$tmp/$1/app"
  python3 - "$source_dir/src/app/options.hpp" "$tmp/$1/app/options.hpp" "$2" "$3" <<'PY'
import sys
source, out, old, new = sys.argv[1:]
text = open(source).read()
if text.count(old) != 1:
    sys.exit(f"options.hpp has {text.count(old)} of {old!r}")
open(out, "w").write(text.replace(old, new))
PY
}
plant_options no_wav_row \
  '    {.name = "--wav", .kind = OptionKind::text, .text = &Options::wav, .tool = Tool::sound, .output = true},'$'\n' ''
plant_options no_import_row \
  '    {.name = "--import", .kind = OptionKind::text, .text = &Options::import_path, .path = true},'$'\n' ''
plant_options map_without_output '.tool = Tool::map, .chooses = true, .output = true}' '.tool = Tool::map, .chooses = true}'

# A tool's hand-over that takes its output, as run.cpp's do.
cat >"$tmp/hand_over.cpp" <<'CPP'
#include "app/tool.hpp"

namespace vorlanth {
std::optional<ToolOutput>* sound_output(ToolOutputs<Tool::sound, ToolOutput>& outputs) {
    std::optional<ToolOutput>& wav = outputs.get<&Options::wav>();
    return &wav;
}
ToolOutput* map_output(ToolOutputs<Tool::map, ToolOutput>& outputs) {
    ToolOutput& map = outputs.get<&Options::map>();
    return &map;
}
}
CPP

# The usage text without the line of --wav, compiled in as the build does it.
mkdir -p "$tmp/no_wav_line"
grep -v -- '^  --wav ' "$source_dir/src/app/usage.txt" >"$tmp/no_wav_line/usage.txt"
"$cmake" -DIN="$tmp/no_wav_line/usage.txt" -DOUT="$tmp/no_wav_line/usage_file.hpp" \
  -P "$source_dir/cmake/usage_text.cmake"

# Each case compiles (syntax only, all at once) with its copies first.
compile() {  # case source
  "$compiler" -std=c++23 -fsyntax-only -I"$tmp/$1" -I"$source_dir/src" "$2" >"$tmp/$1.out" 2>&1 || true
}
compile no_wav_row "$tmp/hand_over.cpp" &
compile map_without_output "$tmp/hand_over.cpp" &
compile no_import_row "$source_dir/src/app/tool.cpp" &
compile no_wav_line "$source_dir/src/app/messages.cpp" &
wait

# Each case: its one error, and the words that must come before it (the option or field
# and the place of the call).
expect() {  # case error before...
  local case=$1 error=$2 out=$tmp/$1.out
  shift 2
  [[ $(grep -c 'error:' "$out") == 1 ]] || fail "$case: not one error: $(cat "$out")"
  grep -qF -- "error: static assertion failed: $error" "$out" || fail "$case: not \"$error\": $(cat "$out")"
  for words in "$@"; do
    grep -qF -- "$words" "$out" || fail "$case: \"$words\" is not said: $(cat "$out")"
  done
  ! grep -qE 'throw-expression|inconsistent deduction' "$out" || fail "$case: the compiler's words: $(cat "$out")"
}
expect no_wav_row "no row of the option table (app/options.hpp) sets the field named above" \
  "field = &vorlanth::Options::wav" "hand_over.cpp:5:"
expect map_without_output "the row of the field named above (app/options.hpp) lacks \`.output = true\`" \
  "field = &vorlanth::Options::map" "hand_over.cpp:9:"
expect no_import_row "no row of the option table (app/options.hpp) sets the field named above" \
  "field = &vorlanth::Options::import_path" "tool.cpp"
expect no_wav_line "the usage text (src/app/usage.txt) has no line for the option named above" \
  'UsageLineOf<vorlanth::OptionName<5>{"--wav"}, vorlanth::UsageFault::no_line>' "messages.cpp"
