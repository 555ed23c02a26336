#!/usr/bin/env bash
# scripts/setup in a copy of its own files, on a cache of its own, with stand-ins for apt,
# pkg-config and CMake that log their calls (the source package is a small archive, the SDL
# build a few lines): SDL's source is asked for under the signature of Debian's keyring; an
# SDL fetch or build stopped by a signal leaves no stamp and nothing half done, ends its
# fetch or build at once and ends by that signal with a line of its own on a terminal too,
# and the next setup builds SDL; a relative XDG_CACHE_HOME is ignored; a second setup on the
# cache waits for the first and then
# says that SDL is in place, or builds it where the first was stopped; the system's apt is
# tried again while another program holds its lock, and is run as a user would run it with
# sudo; a setup that waits says as it waits how long it has waited and what the other is
# doing, and a signal ends its wait at once, leaving nothing behind.
#   setup_test.sh <source folder>
set -euo pipefail
source_dir=$1

tmp=$(mktemp -d)
# A configure still held when a check fails is let go and its setup ended with the test.
trap 'release; kill $(jobs -p) 2>/dev/null || true; rm -rf "$tmp"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
# shellcheck source=tests/scripts/moving_line.sh
. "$source_dir/tests/scripts/moving_line.sh"
tree=$tmp/tree cache=$tmp/cache/vorlanth
mkdir -p "$tree/scripts" "$tmp/bin" "$tmp/etc/sources.list.d"
cp "$source_dir/scripts/setup" "$source_dir/scripts/progress" "$source_dir/scripts/sdl-source" "$tree/scripts/"
echo "deb http://mirror.example/debian bookworm main" >"$tmp/etc/sources.list"

# A user, not root: apt runs through sudo, which keeps no environment variables.
printf '#!/bin/sh\n[ "$1" = -u ] && echo 1000 && exit 0\nexec /usr/bin/id "$@"\n' >"$tmp/bin/id"
printf '#!/bin/sh\nexec env -i PATH="$PATH" "$@"\n' >"$tmp/bin/sudo"
# The packages listed in $tmp/missing are not installed; the rest are, each told on a line
# of its name and its status. Where checks_to names a file, each check is written there too.
# Where $tmp/hold-check is, the check holds until the test lets it go.
cat >"$tmp/bin/dpkg-query" <<STUB
#!/bin/sh
[ ! -e "$tmp/hold-check" ] || read -r _ <"$tmp/go"
for p; do
  case \$p in -*) continue ;; esac
  [ -z "\${checks_to:-}" ] || echo "dpkg-query \$p" >>"\$checks_to"
  grep -qx "\$p" "$tmp/missing" 2>/dev/null && echo "\$p unknown ok not-installed" || echo "\$p install ok installed"
done
STUB
printf '#!/bin/sh\nexit 1\n' >"$tmp/bin/apt-cache"
printf '#!/bin/sh\necho "source_list='\''%s'\''"; echo "source_parts='\''%s'\''"\n' \
  "$tmp/etc/sources.list" "$tmp/etc/sources.list.d/" >"$tmp/bin/apt-config"
# A system SDL 3 where $tmp/system-sdl is.
printf '#!/bin/sh\n[ -e "%s" ]\n' "$tmp/system-sdl" >"$tmp/bin/pkg-config"
# Where $tmp/locked is, the number of calls it holds (one where it is empty) find the package
# manager's lock held, as apt says it; where $tmp/wait-told is too, the last of them ends
# only once the setup has said, in $tmp/err, that it still waits. The source package's index and files come as apt
# leaves them after it checked them (the checks themselves are sdl_source_test.sh's); where
# $tmp/hold-fetch is, the fetch of the files waits, with its process's number in
# $tmp/fetch.pid, until the test lets it go on.
cat >"$tmp/bin/apt-get" <<STUB
#!/usr/bin/env bash
echo "apt-get \$* (DEBIAN_FRONTEND=\${DEBIAN_FRONTEND:-}, LC_ALL=\${LC_ALL:-})" >>"$tmp/calls"
if [[ -e $tmp/locked ]]; then
  n=\$(<"$tmp/locked")
  ((\${n:-1} > 1)) && echo \$((n - 1)) >"$tmp/locked" || rm "$tmp/locked"
  if [[ ! -e $tmp/locked && -e $tmp/wait-told ]]; then
    until grep -q "^setup: still waiting for the package manager" "$tmp/err"; do sleep 0.1; done
  fi
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
  echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?" >&2
  exit 100
