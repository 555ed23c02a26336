#!/usr/bin/env bash
# The shell compiled with a place of a new option or tool left out, as a developer would
# leave it: the option table's row of --wav or --import, `.output` on the row of --map, the
# usage text's line of --wav, a number --slow takes left out of its usage text, the
# hand-over of the gallery in run.cpp, the range of --frames, `.chooses` on the row of
# --gallery or the gallery's only row, the scripted run in the list of tools; and a .high
# past what the field of --players holds. Each stops the compiler with one error, in all the
# sources it reaches, the build's own message saying what is missing, with the option,
# field or tool named just before it; none with the compiler's words for a throw in a
# constant ("<throw-expression>") or for a return type that cannot be deduced, nor of
# std::variant's.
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
plant_options frames_without_range '.field = field_of<&Options::frames>, .high = UINT32_MAX}' \
  '.field = field_of<&Options::frames>}'
plant_options players_past_field '.field = field_of<&Options::players>, .low = 1, .high = 2}' \
  '.field = field_of<&Options::players>, .low = 1, .high = 300}'
gallery_row='    {.name = "--gallery",
     .kind = OptionKind::text,
     .text = &Options::gallery,
     .tool = Tool::gallery,
     .chooses = true,
     .output = true},
'
plant_options gallery_not_chosen "$gallery_row" "${gallery_row/     .chooses = true,$'\n'/}"
plant_options gallery_without_rows "$gallery_row" ''
plant_options script_not_listed 'Tool::gallery, Tool::script};' 'Tool::gallery};'

# run.cpp without the gallery's hand-over, as a new tool's would be with only that left out.
mkdir -p "$tmp/no_gallery_hand_over"
python3 - "$source_dir/src/app/run.cpp" "$tmp/no_gallery_hand_over/run.cpp" <<'PY'
import re
import sys
source, out = sys.argv[1:]
text = open(source).read()
line = re.compile(r"\n        \[&\]\(ToolOutputs<Tool::gallery, CheckedOutput>& outputs\) \{\n.*?\n        \},", re.S)
if len(line.findall(text)) != 1:
    sys.exit("run.cpp has not one hand-over of the gallery")
open(out, "w").write(line.sub("", text))
PY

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

# The usage text without the line of --wav, and with --slow's list left without the number
# in parentheses that it takes besides, each compiled in as the build does it.
mkdir -p "$tmp/no_wav_line" "$tmp/slow_numbers"
grep -v -- '^  --wav ' "$source_dir/src/app/usage.txt" >"$tmp/no_wav_line/usage.txt"
sed 's/^\( *speed\) (100: full speed)$/\1/' "$source_dir/src/app/usage.txt" >"$tmp/slow_numbers/usage.txt"
! cmp -s "$source_dir/src/app/usage.txt" "$tmp/slow_numbers/usage.txt" || fail "the usage text has no line of --slow's speeds"
for case in no_wav_line slow_numbers; do
  "$cmake" -DIN="$tmp/$case/usage.txt" -DOUT="$tmp/$case/usage_file.hpp" -P "$source_dir/cmake/usage_text.cmake"
done

# Each case compiles (syntax only, all at once) with its copies first, each of its sources
# in turn.
compile() {  # case source...
  local case=$1
  shift
  for source in "$@"; do
    "$compiler" -std=c++23 -fsyntax-only -I"$tmp/$case" -I"$source_dir/src" "$source" || true
  done >"$tmp/$case.out" 2>&1
}
compile no_wav_row "$tmp/hand_over.cpp" &
compile map_without_output "$tmp/hand_over.cpp" &
compile no_import_row "$source_dir/src/app/tool.cpp" &
compile no_wav_line "$source_dir/src/app/messages.cpp" &
compile no_gallery_hand_over "$tmp/no_gallery_hand_over/run.cpp" &
compile frames_without_range "$source_dir/src/app/options.cpp" &
compile players_past_field "$source_dir/src/app/options.cpp" &
compile gallery_not_chosen "$source_dir/src/app/options.cpp" "$source_dir/src/app/run.cpp" &
compile gallery_without_rows "$source_dir/src/app/options.cpp" &
compile script_not_listed "$source_dir/src/app/options.cpp" &
compile slow_numbers "$source_dir/src/app/messages.cpp" &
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
  ! grep -qE 'throw-expression|inconsistent deduction|/variant:' "$out" ||
    fail "$case: the compiler's words: $(cat "$out")"
}
expect no_wav_row "no row of the option table (app/options.hpp) sets the field named above" \
  "field = &vorlanth::Options::wav" "hand_over.cpp:5:"
expect map_without_output "the row of the field named above (app/options.hpp) lacks \`.output = true\`" \
  "field = &vorlanth::Options::map" "hand_over.cpp:9:"
expect no_import_row "no row of the option table (app/options.hpp) sets the field named above" \
  "field = &vorlanth::Options::import_path" "tool.cpp"
expect no_wav_line "the usage text (src/app/usage.txt) has no line for the option named above" \
  'UsageLineOf<vorlanth::OptionName<5>{"--wav"}, vorlanth::UsageFault::no_line>' "messages.cpp"
expect no_gallery_hand_over "a tool without its hand-over: give hand_over a line that takes its ToolOutputs" \
  "HandOverOf<vorlanth::Tool::gallery, false>" "run.cpp"
expect frames_without_range "a number option without its range: give it .high (and .low) or .only" \
  'NumberRangeOf<vorlanth::OptionName<8>{"--frames"}, '
expect players_past_field "a number option whose .high is more than its field holds" \
  'NumberRangeOf<vorlanth::OptionName<9>{"--players"}, '
expect gallery_not_chosen "a tool that no row of the table chooses" "RowsOfTool<vorlanth::Tool::gallery, "
expect gallery_without_rows "a tool that no row of the table chooses" "RowsOfTool<vorlanth::Tool::gallery, "
expect script_not_listed "a tool option whose tool window_less_tools does not list" \
  'ToolOfRow<vorlanth::OptionName<8>{"--script"}, false>'
expect slow_numbers "the usage text's lines for the option named above (src/app/usage.txt) state the numbers" \
  'UsageLineOf<vorlanth::OptionName<6>{"--slow"}, vorlanth::UsageFault::numbers>' "messages.cpp"
