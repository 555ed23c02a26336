#!/usr/bin/env bash
# scripts/import-interrupts building its program, in a copy of its files with stand-ins for
# setup, CMake, the image tool and the program (--runs 0: the build and the first import
# alone): setup runs first (SDL comes from it on a new machine), the configures and builds
# show how far they are on one line as scripts/setup and scripts/play do, with the whole
# output in the build folder's logs, and a build that fails shows the end of its log and
# where the log is.
#   import_interrupts_test.sh <source folder>
set -euo pipefail
source_dir=$1

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
tree=$tmp/tree
mkdir -p "$tree/scripts" "$tmp/bin"
cp "$source_dir/scripts/import-interrupts" "$source_dir/scripts/progress" "$tree/scripts/"
cp -r "$source_dir/scripts/lib" "$tree/scripts/"
printf 'echo "setup: ran" >&2\n' >"$tree/scripts/setup"
# The configure says what CMake says; the build says what Ninja says and makes its target:
# the image tool (which writes an image and prints its digest) or the program (whose import
# makes a pack of one member). Where $tmp/fail is, the program's build fails.
cat >"$tmp/bin/cmake" <<STUB
#!/usr/bin/env bash
if [[ \$1 != --build ]]; then
  mkdir -p "\$4" && touch "\$4/build.ninja"
  echo "-- Configuring done"
  exit 0
fi
target=\${*: -1}
echo "[1/2] Building CXX object \$target.o"
if [[ \$target == vorlanth && -e $tmp/fail ]]; then
  echo "FAILED: \$target.o"
  echo "ninja: build stopped: subcommand failed."
  exit 1
fi
echo "[2/2] Linking CXX executable \$target"
if [[ \$target == vorlanth-test-image ]]; then
  printf '#!/bin/sh\necho image >"\$1"\necho 0123\n' >"\$2/\$target"
else
  printf '#!/bin/sh\nmkdir -p "\$2/packs/game" && echo pack >"\$2/packs/game/pack.zon"\n' >"\$2/\$target"
fi
chmod +x "\$2/\$target"
STUB
chmod +x "$tmp/bin/cmake"
export PATH="$tmp/bin:$PATH"

status=0
python3 "$tree/scripts/import-interrupts" --runs 0 >"$tmp/out" 2>"$tmp/err" || status=$?
[[ $status == 0 ]] || fail "status $status: $(cat "$tmp/err")"
build=$tree/build-interrupts
# Standard error is no terminal here: each step's first line (and, past a few seconds, the
# build's time, and a step's line again every 30 seconds with the time it has taken, which
# are left out here).
first_lines() {
  grep -v "^import-interrupts: vorlanth built in " "$1" |
    awk '{step = $0; sub(/:.*/, "", step); rest = substr($0, length(step) + 3); sub(/:.*/, "", rest)
          sub(/ \([0-9]+ (s|min|min [0-9]+ s)\)$/, "", rest); step = step ": " rest}
         step != last {print} {last = step}'
}
expected="setup: ran
import-interrupts: building vorlanth with the synthetic image's digest in $build (the first time takes a few minutes)
import-interrupts: configuring: -- Configuring done
import-interrupts: building the image tool: [1/2] Building CXX object vorlanth-test-image.o
import-interrupts: configuring with the image's digest: -- Configuring done
import-interrupts: building vorlanth: [1/2] Building CXX object vorlanth.o"
[[ $(first_lines "$tmp/err") == "$expected" ]] ||
  fail "the build said: $(cat "$tmp/err")"
[[ $(cat "$build/interrupts-build.log") == *"Linking CXX executable vorlanth" ]] ||
  fail "the build's log: $(cat "$build/interrupts-build.log")"
[[ $(cat "$tmp/out") == "$build/vorlanth: 0 runs"* ]] || fail "the runs: $(cat "$tmp/out")"

# A build that fails: the end of its log, and where the whole log is.
touch "$tmp/fail"
status=0
python3 "$tree/scripts/import-interrupts" --runs 0 >/dev/null 2>"$tmp/err" || status=$?
[[ $status == 1 ]] || fail "a failed build: status $status: $(cat "$tmp/err")"
[[ $(tail -n 3 "$tmp/err") == "FAILED: vorlanth.o
ninja: build stopped: subcommand failed.
import-interrupts: building vorlanth failed; the whole log is $build/interrupts-build.log" ]] ||
  fail "a failed build said: $(cat "$tmp/err")"
echo "passed"