fi
for a; do
  [[ \$a != Dir::Etc::SourceList=* ]] || cat "\${a#*=}" >>"$tmp/sources"
  [[ \$a != Dir::State::Lists=* ]] || lists=\${a#*=}
done
if [[ " \$* " == *" update "* && -n \${lists:-} ]]; then
  touch "\$lists/mirror.example_debian_dists_trixie_main_source_Sources"
fi
if [[ " \$* " == *" source "* ]]; then
  if [[ -e $tmp/hold-fetch ]]; then
    echo \$\$ >"$tmp/fetch.pid.new" && mv "$tmp/fetch.pid.new" "$tmp/fetch.pid"
    read -r _ <"$tmp/go"
  fi
  mkdir -p x/libsdl3-3.2.10 && touch x/libsdl3-3.2.10/CMakeLists.txt
  tar -C x -cf libsdl3_3.2.10+ds.orig.tar.xz libsdl3-3.2.10 && rm -r x
  printf 'Checksums-Sha256:\n %s %s libsdl3_3.2.10+ds.orig.tar.xz\n' "\$(sha256sum <libsdl3_3.2.10+ds.orig.tar.xz | cut -d' ' -f1)" \
    "\$(stat -c %s libsdl3_3.2.10+ds.orig.tar.xz)" >libsdl3_3.2.10+ds-1.dsc
fi
STUB
# The configure waits, where $tmp/hold is, until the test lets it go on, with its process's
# number in $tmp/configure.pid; where $tmp/linger is too, a process of its group (as a
# compiler under Ninja would be) outlives it until the test lets it go, and notes in
# $tmp/stopping that a signal came to the group. The install makes the prefix.
cat >"$tmp/bin/cmake" <<STUB
#!/usr/bin/env bash
case \$1 in
  -S)
    echo configure >>"$tmp/calls"
    echo "-- The C compiler identification is GNU"
    for a; do [[ \$a != -DCMAKE_INSTALL_PREFIX=* ]] || { mkdir -p "\$4" && echo "\${a#*=}" >"\$4/prefix"; }; done
    if [[ -e $tmp/linger ]]; then
      # The configure goes on once the lingering process holds its trap: a signal that came
      # before would end it by its default action, and no stop would be noted. It runs no
      # child that a signal could end (the shell would report that on its standard error,
      # and die of SIGPIPE writing to the progress filter the stop ended) and writes nowhere
      # else. Its trap sends the setup a second SIGTERM (its number in $tmp/setup.pid): one
      # that comes while the setup stops, as the group's signal has just come from that stop.
      (trap ': >"$tmp/stopping"; kill -TERM "\$(<"$tmp/setup.pid")"' TERM
       : >"$tmp/lingering"; read -r _ <>"$tmp/linger-go") >/dev/null 2>&1 &
      until [[ -e $tmp/lingering ]]; do sleep 0.01; done
    fi
    if [[ -e $tmp/hold ]]; then
      echo \$\$ >"$tmp/configure.pid.new" && mv "$tmp/configure.pid.new" "$tmp/configure.pid"
      read -r _ <"$tmp/go"
    fi
    ;;
  --build) echo build >>"$tmp/calls"; echo "[1/1] Linking C shared library libSDL3.so" ;;
  --install) echo install >>"$tmp/calls"; mkdir -p "\$(cat "\$2/prefix")/lib" ;;
esac
STUB
chmod +x "$tmp/bin/"*
export PATH="$tmp/bin:$PATH" XDG_CACHE_HOME="$tmp/cache"

