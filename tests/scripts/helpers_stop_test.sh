#!/usr/bin/env bash
# The helpers stopped while they run a program, in a copy of their files with a stand-in
# program that holds (the game, CMake, apt-get): SIGTERM or SIGHUP to the helper alone (as
# kill, a service manager or a desktop sends it) or SIGINT to its process group (as a
# terminal's Ctrl-C) ends the program and the process of its group that outlives it, and
# the X server a helper started, removes the helper's temporary folders and what it made,
# and the helper says "<helper>: stopped by SIG..." as its one line, with no Python
# traceback, and ends by that signal; nothing of the run is left. Stopped while
# scripts/setup runs, import-interrupts and fuzz let setup's own line be the last. Each
# stop's time is printed.
#   helpers_stop_test.sh <source folder>
set -euo pipefail
source_dir=$1

tmp=$(mktemp -d)
# A stop that fails leaves its run: it is ended with the test.
pid=""
trap '[[ -z $pid ]] || pkill -KILL -s "$pid" || true; rm -rf "$tmp"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
tree=$tmp/tree
mkdir -p "$tree/scripts" "$tree/src/builtin/src/sound/tracks" "$tmp/bin"
for name in user-files-check sound-levels import-interrupts bench-runs progress pictures bench-map bench-names \
  bench-window fuzz sdl-source; do
  cp "$source_dir/scripts/$name" "$tree/scripts/"
done
cp -r "$source_dir/scripts/lib" "$tree/scripts/"
printf '.{ .levels = .{ .{ .areas = .{ 0 } } } }\n' >"$tree/src/builtin/pack.zon"
printf 'track area 0\nloop\n' >"$tree/src/builtin/src/sound/tracks/area-0.txt"
printf 'effect coin pulse1 rank=1\n' >"$tree/src/builtin/src/sound/effects.txt"
mkfifo "$tmp/never"

# The held program: it notes its number and that of a process of its process group which,
# started in the background, ignores SIGINT (as a command a shell runs in the background
# does) and would outlive it; both wait for good on a pipe no one writes. As CMake, the
# configure ends at once and the build holds.
cat >"$tmp/bin/held" <<STUB
#!/bin/sh
if [ "\$(basename "\$0")" = cmake ] && [ "\$1" != --build ]; then
  mkdir -p "\$4" && touch "\$4/build.ninja"
  exit 0
fi
sh -c 'echo \$\$ >"$tmp/child.pid.new" && mv "$tmp/child.pid.new" "$tmp/child.pid"; read -r _ <"$tmp/never"' &
echo \$\$ >"$tmp/program.pid.new" && mv "$tmp/program.pid.new" "$tmp/program.pid"
read -r _ <"$tmp/never"
STUB
chmod +x "$tmp/bin/held"
for name in vorlanth bench_window_baseline cmake apt-get; do
  ln -s held "$tmp/bin/$name"
done
echo "a key" >"$tmp/keyring.gpg"
# Setup, held: stopped, it says so, as scripts/setup does, and ends by the signal.
cat >"$tmp/setup" <<STUB
for signal in INT TERM HUP; do
  trap "echo \"setup: stopped by SIG\$signal before it finished\" >&2; trap - \$signal; kill -\$signal \\\$\\\$" \$signal
done
echo \$\$ >"$tmp/program.pid.new" && mv "$tmp/program.pid.new" "$tmp/program.pid"
echo \$\$ >"$tmp/child.pid"
read -r _ <>"$tmp/never"
STUB

