#!/usr/bin/env bash
# scripts/test in a copy of its files, with stand-ins for setup, the source check, CMake
# and ctest, and the real X server: a whole run shows its phases, its suite runs on a
# display of the run's own, and it leaves nothing behind; stopped by SIGINT, SIGTERM or
# SIGHUP, to its process group as a terminal's Ctrl-C sends it or to its process alone as
# kill does, while a build, the suite or the source check runs, it ends that step whole and
# says so in a line of its own (and nothing else: no note of the shell's), on a terminal
# too, and ends by that signal; stopped while setup runs, setup's own line is the last.
# Stopped while the suite runs, it ends what the tests started too, in whatever session
# (a program of a session of its own, one that left its parent as a daemon does, the X
# server), and removes their folders from the temporary folder, within a few seconds (each
# stop's time is printed). On a terminal the source check's line moves while it runs.
#   test_script_test.sh <source folder>
set -euo pipefail
source_dir=$1

tmp=$(mktemp -d)
# A step still held when a check fails is let go, and what a run left is ended.
trap 'release; kill -KILL $(left_by "$tmp") 2>/dev/null || true; rm -rf "$tmp"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
# shellcheck source=tests/scripts/moving_line.sh
. "$source_dir/tests/scripts/moving_line.sh"
tree=$tmp/tree
mkdir -p "$tree/scripts" "$tmp/bin"
cp "$source_dir/scripts/test" "$source_dir/scripts/progress" "$tree/scripts/"

# Each stand-in holds, where $tmp/hold-<its name> is, until the test lets it go, with its
# process's number in $tmp/<its name>.pid (the pipe it waits on is open before the number
# is there, so that the line that lets it go is not lost). Setup, stopped, ends what it runs and says so as
# setup does. A step
# whose standard input is a terminal fails: run in the background, it would be stopped by
# the terminal where it read it (a test that runs script(1) does).
cat >"$tmp/held" <<STUB
no_terminal_input() {
  [ ! -t 0 ] || { echo "the \$1's standard input is the terminal" >&2; exit 1; }
}
held() {
  no_terminal_input "\$1"
  [ -e "$tmp/hold-\$1" ] || return 0
  exec 9<>"$tmp/go"
  echo \$\$ >"$tmp/\$1.pid.new" && mv "$tmp/\$1.pid.new" "$tmp/\$1.pid"
  read -r _ <&9
}
STUB
{
  echo "tmp='$tmp'"
  cat <<'STUB'
for signal in INT TERM HUP; do
  # shellcheck disable=SC2064  # the signal's name is fixed now
  trap "echo 'setup: stopped by SIG$signal before it finished' >&2; kill \$! 2>/dev/null; trap - $signal; kill -$signal \$\$" "$signal"
done
. "$tmp/held"
held setup &
wait $!
STUB
} >"$tree/scripts/setup"
cat >"$tree/scripts/check-source" <<STUB
import subprocess, sys
sys.exit(subprocess.run(["sh", "-c", '. "$tmp/held"; held check-source']).returncode)
STUB
cat >"$tmp/bin/cmake" <<STUB
#!/bin/sh
. "$tmp/held"
if [ "\$1" = --build ]; then
  echo "[1/2] Building CXX object held.o"
  held build
  echo "[2/2] Linking CXX executable vorlanth"
else
  echo "-- Configuring done"
  held configure
fi
STUB
# The suite says the size of the display it runs on. Held, it first starts what a suite
# stopped half-way leaves unless it is ended: a test's temporary folder, a program a test
# started in a session of its own, and one that left its parent as a daemon does (gpg-agent),
# each waiting for good with its number in a file.
cat >"$tmp/waiter" <<STUB
echo \$\$ >"\$1.new" && mv "\$1.new" "\$1"
read -r _ <"$tmp/never"
STUB
cat >"$tmp/bin/ctest" <<STUB
#!/bin/sh
. "$tmp/held"
echo "1/2 Test #1: Held ...   Passed    0.01 sec"
echo "display: \$(xdotool getdisplaygeometry)"
if [ -e "$tmp/hold-suite" ]; then
  touch "\$(mktemp -d)/a test's file"
  setsid sh "$tmp/waiter" "$tmp/session.pid" </dev/null >/dev/null 2>&1 &
  sh -c 'setsid sh "\$0" "\$1" </dev/null >/dev/null 2>&1 &' "$tmp/waiter" "$tmp/daemon.pid"
  until [ -s "$tmp/session.pid" ] && [ -s "$tmp/daemon.pid" ]; do sleep 0.01; done
fi
held suite
echo "100% tests passed, 0 tests failed out of 2"
echo "Total Test time (real) =   0.02 sec"
STUB
chmod +x "$tmp/bin/"*
export PATH="$tmp/bin:$PATH"
mkfifo "$tmp/never"