calls() { grep -c "^$1" "$tmp/calls" || true; }
# What the cache holds: the stamp, the SDL prefix it names (with its mark), a work folder.
cache_holds() {
  local what=()
  [[ ! -e $cache/setup-stamp ]] || what+=(stamp)
  [[ ! -e $cache/sdl3-prefix ]] || what+=("prefix $(<"$cache/sdl3-prefix")")
  [[ ! -e $cache/sdl3-3.2.10+ds/.done ]] || what+=(mark)
  [[ ! -e $cache/sdl3-src ]] || what+=(work)
  echo "${what[*]}"
}
built="stamp prefix $cache/sdl3-3.2.10+ds mark"
fresh() {
  rm -rf "$tmp/cache" "$tmp/calls" "$tmp/missing" "$tmp/hold" "$tmp/system-sdl" "$tmp/configure.pid" "$tmp/go" \
    "$tmp/locked" "$tmp/held" "$tmp/lock-go" "$tmp/t" "$tmp/hold-fetch" "$tmp/fetch.pid" "$tmp/linger" \
    "$tmp/linger-go" "$tmp/stopping" "$tmp/lingering" "$tmp/user-home" "$tmp/setup.pid" "$tmp/wait-told" \
    "$tmp/hold-check"
  mkfifo "$tmp/go"
  mkdir "$tmp/t"
  # (A case that waits for a line in $tmp/err finds none of the case before.)
  : >"$tmp/err"
}
# Lets a held configure go on: opened for reading too, the pipe takes the line whether a
# configure reads it or not. A lock still held (by a case that failed) is let go too.
release() {
  local pipe
  for pipe in "$tmp/go" "$tmp/lock-go" "$tmp/linger-go"; do
    [[ -p $pipe ]] || continue
    exec 3<>"$pipe"
    printf 'go\ngo\n' >&3
    exec 3>&-
  done
}
# Waits until the held configure runs (or fails if the setup $1 ended before it).
configuring() {
  until [[ -s $tmp/configure.pid ]]; do
    kill -0 "$1" 2>/dev/null || fail "the setup ended before its configure"
    sleep 0.1
  done
}
# Whether a process runs: it is there and has not ended (a process that ended stays a zombie
# until its parent, or the machine's first process for an orphan, takes its status).
runs() {  # PID
  [[ $(ps -o stat= -p "$1" 2>/dev/null) == [^Z]* ]]
}
# Each setup runs with the signals' default actions (a job started in the background would
# ignore SIGINT), as the process the test signals.
setup=(env --default-signal bash "$tree/scripts/setup")

# A whole setup builds SDL; the next one is quiet and runs nothing.
fresh
"${setup[@]}" 2>"$tmp/err" || fail "the first setup: $(cat "$tmp/err")"
[[ $(cache_holds) == "$built" ]] || fail "the first setup left: $(cache_holds)"
[[ $(calls configure) == 1 && $(calls build) == 1 && $(calls install) == 1 ]] || fail "the first setup ran: $(cat "$tmp/calls")"
# The source package comes through the mirror the machine's apt sources name, verified with
# Debian's keyring; standard error being no terminal, the line that says what was verified
# stands in it once, on a line of its own.
[[ $(sort -u "$tmp/sources") == "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://mirror.example/debian trixie main" ]] ||
  fail "the source package's apt sources: $(cat "$tmp/sources")"
[[ $(grep -c "verified" "$tmp/err") == 1 && $(grep -c "^setup: SDL 3.2.10+ds from Debian trixie, verified through its release's signature with " "$tmp/err") == 1 ]] ||
  fail "the first setup told what was verified so: $(cat "$tmp/err")"
rm "$tmp/calls"
out=$("${setup[@]}" 2>&1) || fail "the second setup: $out"
[[ -z $out && ! -e $tmp/calls && $(cache_holds) == "$built" ]] ||
  fail "the second setup said '$out', ran '$(cat "$tmp/calls" 2>/dev/null)', left $(cache_holds)"

# A system SDL: nothing is built, and the stamp is there.
fresh
touch "$tmp/system-sdl"
"${setup[@]}" 2>"$tmp/err" || fail "the setup with a system SDL: $(cat "$tmp/err")"
[[ $(cache_holds) == stamp && ! -e $tmp/calls ]] || fail "with a system SDL: $(cache_holds); $(cat "$tmp/calls")"

# A relative XDG_CACHE_HOME is ignored, as the XDG base directory rules say: SDL is built
# into ~/.cache/vorlanth, and nothing is made in the current folder.
fresh
mkdir "$tmp/user-home"
(cd "$tmp/t" && env XDG_CACHE_HOME=cache HOME="$tmp/user-home" "${setup[@]}") 2>"$tmp/err" ||
  fail "the setup with a relative XDG_CACHE_HOME: $(cat "$tmp/err")"
