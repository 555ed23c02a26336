#!/usr/bin/env bash
# The Python helpers' main jobs, each run once as docs/scripts.md shows it, on a small case,
# in a copy of its files with a stand-in program: user-files-check plays all its cases,
# sound-levels measures a looping track and an effect, import-interrupts
# interrupts a few imports and counts them, bench-runs times a command. Each ends with
# status 0 and its whole report. They run without a display: user-files-check plays its
# window cases on an X display of its own, which it ends; where it finds no Xvfb to make
# one, it says so in one line, plays the cases without a window alone and ends with status 3.
#   python_helpers_test.sh <source folder>
set -euo pipefail
source_dir=$1

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
tree=$tmp/tree
mkdir -p "$tree/scripts" "$tree/src/builtin/src/sound/tracks" "$tmp/bin"
cp "$source_dir/scripts/user-files-check" "$source_dir/scripts/sound-levels" "$source_dir/scripts/import-interrupts" \
  "$source_dir/scripts/bench-runs" "$tree/scripts/"
cp -r "$source_dir/scripts/lib" "$tree/scripts/"

# The stand-in program, as each helper runs it: a window run plays until it is ended by a
# signal; a tool's run (--script, --import, --color-swatch) ends at once; a --wav or --hashes
# run that the signal case ends writes its temporary beside its output first; --sound writes
# a WAV file (a minute of silence for a track the pack does not have) or a trace whose
# writes come round every 120 frames; an import makes its working folder, holds it a
# moment (that import-interrupts sees it) and then writes the new pack's members.
cat >"$tmp/bin/vorlanth" <<'STUB'
#!/usr/bin/env python3
import os, signal, struct, subprocess, sys, time, wave
for taken in (signal.SIGINT, signal.SIGPIPE):  # as a program that does not take them
    signal.signal(taken, signal.SIG_DFL)
args = sys.argv[1:]
value = lambda option: args[args.index(option) + 1] if option in args else None
if value("--import") and not os.path.exists(value("--import")):
    sys.exit(f"vorlanth: cannot import {value('--import')}: cannot read the file")
elif value("--import"):
    packs = os.path.join(value("--data"), "packs")
    work = os.path.join(packs, ".import-stand-in")
    os.makedirs(work, exist_ok=True)
    time.sleep(0.2)
    os.makedirs(os.path.join(packs, "game"), exist_ok=True)
    for member in ("pack.zon", "sheet.png"):
        with open(os.path.join(packs, "game", member), "wb") as f:
            f.write(b"new " + member.encode())
    os.rmdir(work)
elif value("--sound"):
    frames = int(value("--frames"))
    if frames == 2684354:  # the signal case's long render
        open(value("--wav") + ".partial", "w").close()
        signal.pause()
    if value("--wav") is None:
        for frame in range(frames):
            print(f"{frame}: pulse1.low={frame % 120:02x}")
        sys.exit(0)
    loud = 0 if value("--sound") == "area999" else 8000
    values = [loud if i % 100 < 50 else -loud for i in range(frames * 800 - 800)] + [0] * 800
    with wave.open(value("--wav"), "wb") as w:
        w.setnchannels(1), w.setsampwidth(2), w.setframerate(48000)
        w.writeframes(struct.pack(f"<{len(values)}h", *values))
elif value("--hashes") and value("--script") == "r9999999":
    open(value("--hashes") + ".partial", "w").close()
    signal.pause()
elif not (value("--script") or value("--color-swatch")):
    # A window run notes the size of the display it would open its window on.
    with open(os.environ["STAND_IN_DISPLAYS"], "a") as noted:
        try:
            shown = subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True, text=True)
            noted.write(f"{os.environ.get('DISPLAY', 'no DISPLAY')}: {shown.stdout.strip() or shown.stderr.strip()}\n")
        except OSError as e:
            noted.write(f"no xdotool: {e}\n")
    signal.pause()