# Lets a held step go on: opened for reading too, the pipe takes the line whether the step
# reads it or not.
release() {
  [[ -p $tmp/go ]] || return 0
  exec 3<>"$tmp/go"
  printf 'go\n' >&3
  exec 3>&-
}
fresh() {
  rm -f "$tmp/go" "$tmp"/hold-* "$tmp"/*.pid "$tmp"/*.pid.new
  rm -rf "$tmp/system-tmp"
  mkdir "$tmp/system-tmp"
  mkfifo "$tmp/go"
}
# Waits until the stand-in runs (or fails if the script $2 ended before it).
until_held() {  # NAME PID
  until [[ -s $tmp/$1.pid ]]; do
    kill -0 "$2" 2>/dev/null || fail "scripts/test ended before its $1: $(cat -v "$tmp/err")"
    sleep 0.1
  done
}
# Whether a process runs: it is there and has not ended (one that ended stays a zombie until
# its parent, or the machine's first process for an orphan, takes its status).
runs() {  # PID
  [[ $(ps -o stat= -p "$1" 2>/dev/null) == [^Z]* ]]
}
# The processes whose environment holds the text given (a run's mark), one number a line,
# but the grep that finds them.
left_by() {  # MARK
  local file pid
  while IFS= read -r file; do
    pid=${file#/proc/} pid=${pid%/environ}
    [[ $pid == "$!" ]] || echo "$pid"
  done < <(grep -lsF -- "$1" /proc/[0-9]*/environ)
}
# Fails where a run marked MARK left a process running or an entry in its temporary folder.
nothing_left() {  # MARK WHAT
  local left
  left=$(left_by "$1")
  [[ -z $left ]] || fail "$2 left running: $(ps -o pid=,sid=,args= -p "${left//$'\n'/,}")"
  [[ -z $(ls -A "$tmp/system-tmp") ]] || fail "$2 left in the temporary folder: $(ls -A "$tmp/system-tmp")"
}
# Each run has the signals' default actions (a job started in the background would ignore
# SIGINT), in a session of its own, so that a signal to its process group reaches it alone;
# it carries a mark of its own in its environment, by which the test finds what it left,
# and has a temporary folder of its own.
runs_made=0 mark="" run_test=()
new_run() {
  runs_made=$((runs_made + 1))
  mark="$tmp/run.$runs_made."
  run_test=(env "VORLANTH_TEST_STOP_MARK=$mark" "TMPDIR=$tmp/system-tmp" setsid env --default-signal bash
    "$tree/scripts/test")
}

# A whole run: every phase named, each step in one (the source check too, which says
# nothing where it passes), both builds' summaries, each suite on a display that answers;
# it leaves nothing behind.
fresh
new_run
"${run_test[@]}" >"$tmp/out" 2>"$tmp/err" || fail "a whole run: $(cat "$tmp/out" "$tmp/err")"
phases="setup|source check|build (warnings as errors; the benchmarks are built too, so they keep compiling)|tests"
phases+="|build (sanitizers)|tests (sanitizers)"
[[ $(grep -c "^100% tests passed" "$tmp/out") == 2 && $(sed -n 's/^== //p' "$tmp/out" | paste -sd '|') == "$phases" &&
   -z $(grep -v "^   " "$tmp/err") ]] || fail "a whole run said: $(cat "$tmp/out" "$tmp/err")"
for build in build build-asan; do
  grep -qx "display: 1920 1080" "$tree/$build/test.log" || fail "the suite's display: $(cat "$tree/$build/test.log")"
done
nothing_left "$mark" "a whole run"

# On a terminal, where the steps run as process groups of their own in the background.
script -qfec "stty cols 80 rows 24; env --default-signal COLUMNS=80 TERM=xterm bash $tree/scripts/test" /dev/null \
  >"$tmp/terminal" 2>&1 || fail "a whole run on a terminal: $(cat -v "$tmp/terminal")"

# On a terminal the source check, which says nothing while it runs, shows its line, and the
# line moves on every second while it runs.
fresh
touch "$tmp/hold-check-source"
script -qfec "stty cols 80 rows 24; env --default-signal COLUMNS=80 TERM=xterm bash $tree/scripts/test" /dev/null \
  >"$tmp/terminal" 2>&1 &
pid=$!
until_moved "$tmp/terminal" "   checking the source" "$pid"
until_held check-source "$pid"
release
wait "$pid" || fail "a run with a held source check on a terminal: $(cat -v "$tmp/terminal")"

stopped="the next bash scripts/test starts over, building on what was built"
# Judges a run stopped by $signal while its $step held ($what, and the run's $status and the
# time it took, from $started to $ended): it ended by that signal, the held step is ended with
# it, and so is everything else the run started; the last line says what stopped (setup's own
# line while setup runs), and the only other lines are the outline's.
judge_stop() {
  local ms expected
  ms=$(((${ended//[!0-9]/} - ${started//[!0-9]/}) / 1000))
  echo "$what: stopped in $ms ms"
  ! runs "$(<"$tmp/$step.pid")" || fail "$what: the $step goes on: status $status: $(cat "$tmp/err")"
  nothing_left "$mark" "$what"
  release
  [[ $status == $((128 + $(kill -l "$signal"))) ]] || fail "$what: status $status: $(cat "$tmp/err")"
  if [[ $step == setup ]]; then
    expected="setup: stopped by SIG$signal before it finished"
  else
    expected="test: stopped by SIG$signal; $stopped"
  fi
  [[ $(tail -n 1 "$tmp/err") == "$expected" && $(grep -c "stopped by" "$tmp/err") == 1 &&
     -z $(grep -vxF -e "$expected" "$tmp/err" | grep -v "^   ") ]] || fail "$what said: $(cat "$tmp/err")"
  ((ms < 5000)) || fail "$what took $ms ms to stop"
}
# The step held, the signal and to what it goes: the script's process, or its process group
# as a terminal's Ctrl-C sends it.
for stop in "build|TERM|process" "suite|HUP|process" "suite|TERM|process" "suite|INT|group" "configure|INT|group" \
            "check-source|TERM|process" "setup|TERM|process" "setup|INT|group"; do
  IFS='|' read -r step signal to <<<"$stop"
  what="SIG$signal to the $to in the $step"
  fresh
  touch "$tmp/hold-$step"
  new_run
  "${run_test[@]}" >"$tmp/out" 2>"$tmp/err" &
  pid=$!
  until_held "$step" "$pid"
  started=$EPOCHREALTIME
  [[ $to == group ]] && kill -"$signal" -- "-$pid" || kill -"$signal" "$pid"
  status=0
  { wait "$pid"; } 2>/dev/null || status=$?
  ended=$EPOCHREALTIME
  judge_stop
done

# A signal to a process of the run but the script is a stop of the run all the same, judged
# as above: to the shell that shows a step's output, which carries the script's command line
# (kill $(pgrep -f 'bash scripts/test') reaches it, and only it is sent the signal here), or
# to the step's program alone. The shell is sent the signal once it has shown the step's
# first line, when it runs as it does for the whole step.
for stop in "build|TERM|shell" "suite|HUP|shell" "build|TERM|program" "suite|INT|program"; do
  IFS='|' read -r step signal to <<<"$stop"
  what="SIG$signal to the $to of the $step"
  [[ $step == build ]] && log=$tree/build/build.log first="[1/2] Building CXX object held.o" ||
    log=$tree/build/test.log first="1/2 Test #1: Held ...   Passed    0.01 sec"
  fresh
  rm -f "$log"
  touch "$tmp/hold-$step"
  new_run
  "${run_test[@]}" >"$tmp/out" 2>"$tmp/err" &
  pid=$!
  until_held "$step" "$pid"
  if [[ $to == shell ]]; then
    until grep -qxF -- "$first" "$log" 2>/dev/null; do
      kill -0 "$pid" 2>/dev/null || fail "$what: scripts/test ended before its $step's line: $(cat "$tmp/err")"
      sleep 0.1
    done
    shells=$(pgrep -xf "bash $tree/scripts/test" | grep -vx "$pid") || fail "$what: no shell of the $step found"
    started=$EPOCHREALTIME
    # shellcheck disable=SC2086  # the numbers, one a word
    kill -"$signal" $shells
  else
    started=$EPOCHREALTIME
    kill -"$signal" "$(<"$tmp/$step.pid")"
  fi
  # (A run that does not stop is told after a minute, not waited for.)
  for ((waited = 0; waited < 600; waited++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "$what: the run goes on: $(cat "$tmp/out" "$tmp/err")"
  status=0
  { wait "$pid"; } 2>/dev/null || status=$?
  ended=$EPOCHREALTIME
  judge_stop
done

# On a terminal (a pseudo-terminal of script(1), whose foreground process group the signal
# goes to, as Ctrl-C sends it): the stop's line stands on a line of its own, after the
# progress line is cleared.
fresh
touch "$tmp/hold-build"
script -qfec "stty cols 80 rows 24; env --default-signal COLUMNS=80 TERM=xterm bash $tree/scripts/test" /dev/null \
  >"$tmp/terminal" 2>&1 &
pid=$!
until_held build "$pid"
kill -INT -- "-$(ps -o sid= -p "$(<"$tmp/build.pid")" | tr -d ' ')"
wait "$pid" 2>/dev/null || true
release
grep -qF $'\r\033[K'"test: stopped by SIGINT; $stopped" "$tmp/terminal" ||
  fail "the stop's line on a terminal: $(cat -v "$tmp/terminal")"
echo "passed"