home_cache=$tmp/user-home/.cache/vorlanth
[[ -f $home_cache/setup-stamp && -f $home_cache/sdl3-3.2.10+ds/.done && $(<"$home_cache/sdl3-prefix") == "$home_cache/sdl3-3.2.10+ds" ]] ||
  fail "with a relative XDG_CACHE_HOME, ~/.cache/vorlanth holds: $(ls -A "$home_cache" 2>&1)"
[[ -z $(ls -A "$tmp/t") ]] || fail "with a relative XDG_CACHE_HOME, the current folder holds: $(ls -A "$tmp/t")"

# Stopped during SDL's configure, by each signal that ends a run from a terminal: status
# 128 + the signal's number, the configure ended with it, no stamp, no work folder, and a
# line that says what comes next; then a setup builds SDL whole.
for signal in INT TERM HUP; do
  fresh
  touch "$tmp/hold"
  "${setup[@]}" >/dev/null 2>"$tmp/err" &
  pid=$!
  configuring "$pid"
  kill -"$signal" "$pid"
  release  # a setup that went on regardless would finish
  status=0
  { wait "$pid"; } 2>/dev/null || status=$?  # (without the shell's note of the signal)
  [[ $status == $((128 + $(kill -l "$signal"))) ]] || fail "SIG$signal: status $status: $(cat "$tmp/err")"
  ! kill -0 "$(cat "$tmp/configure.pid")" 2>/dev/null || fail "SIG$signal: the configure goes on"
  [[ -z $(cache_holds) ]] || fail "SIG$signal left: $(cache_holds)"
  [[ $(tail -n 1 "$tmp/err") == "setup: stopped by SIG$signal; SDL is not built yet: the next scripts/play, scripts/test or scripts/setup builds it" ]] ||
    fail "SIG$signal: said $(cat "$tmp/err")"
  rm "$tmp/hold" "$tmp/calls"
  "${setup[@]}" 2>"$tmp/err" || fail "the setup after SIG$signal: $(cat "$tmp/err")"
  [[ $(cache_holds) == "$built" && $(calls build) == 1 ]] || fail "the setup after SIG$signal left: $(cache_holds)"
done

# A signal that comes while setup stops (scripts/play sends a Ctrl-C on to its setup, which
# the terminal has sent it too) is let pass: the stop ends its work and says its line. The
# second comes while setup waits for a process of the configure's group to end: that
# process sends it when the stop's signal reaches it, and lingers until the test lets it go.
fresh
touch "$tmp/hold" "$tmp/linger"
mkfifo "$tmp/linger-go"
"${setup[@]}" >/dev/null 2>"$tmp/err" &
pid=$!
echo "$pid" >"$tmp/setup.pid"
configuring "$pid"
kill -TERM "$pid"
status=0
{ wait "$pid"; } 2>/dev/null || status=$?
release
[[ -e $tmp/stopping ]] || fail "the configure's group never had the signal: $(cat "$tmp/err")"
[[ $status == 143 && $(tail -n 1 "$tmp/err") == "setup: stopped by SIGTERM; SDL is not built yet: the next scripts/play, scripts/test or scripts/setup builds it" ]] ||
  fail "a second SIGTERM while it stops: status $status: $(cat "$tmp/err")"
[[ -z $(cache_holds) ]] || fail "a second SIGTERM while it stops left: $(cache_holds)"

# Stopped while SDL's source is fetched, by SIGTERM to its process as kill sends it or by
# SIGINT to its process group as the terminal sends Ctrl-C: the fetch, apt with it, ends at
# once (setup ends without the fetch being let go on), and so does setup, by that signal,
# with its line and no work folder left.
for stop in "TERM|process" "INT|group"; do
  IFS='|' read -r signal to <<<"$stop"
  fresh
  touch "$tmp/hold-fetch"
  setsid env --default-signal bash "$tree/scripts/setup" >/dev/null 2>"$tmp/err" &
  pid=$!
  until [[ -s $tmp/fetch.pid ]]; do
    kill -0 "$pid" 2>/dev/null || fail "SIG$signal: the setup ended before its fetch: $(cat "$tmp/err")"
    sleep 0.1
  done
  [[ $to == group ]] && kill -"$signal" -- "-$pid" || kill -"$signal" "$pid"
  status=0
  { wait "$pid"; } 2>/dev/null || status=$?
  [[ $status == $((128 + $(kill -l "$signal"))) ]] || fail "SIG$signal during the fetch: status $status: $(cat "$tmp/err")"
  ! runs "$(<"$tmp/fetch.pid")" || fail "SIG$signal: the fetch goes on"
  [[ -z $(cache_holds) ]] || fail "SIG$signal during the fetch left: $(cache_holds)"
  [[ $(tail -n 1 "$tmp/err") == "setup: stopped by SIG$signal; SDL is not built yet: the next scripts/play, scripts/test or scripts/setup builds it" ]] ||
    fail "SIG$signal during the fetch: said $(cat "$tmp/err")"