STUB
chmod +x "$tmp/bin/vorlanth"
# The image tool writes an image and prints its digest.
printf '#!/bin/sh\necho image >"$1"\necho 0123\n' >"$tmp/bin/vorlanth-test-image"
chmod +x "$tmp/bin/vorlanth-test-image"
# The built-in pack's sounds, as sound-levels reads their names: a looping area track and
# an effect.
printf 'track area 0\nloop\n' >"$tree/src/builtin/src/sound/tracks/area-0.txt"
printf 'effect coin pulse1 rank=1\n' >"$tree/src/builtin/src/sound/effects.txt"

# Each helper's command, the first line of its report on standard output and a line of its
# last part.
cases=(
  "user-files-check $tmp/bin/vorlanth|## a typo, a run, another typo, a run|## temporaries left by a signal (12 runs)"
  "sound-levels $tmp/bin|a new synthesiser left alone for a minute: peak 0 values (-inf dB)|clipped, clicking or not at rest: none"
  "import-interrupts --runs 3 --exe $tmp/bin/vorlanth --image-tool $tmp/bin/vorlanth-test-image|$tmp/bin/vorlanth: 3 runs, seed 1; *|    all        3  *"
  "bench-runs -n 1 true|first: true|    cpu * ms, wall * ms (medians of 1 rounds)"
)
mkdir "$tmp/system-tmp"
export STAND_IN_DISPLAYS=$tmp/displays
for case in "${cases[@]}"; do
  IFS='|' read -r command first last <<<"$case"
  read -r -a words <<<"$command"
  status=0
  (cd "$tree" && env --default-signal -u DISPLAY -u XAUTHORITY TMPDIR="$tmp/system-tmp" \
     python3 "scripts/${words[0]}" "${words[@]:1}") >"$tmp/out" 2>"$tmp/err" || status=$?
  [[ $status == 0 ]] || fail "${words[0]}: status $status: $(cat "$tmp/err")"
  found=""
  while IFS= read -r line; do
    # shellcheck disable=SC2053  # the lines given are patterns
    [[ $line != $last ]] || found=1
  done <"$tmp/out"
  # shellcheck disable=SC2053
  [[ $(head -n 1 "$tmp/out") == $first && -n $found ]] || fail "${words[0]} reported: $(cat "$tmp/out") $(cat "$tmp/err")"
done
# user-files-check's window runs found its display, and it left neither its X server nor
# its folder.
[[ -s $tmp/displays && -z $(grep -v '^:[0-9]*: 1920 1080$' "$tmp/displays") ]] ||
  fail "user-files-check's window runs had no display: $(cat "$tmp/displays" 2>/dev/null)"
left=$(pgrep -af "Xvfb .*$tmp/system-tmp") && fail "user-files-check left its X server: $left"
[[ -z $(ls -A "$tmp/system-tmp") ]] || fail "user-files-check left in the temporary folder: $(ls -A "$tmp/system-tmp")"

# No display and no Xvfb (a path with only Python on it): one line, the cases without a
# window alone, status 3.
mkdir "$tmp/python-only"
ln -s "$(python3 -c 'import sys; print(sys.executable)')" "$tmp/python-only/python3"
rm -f "$tmp/displays"
status=0
(cd "$tree" && env --default-signal -u DISPLAY -u XAUTHORITY PATH="$tmp/python-only" \
   python3 scripts/user-files-check "$tmp/bin/vorlanth") >"$tmp/out" 2>"$tmp/err" || status=$?
said="user-files-check: no display to play the window cases on (DISPLAY is not set) and no Xvfb to make one"
said+=" (bash scripts/setup installs it): only the cases without a window run"
[[ $status == 3 && $(cat "$tmp/err") == "$said" ]] || fail "user-files-check without a display: status $status: $(cat "$tmp/err")"
[[ $(grep '^## ' "$tmp/out" | head -n 1) == "## outputs into the data folder and a folder not there; an import on a new machine" &&
   $(grep '^## ' "$tmp/out" | tail -n 1) == "## temporaries left by a signal (12 runs)" && ! -e $tmp/displays ]] ||
  fail "user-files-check without a display reported: $(cat "$tmp/out") $(cat "$tmp/displays" 2>/dev/null)"
echo "passed"
