#!/usr/bin/env bash
# scripts/progress's line of a long step that says nothing for a while (one long compile):
# on a terminal (a pseudo-terminal of script(1), 80 columns wide) the line is rewritten
# with the time the step has taken, and a step's line too long for the terminal keeps its
# start (the count) and its end (the file), so that the label, the time and the count stand
# within the 80 columns; elsewhere the step's last line is printed again with the time (every
# 30 seconds in use, every second here), and the step's output goes whole into its log.
#   progress_test.sh <source folder>
set -euo pipefail
source_dir=$1

tmp=$(mktemp -d)
# A step still held when a check fails is let go.
trap 'release; rm -rf "$tmp"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
# Lets the held step go on: opened for reading too, the pipe takes the line whether the step
# reads it or not.
release() {
  [[ -p $tmp/go ]] || return 0
  exec 3<>"$tmp/go"
  printf 'go\n' >&3
  exec 3>&-
}

# The step: a line of Ninja's longer than the terminal, then nothing until the test lets it
# go on, then its last line.
long="[135/153] Building CXX object CMakeFiles/vorlanth_app.dir/src/app/window/a_long_way_down/window_loop.cpp.o"
last="[153/153] Linking CXX executable vorlanth"
cat >"$tmp/step" <<STEP
#!/bin/sh
echo "$long"
read -r _ <"$tmp/go"
echo "$last"
STEP
chmod +x "$tmp/step"
printf '. "%s"\nrun_step "%s" "play: building" "%s"\n' "$source_dir/scripts/progress" "$tmp/log" "$tmp/step" >"$tmp/run"
waited="[0-9]+ (s|min|min [0-9]+ s)"

# Waits until the file has a line that matches the pattern, while the process runs.
until_said() {  # FILE PATTERN PID
  until grep -qE "$2" "$1" 2>/dev/null; do
    kill -0 "$3" 2>/dev/null || fail "it ended before it said '$2': $(cat -v "$1")"
    sleep 0.1
  done
}

