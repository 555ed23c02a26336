# shellcheck shell=bash
# Sourced by the script tests that record a terminal with script(1); the test defines fail.
#
# Waits until the record FILE shows TEXT with a time of 2 s or more while the process PID
# runs, and checks that it showed TEXT with 0 s too: a line there at once that moved on by
# itself while the step held. (A busy machine may skip a second, never add one.) A line
# that never moves is told after a minute.
until_moved() {  # FILE TEXT PID
  local waited text later
  text=$(sed 's/[][\.*^$(){}+?|]/\\&/g' <<<"$2")
  later="$text \((([2-9]|[1-9][0-9]+) s|[0-9]+ min( [0-9]+ s)?)\)"
  for ((waited = 0; ; waited++)); do
    grep -qE "$later" "$1" && break
    kill -0 "$3" 2>/dev/null || fail "it ended before its line moved: $(cat -v "$1")"
    ((waited < 600)) || fail "its line did not move in a minute: $(cat -v "$1")"
    sleep 0.1
  done
  grep -qF $'\r\033[K'"$2 (0 s)" "$1" || fail "its line was not there at once: $(cat -v "$1")"
}