done

# On a terminal, where the configure's progress stands on one line that is rewritten, the
# stop's line starts on that line cleared, not glued to the progress ("-- The C compiler
# identification is GNUsetup: stopped ..."). The terminal is a pseudo-terminal of script(1);
# the signal goes to its foreground process group, as Ctrl-C sends it.
fresh
touch "$tmp/hold"
script -qfec "env --default-signal bash $tree/scripts/setup" /dev/null >"$tmp/terminal" 2>&1 &
pid=$!
configuring "$pid"
until grep -qE "setup: configuring SDL \([0-9]+ (s|min|min [0-9]+ s)\): -- The C compiler identification is GNU" "$tmp/terminal"; do
  kill -0 "$pid" 2>/dev/null || fail "no progress line on the terminal: $(cat -v "$tmp/terminal")"
  sleep 0.1
done
kill -INT -- "-$(ps -o sid= -p "$(<"$tmp/configure.pid")" | tr -d ' ')"
release
wait "$pid" 2>/dev/null || true
stop_line="setup: stopped by SIGINT; SDL is not built yet: the next scripts/play, scripts/test or scripts/setup builds it"
grep -qF $'\r\033[K'"$stop_line" "$tmp/terminal" || fail "the stop's line on a terminal: $(cat -v "$tmp/terminal")"
[[ -z $(cache_holds) ]] || fail "stopped on a terminal, setup left: $(cache_holds)"

# On a terminal a step that says nothing of itself shows its line at once, and the line
# moves on every second while the step runs: here the check of the packages, held.
fresh
touch "$tmp/hold-check"
script -qfec "stty cols 80 rows 24; env --default-signal COLUMNS=80 TERM=xterm bash $tree/scripts/setup" /dev/null >"$tmp/terminal" 2>&1 &
pid=$!
checking="setup: checking the packages the build needs"
until_moved "$tmp/terminal" "$checking" "$pid"
rm "$tmp/hold-check"
release
wait "$pid" || fail "the setup with a held check on a terminal: $(cat -v "$tmp/terminal")"
[[ $(head -c 100 "$tmp/terminal") == $'\r\033[K'"$checking (0 s)"* ]] ||
  fail "the check's line does not come first: $(cat -v "$tmp/terminal")"

# Two at once: the first held while it configures, the second started beside it until it
# says that it waits (and, till then, the first's configure stays the one it was). The
# second's package checks stand among its lines, where they come.
waiting="setup: another setup is running on $cache (scripts/play or scripts/test in another terminal); waiting for it to end"
# Every line a wait may say (every 30 seconds in use, or every second where a case says so):
# how long it has waited, and what the other does, with the last line of its log or without
# one where the log is empty.
waited="[0-9]+ (s|min|min [0-9]+ s)"
still_waiting="^setup: still waiting for the other setup \($waited\)$"
wait_line="^setup: (still waiting for the other setup \($waited\)|the other setup is (configuring|building|installing) SDL \(waited $waited\)(: .*)?)$"
two_setups() {
  fresh
  touch "$tmp/hold"
  "${setup[@]}" >/dev/null 2>"$tmp/first.err" &
  first=$!
  configuring "$first"
  : >"$tmp/second.err"
  env checks_to="$tmp/second.err" "${setup[@]}" >/dev/null 2>>"$tmp/second.err" &
  second=$!
  local configure
  configure=$(<"$tmp/configure.pid")
  until grep -qxF "$waiting" "$tmp/second.err"; do
    kill -0 "$second" 2>/dev/null && [[ $(<"$tmp/configure.pid") == "$configure" ]] ||
      fail "the second setup did not wait: $(cat "$tmp/second.err")"
    sleep 0.1
  done
}