# The helper's command, what holds (the program, or setup), the signal and to what it goes.
cases=(
  "python3 user-files-check $tmp/bin/vorlanth|program|TERM|process"
  "python3 user-files-check $tmp/bin/vorlanth|program|HUP|process"
  "python3 user-files-check $tmp/bin/vorlanth|program|INT|group"
  "python3 sound-levels $tmp/bin|program|TERM|process"
  "python3 sound-levels $tmp/bin|program|INT|group"
  "python3 import-interrupts --runs 1|program|HUP|process"
  "python3 import-interrupts --runs 1|program|INT|group"
  "python3 import-interrupts --runs 1|setup|TERM|process"
  "python3 import-interrupts --runs 1|setup|INT|group"
  "python3 bench-runs -n 1 $tmp/bin/held|program|TERM|process"
  "bash pictures $tmp/bin|program|TERM|process"
  "bash pictures $tmp/bin|program|INT|group"
  "bash bench-map $tmp/bin 1|program|HUP|process"
  "bash bench-names --build $tmp/bin --runs 1 0|program|TERM|process"
  "bash bench-names --build $tmp/bin --runs 1 0|program|INT|group"
  "bash bench-window $tmp/bin 1 1|program|HUP|process"
  "bash bench-window $tmp/bin 1 1|program|INT|group"
  "bash fuzz 1|program|TERM|process"
  "bash fuzz 1|setup|INT|group"
  "bash sdl-source $tmp/sdl file:///nowhere $tmp/keyring.gpg|program|TERM|process"
  "bash sdl-source $tmp/sdl file:///nowhere $tmp/keyring.gpg|program|INT|group"
)
for case in "${cases[@]}"; do
  IFS='|' read -r command held signal to <<<"$case"
  read -r -a words <<<"$command"
  name=${words[1]}
  rm -rf "$tmp/system-tmp" "$tmp"/*.pid "$tree/build-interrupts" "$tree/build" "$tmp/sdl" "$tree/docs"
  mkdir "$tmp/system-tmp" "$tmp/sdl"
  if [[ $held == setup ]]; then
    cp "$tmp/setup" "$tree/scripts/setup"
    expected="setup: stopped by SIG$signal before it finished"
  else
    printf 'exit 0\n' >"$tree/scripts/setup"
    expected="$name: stopped by SIG$signal"
  fi
  what="SIG$signal to the $to of $name while its $held runs"
  # In a session of its own, so that what is left of the run shows in it; with the signals'
  # default actions (a job started in the background would ignore SIGINT).
  (cd "$tree" && PATH="$tmp/bin:$PATH" TMPDIR=$tmp/system-tmp DISPLAY='' VORLANTH_FUZZ_BUILD=build \
     exec setsid env --default-signal "${words[0]}" "scripts/$name" "${words[@]:2}") >"$tmp/out" 2>"$tmp/err" &
  pid=$!
  until [[ -s $tmp/program.pid && -s $tmp/child.pid ]]; do
    kill -0 "$pid" 2>/dev/null || fail "$what: it ended before its $held held: $(cat "$tmp/err")"
    sleep 0.05
  done
  started=$EPOCHREALTIME
  if [[ $to == group ]]; then kill -"$signal" -- "-$pid"; else kill -"$signal" "$pid"; fi
  # (A helper that does not stop is told after a minute, not waited for; the shell's note
  # of the signal that ended it is left out.)
  for ((waited = 0; waited < 3000; waited++)); do
    kill -0 "$pid" || break
    sleep 0.02
  done 2>/dev/null
  ! kill -0 "$pid" 2>/dev/null || fail "$what: it did not stop: $(cat "$tmp/err")"
  status=0
  { wait "$pid"; } 2>/dev/null || status=$?  # (without the shell's note of the signal)
  ended=$EPOCHREALTIME
  ms=$(((${ended/./} - ${started/./}) / 1000))
  echo "$what: stopped in $ms ms"
  # (A process that has ended is no longer there, though it may wait to be reaped.)
  left=$(ps -o pid=,stat=,args= -s "$pid" | awk '$2 !~ /^Z/' || true)
  [[ -z $left ]] || fail "$what left running: $left"
  [[ -z $(ls -A "$tmp/system-tmp") ]] || fail "$what left in the temporary folder: $(ls -A "$tmp/system-tmp")"
  [[ -z $(ls -A "$tmp/sdl") ]] || fail "$what left in the source's folder: $(ls -A "$tmp/sdl")"
  [[ -z $(ls -A "$tree/docs/pictures" 2>/dev/null) ]] || fail "$what left among the pictures: $(ls -A "$tree/docs/pictures")"
  [[ $(tail -n 1 "$tmp/err") == "$expected" && $(grep -c "stopped by" "$tmp/err") == 1 ]] &&
    ! grep -q Traceback "$tmp/err" || fail "$what said: $(cat "$tmp/err")"
  [[ $status == $((128 + $(kill -l "$signal"))) ]] || fail "$what: status $status: $(cat "$tmp/err")"
  ((ms < 5000)) || fail "$what took $ms ms to stop"
done
echo "passed"