# On a terminal: the line moves on while the step is silent.
mkfifo "$tmp/go"
script -qfec "stty cols 80 rows 24; env COLUMNS=80 TERM=xterm bash $tmp/run" /dev/null >"$tmp/terminal" 2>&1 &
pid=$!
until_said "$tmp/terminal" "play: building \(([1-9][0-9]* s|[0-9]+ min( [0-9]+ s)?)\): \[135/153\] " "$pid"
release
wait "$pid" || fail "the step on a terminal: $(cat -v "$tmp/terminal")"
[[ $(<"$tmp/log") == "$long"$'\n'"$last" ]] || fail "the step's log: $(cat "$tmp/log")"
# Each state of the line, as the terminal's carriage returns and line clearings part them.
terminal=$(<"$tmp/terminal")
lines=0
while IFS= read -r line; do
  line=${line%$'\r'}
  [[ -n $line ]] || continue
  lines=$((lines + 1))
  [[ $line =~ ^play:\ building\ \(($waited)\)(: (.*))?$ ]] || fail "on a terminal the line: $line"
  said=${BASH_REMATCH[4]}
  ((${#line} <= 79)) || fail "on 80 columns the line is ${#line} long: $line"
  # The step's line whole, or its start with the count and its end with the file.
  head=${said%%...*} tail=${said#*...}
  [[ -z $said || $said == "$last" || ($said == *...* && $head == "[135/153] "* && $long == "$head"* && $tail == *"/window_loop.cpp.o" &&
     $long == *"$tail") ]] || fail "on a terminal the step's line shows as: $said"
done <<<"${terminal//$'\r\033[K'/$'\n'}"
((lines >= 2)) || fail "on a terminal the line was written $lines times: $(cat -v "$tmp/terminal")"
[[ $terminal == *$'\r\033[K' ]] || fail "the line is not cleared at the end: $(cat -v "$tmp/terminal")"

# Elsewhere: the first line, then the last one again with the time while the step is silent.
: >"$tmp/err"
VORLANTH_WAIT_REPORT_SECONDS=1 bash "$tmp/run" 2>"$tmp/err" &
pid=$!
until_said "$tmp/err" "^play: building \($waited\): \[135/153\] " "$pid"
release
wait "$pid" || fail "the step elsewhere: $(cat "$tmp/err")"
[[ $(head -n 1 "$tmp/err") == "play: building: $long" ]] || fail "elsewhere the first line: $(cat "$tmp/err")"
! sed 1d "$tmp/err" | grep -vqE "^play: building \($waited\): (\[135/153\] .*|\[153/153\] .*)$" ||
  fail "elsewhere it said: $(cat "$tmp/err")"
[[ $(<"$tmp/log") == "$long"$'\n'"$last" ]] || fail "the step's log: $(cat "$tmp/log")"

# shellcheck source=tests/scripts/moving_line.sh
. "$source_dir/tests/scripts/moving_line.sh"
# A stand-in for flock whose every try holds until the test lets it go, and then finds the
# lock free.
mkdir "$tmp/bin"
printf '#!/bin/sh\nread -r _ <"%s"\n' "$tmp/go" >"$tmp/bin/flock"
chmod +x "$tmp/bin/flock"
printf '#!/bin/sh\nread -r _ <"%s"\n' "$tmp/go" >"$tmp/silent"
chmod +x "$tmp/silent"
printf '. "%s"\nrun_ticking "setup: removing the work folder" "%s"\n' "$source_dir/scripts/progress" "$tmp/silent" >"$tmp/ticking"
printf '. "%s"\nexec 9>"%s"\nwait_for_lock play 9 "the other scripts/play"\n' "$source_dir/scripts/progress" "$tmp/lock" >"$tmp/waiting"
for case in "ticking|setup: removing the work folder" "waiting|play: still waiting for the other scripts/play"; do
  IFS='|' read -r script text <<<"$case"
  script -qfec "stty cols 80 rows 24; env PATH=$tmp/bin:$PATH COLUMNS=80 TERM=xterm bash $tmp/$script" /dev/null >"$tmp/terminal" 2>&1 &
  pid=$!
  until_moved "$tmp/terminal" "$text" "$pid"
  release
  wait "$pid" || fail "the $script script: $(cat -v "$tmp/terminal")"
  [[ $(<"$tmp/terminal") == *$'\r\033[K' ]] || fail "the $script line is not cleared at the end: $(cat -v "$tmp/terminal")"
done

# A new text that reaches the ticker in two pieces, a second apart (its read ends between
# them), is shown whole. Elsewhere, every second here.
cat >"$tmp/partial" <<STEP
. "$source_dir/scripts/progress"
said() { grep -c "\$1" "$tmp/err" || true; }
# Until the ticker has said COUNT lines that match, or a minute has passed.
until_said() {  # PATTERN COUNT
  local waited
  for ((waited = 0; waited < 600 && \$(said "\$1") < \$2; waited++)); do sleep 0.1; done
}
tick_start --elsewhere "waiting (<time>)"
until_said "^waiting" 1
printf p >&"\$ticker"
until_said "^waiting" \$((\$(said "^waiting") + 2))
printf 'lay (<time>)\\n' >&"\$ticker"
until_said "^play" 1
tick_stop
STEP
VORLANTH_WAIT_REPORT_SECONDS=1 bash "$tmp/partial" 2>"$tmp/err" || fail "the ticker's text in two pieces: $(cat "$tmp/err")"
grep -qE "^play \($waited\)$" "$tmp/err" && ! grep -qv -e "^waiting (" -e "^play (" "$tmp/err" ||
  fail "the ticker's text in two pieces showed as: $(cat "$tmp/err")"

# A wait for a lock starts one flock for the whole wait, not one a second: a signal that
# comes just as bash starts a program may pass unseen, and a wait that started its flock
# anew each second lost about one stop in 300 so and went on without end. Here a flock given
# a time to wait says at once that the lock is still held; one given none holds until the
# test lets it go (after which any flock takes the lock). Then a flock that a signal ended
# (a stop the script did not see) ends the script by that signal, and the script does not
# go on as if it held the lock.
mkdir "$tmp/bin-once"
cat >"$tmp/bin-once/flock" <<STAND_IN
#!/bin/sh
echo "\$*" >>"$tmp/flock-calls"
case " \$* " in *" -w "*) [ -e "$tmp/let-go" ] && exit 0 || exit 200 ;; esac
[ ! -e "$tmp/flock-signal" ] || kill -"\$(cat "$tmp/flock-signal")" \$\$
read -r _ <"$tmp/go"
STAND_IN
chmod +x "$tmp/bin-once/flock"
printf '. "%s"\nexec 9>"%s"\nwait_for_lock play 9 "the other scripts/play" || true\necho "went on"\n' \
  "$source_dir/scripts/progress" "$tmp/lock" >"$tmp/waiting-once"
: >"$tmp/err"
env --default-signal PATH="$tmp/bin-once:$PATH" VORLANTH_WAIT_REPORT_SECONDS=1 bash "$tmp/waiting-once" \
  >"$tmp/out" 2>"$tmp/err" &
pid=$!
until_said "$tmp/err" "^play: still waiting for the other scripts/play \([2-9] s\)$" "$pid"
touch "$tmp/let-go"
release
wait "$pid" || fail "the wait with one flock: $(cat "$tmp/err")"
[[ $(<"$tmp/flock-calls") == 9 && $(<"$tmp/out") == "went on" ]] ||
  fail "the wait ran flock as: $(head -n 3 "$tmp/flock-calls") ($(wc -l <"$tmp/flock-calls") times)"
for signal in INT TERM HUP; do
  echo "$signal" >"$tmp/flock-signal"
  status=0
  # (The shell's own note of the signal is left out.)
  { env --default-signal PATH="$tmp/bin-once:$PATH" bash "$tmp/waiting-once" >"$tmp/out" 2>"$tmp/err"; } 2>/dev/null ||
    status=$?
  [[ $status == $((128 + $(kill -l "$signal"))) && ! -s $tmp/out ]] ||
    fail "a flock ended by SIG$signal: status $status, it said $(cat "$tmp/out" "$tmp/err")"
done
rm "$tmp/flock-signal"

echo "passed"