# The second says that it waits, touches nothing while the first builds, and then, at once
# and checking no package again (the first has just checked them), says that SDL is ready.
two_setups
[[ $(cache_holds) == work && $(calls "apt-get") == 2 && $(calls configure) == 1 ]] ||
  fail "while the first setup configures: $(cache_holds); $(cat "$tmp/calls")"
release
wait "$first" || fail "the first setup: $(cat "$tmp/first.err")"
wait "$second" || fail "the second setup: $(cat "$tmp/second.err")"
[[ $(cache_holds) == "$built" && $(calls configure) == 1 && $(calls build) == 1 ]] ||
  fail "after both: $(cache_holds); $(cat "$tmp/calls")"
[[ $(grep -vE "$wait_line" "$tmp/second.err") == "$waiting"$'\n'"setup: the other setup finished; SDL 3.2.10+ds is ready" ]] ||
  fail "the second setup said: $(cat "$tmp/second.err")"

# The first stopped while the second waits: the second says so at once, before its checks,
# and builds SDL itself.
two_setups
rm "$tmp/hold" "$tmp/configure.pid"
kill -TERM "$first"
release
{ wait "$first"; } 2>/dev/null && fail "the first setup was not stopped"
wait "$second" || fail "the second setup after the first was stopped: $(cat "$tmp/second.err")"
[[ $(cache_holds) == "$built" && $(calls configure) == 2 && $(calls build) == 1 ]] ||
  fail "after the first was stopped: $(cache_holds); $(cat "$tmp/calls")"
[[ $(grep -vE "$wait_line" "$tmp/second.err" | head -n 2) == "$waiting"$'\n'"setup: the other setup ended before SDL was ready; this one builds it" ]] ||
  fail "the second setup said: $(cat "$tmp/second.err")"

# A setup that waits says, as it waits, how long it has waited and, where the other has
# written a log of SDL's configure, build or install since the wait began, its last line:
# every second here (every 30 in use). Each runs with the signals' default actions, in a
# session of its own and with a folder of its own for temporary files, so that what it
# leaves behind shows.
waiting_setup=(setsid env --default-signal VORLANTH_WAIT_REPORT_SECONDS=1 TMPDIR="$tmp/t" bash "$tree/scripts/setup")
# (A process that ended, not yet reaped by the system after its parent ended, is not left.)
left_behind() {  # SETUP-PID
  ps -o pid=,stat=,args= -s "$1" | awk '$2 !~ /^Z/' || true
  ls -A "$tmp/t"
}
# Waits until the file has a line that matches the pattern, while the process runs.
until_said() {  # FILE PATTERN PID
  until grep -qE "$2" "$1" 2>/dev/null; do
    kill -0 "$3" 2>/dev/null || fail "it ended before it said '$2': $(cat "$1")"
    sleep 0.1
  done
}
# The cache's lock, held by another process until let_go.
hold_lock() {
  mkdir -p "$cache"
  mkfifo "$tmp/lock-go"
  flock "$cache/setup.lock" bash -c 'exec 3<>"$2" && touch "$1" && read -r _ <&3' _ "$tmp/held" "$tmp/lock-go" &
  holder=$!
  until [[ -e $tmp/held ]]; do
    kill -0 "$holder" 2>/dev/null || fail "the lock was not taken"
    sleep 0.1
  done
}
# A holder that ends as a setup that finished leaves the stamp given.
let_go() {  # [STAMP]
  kill -0 "$holder" 2>/dev/null || fail "the lock was let go before the test let it go"
  [[ -z ${1:-} ]] || echo "$1" >"$cache/setup-stamp"
  echo go >"$tmp/lock-go"
  wait "$holder"
}
finished=$(sha256sum "$tree/scripts/setup" | cut -d' ' -f1)
progress="^setup: the other setup is building SDL \(waited $waited\): \[84/311\] Building C object held\.c\.o$"
# (Before the line is in the log, the log may be there empty.)
building="^setup: the other setup is building SDL \(waited $waited\)$"

# A log left from before the wait is not shown; one written while it waits is.
fresh
mkdir -p "$cache/sdl3-3.2.10+ds" "$cache/sdl3-src"
touch "$cache/sdl3-3.2.10+ds/.done"
echo "-- an old configure" >"$cache/sdl3-src/configure.log"
touch -d '-1 hour' "$cache/sdl3-src/configure.log"
hold_lock
"${waiting_setup[@]}" >/dev/null 2>"$tmp/err" &
pid=$!
until_said "$tmp/err" "$still_waiting" "$pid"
echo "[84/311] Building C object held.c.o" >"$cache/sdl3-src/build.log"
until_said "$tmp/err" "$progress" "$pid"
let_go "$finished"
wait "$pid" || fail "the waiting setup: $(cat "$tmp/err")"
[[ $(head -n 1 "$tmp/err") == "$waiting" &&
   $(tail -n 1 "$tmp/err") == "setup: the other setup finished; SDL 3.2.10+ds is ready" ]] ||
  fail "the waiting setup said: $(cat "$tmp/err")"
! sed '1d;$d' "$tmp/err" | grep -vqE -e "$still_waiting" -e "$progress" -e "$building" || fail "while it waited it said: $(cat "$tmp/err")"
left=$(left_behind "$pid")
[[ -z $left ]] || fail "the waiting setup left: $left"

# A wait whose other did not finish, running this script, since the wait began (the stamp
# is one from before the wait, or another script's), with SDL in place: the setup says so at
# once, then checks the packages itself and says that SDL is ready.
for stamp in before another; do
  fresh
  mkdir -p "$cache/sdl3-3.2.10+ds"
  touch "$cache/sdl3-3.2.10+ds/.done"
  echo "$finished" >"$cache/setup-stamp"
  touch -d '-1 hour' "$cache/setup-stamp"
  hold_lock
  env checks_to="$tmp/err" "${waiting_setup[@]}" >/dev/null 2>>"$tmp/err" &
  pid=$!
  until_said "$tmp/err" "$still_waiting" "$pid"
  if [[ $stamp == before ]]; then
    let_go
  else
    let_go "a stamp of another setup script"
  fi
  wait "$pid" || fail "the waiting setup, the stamp $stamp: $(cat "$tmp/err")"
  said=$(grep -vE "$still_waiting" "$tmp/err")
  [[ $(sed -n 2p <<<"$said") == "setup: the other setup ended; this one checks the packages" &&
     $(sed '1,2d;$d' <<<"$said" | grep -c "^dpkg-query ") -gt 0 && -z $(sed '1,2d;$d' <<<"$said" | grep -v "^dpkg-query ") &&
     $(tail -n 1 <<<"$said") == "setup: SDL 3.2.10+ds is ready" ]] ||
    fail "the waiting setup, the stamp $stamp, said: $(cat "$tmp/err")"
done

# On a terminal the wait stands on one line that is rewritten, and is cleared before the
# line that ends the wait. On 80 columns that line fits in 79 and still shows, once the other
# has written its configure's log, what the other is doing and the start of its last line.
fresh
mkdir -p "$cache/sdl3-3.2.10+ds" "$cache/sdl3-src"
touch "$cache/sdl3-3.2.10+ds/.done"
hold_lock
script -qfec "stty cols 80 rows 24; env --default-signal COLUMNS=80 TERM=xterm VORLANTH_WAIT_REPORT_SECONDS=1 bash $tree/scripts/setup" \
  /dev/null >"$tmp/terminal" 2>&1 &
pid=$!
until grep -qF $'\r\033[K'"setup: still waiting for the other setup (" "$tmp/terminal"; do
  kill -0 "$pid" 2>/dev/null || fail "no waiting line on a terminal: $(cat -v "$tmp/terminal")"
  sleep 0.1
done
# (Written whole: the line that shows it is the one checked.)
echo "-- Looking for cosf in m - found" >"$tmp/configure.log" && mv "$tmp/configure.log" "$cache/sdl3-src/"
until grep -qF "configuring SDL" "$tmp/terminal"; do
  kill -0 "$pid" 2>/dev/null || fail "no line of the other's configure on a terminal: $(cat -v "$tmp/terminal")"
  sleep 0.1
done
let_go "$finished"
wait "$pid" || fail "the waiting setup on a terminal: $(cat -v "$tmp/terminal")"
grep -qF $'\r\033[K'"setup: the other setup finished; SDL 3.2.10+ds is ready" "$tmp/terminal" ||
  fail "the end of the wait on a terminal: $(cat -v "$tmp/terminal")"
terminal=$(<"$tmp/terminal")
while IFS= read -r line; do
  line=${line%$'\r'}
  [[ $line == *"configuring SDL"* ]] || continue
  ((${#line} <= 79)) && [[ $line == *"-- Looking for cosf"* ]] ||
    fail "on 80 columns the waiting line is ${#line} long: $line"
done <<<"${terminal//$'\r\033[K'/$'\n'}"

# Stopped while it waits for another setup or for the package manager, by a signal to its
# process group as the terminal sends Ctrl-C, or to its process alone as kill sends it: it
# ends at once by that signal, with its line, and leaves nothing of its own behind (the
# other setup still holds the lock then).
for stop in "lock|INT|group" "lock|TERM|process" "apt|HUP|process" "apt|INT|group"; do
  IFS='|' read -r what signal to <<<"$stop"
  fresh
  if [[ $what == lock ]]; then
    hold_lock
    said=$still_waiting
  else
    echo ccache >"$tmp/missing"
    echo 1000000 >"$tmp/locked"
    said="^setup: still waiting for the package manager \($waited\)$"
  fi
  "${waiting_setup[@]}" >/dev/null 2>"$tmp/err" &
  pid=$!
  until_said "$tmp/err" "$said" "$pid"
  [[ $to == group ]] && kill -"$signal" -- "-$pid" || kill -"$signal" "$pid"
  status=0
  { wait "$pid"; } 2>/dev/null || status=$?
  [[ $status == $((128 + $(kill -l "$signal"))) ]] || fail "SIG$signal, waiting for the $what: status $status: $(cat "$tmp/err")"
  [[ $(tail -n 1 "$tmp/err") == "setup: stopped by SIG$signal before it finished; the next scripts/play, scripts/test or scripts/setup runs it again" ]] ||
    fail "SIG$signal, waiting for the $what: said $(cat "$tmp/err")"
  left=$(left_behind "$pid")
  [[ -z $left ]] || fail "SIG$signal, waiting for the $what, left: $left"
  [[ $what != lock ]] || let_go
done

# Missing packages, while another program holds the package manager's lock for the first
# three tries: the system's apt is tried again, with a line saying why and then lines
# saying how long it has waited (each a later second than the one before), and is given
# its settings behind sudo.
fresh
printf '%s\n' ccache libx11-dev >"$tmp/missing"
echo 3 >"$tmp/locked"
touch "$tmp/wait-told"
"${waiting_setup[@]}" 2>"$tmp/err" || fail "the setup with missing packages: $(cat "$tmp/err")"
system_calls=$(grep '^apt-get' "$tmp/calls" | grep -v 'Dir::State::Lists=')
settings="(DEBIAN_FRONTEND=noninteractive, LC_ALL=C)"
expected="apt-get update -qq $settings
apt-get update -qq $settings
apt-get update -qq $settings
apt-get update -qq $settings
apt-get install -y -qq --no-install-recommends ccache $settings
apt-get install -y -qq --no-install-recommends libx11-dev $settings"
[[ $system_calls == "$expected" ]] || fail "apt was run as: $system_calls"
told=$(sed -n '/^setup: waiting for the package manager/,/^setup: installing/p' "$tmp/err")
[[ $(head -n 1 <<<"$told") == "setup: waiting for the package manager: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" &&
   $(tail -n 1 <<<"$told") == "setup: installing: ccache" ]] || fail "the wait was told as: $(cat "$tmp/err")"
last=0
while IFS= read -r line; do
  [[ $line =~ ^setup:\ still\ waiting\ for\ the\ package\ manager\ \(([0-9]+)\ s\)$ ]] && ((BASH_REMATCH[1] > last)) ||
    fail "while it waited for the package manager it said: $(cat "$tmp/err")"
  last=${BASH_REMATCH[1]}
done < <(sed '1d;$d' <<<"$told")
((last > 0)) && [[ $(grep -c "waiting for the package manager: " "$tmp/err") == 1 ]] ||
  fail "the wait was told as: $(cat "$tmp/err")"
echo "passed"
