#!/usr/bin/env bash
# scripts/play's start in a copy of its own files, with setup, CMake, pkg-config and the
# program stood in for by stubs that log their calls: a change to a source or a build file
# alone (CMakeLists.txt, cmake/, tools/) runs the build check once, then the start is quick
# again, even when the check relinks nothing, and the build's log stays that of the last
# build that compiled something; setup runs unless it finished since its script changed and
# SDL is in place (the SDL it built, with its mark, or the system's); the lines about a
# missing sound output or display come before a window run only, once, and before the setup
# and the build where they come first, and again last when the program then stops because
# it could not open its window or its sound output, after any other end not; where the
# program names the display as what failed, the last line is about the display; a signal to
# the start, or Ctrl-C, reaches the game in a window once, and the start ends as the game
# did; a second start while one builds waits for it, saying as it waits how long it has waited
# and what the first is doing, and one stopped while it waits ends at once; a start stopped
# by a signal while it builds ends the build and says so, keeping the log of a build that
# compiled something, and one stopped while setup runs, by a signal to it alone too, stops
# setup at once and ends after it; a relative XDG_CACHE_HOME is ignored.
#   play_start_test.sh <source folder>
set -euo pipefail
source_dir=$1

tmp=$(mktemp -d)
# A build still held when a check fails is let go and its start ended with the test.
trap 'release; kill $(jobs -p) 2>/dev/null || true; rm -rf "$tmp"' EXIT
tree=$tmp/tree build=$tmp/tree/build-play cache=$tmp/cache/vorlanth
mkdir -p "$tree/scripts" "$tree/src/app" "$tree/cmake" "$tree/tools" "$tmp/bin" "$cache"
cp "$source_dir/scripts/play" "$source_dir/scripts/progress" "$source_dir/scripts/sound-output" "$tree/scripts/"
# The game's options come from the program's usage text.
cp "$source_dir/src/app/usage.txt" "$tree/src/app/"
touch "$tree/CMakeLists.txt" "$tree/src/app/main.cpp" "$tree/cmake/layers.txt" "$tree/tools/tool.cpp"
printf '#!/bin/sh\necho setup >>"%s"\necho "setup: ran" >&2\n' "$tmp/calls" >"$tree/scripts/setup"
# Everything in the tree is older than what the starts make; setup has run since its script
# last changed, and the SDL is the system's (pkg-config finds it where $tmp/system-sdl is).
find "$tree" -exec touch -d '-2 hours' {} +
touch "$cache/setup-stamp" "$tmp/system-sdl"
printf '#!/bin/sh\n[ "$*" = "--exists sdl3" ] && [ -e "%s" ]\n' "$tmp/system-sdl" >"$tmp/bin/pkg-config"
# The configure makes a cache; the build makes the program once and then, as Ninja does
# when nothing needs relinking, leaves it alone, saying what Ninja says then; where
# $tmp/hold is, it waits after its first lines until the test lets it go on (the pipe it
# waits on open before its number is there, so that the line that lets it go is not lost).
# The program says it started on standard error, after what the script printed before it,
# then what $tmp/says holds on standard output and what $tmp/last holds as its last lines on
# standard error, and ends with the status in $tmp/status (0 without it); where
# $tmp/hold-game is, it runs $tmp/game instead.
cat >"$tmp/bin/cmake" <<STUB
#!/usr/bin/env bash
if [[ \$1 == --build ]]; then
  echo build >>"$tmp/calls"
  echo "[0/2] Re-checking globbed directories..."
  [[ -x \$2/vorlanth ]] || echo "[1/2] Building CXX object main.cpp.o (build \$(grep -c ^build "$tmp/calls"))"
  if [[ -e $tmp/hold ]]; then
    exec 9<>"$tmp/go"
    echo \$\$ >"$tmp/build.pid.new" && mv "$tmp/build.pid.new" "$tmp/build.pid"
    read -r _ <&9
  fi
  if [[ -x \$2/vorlanth ]]; then
    echo "ninja: no work to do."
    exit 0
  fi
  echo "[2/2] Linking CXX executable vorlanth"
  printf '#!/bin/sh\n[ ! -e "$tmp/hold-game" ] || exec sh "$tmp/game"\necho "vorlanth started" >&2\ncat "$tmp/says" 2>/dev/null\ncat "$tmp/last" >&2 2>/dev/null\nexit \$(cat "$tmp/status" 2>/dev/null || echo 0)\n' >"\$2/vorlanth"
  chmod +x "\$2/vorlanth"
else
  echo configure >>"$tmp/calls"
  mkdir -p "\$4" && touch "\$4/CMakeCache.txt" "\$4/build.ninja"
fi
STUB
chmod +x "$tmp/bin/"*
# A display and a sound output (SDL's dummy driver) unless a case takes them away.
export PATH="$tmp/bin:$PATH" XDG_CACHE_HOME="$tmp/cache" SDL_AUDIO_DRIVER=dummy DISPLAY=:0
unset VORLANTH_ROM_DIGEST VORLANTH_ROM_KEY SDL_VIDEO_DRIVER WAYLAND_DISPLAY WAYLAND_SOCKET

fail() { echo "FAILED: $*" >&2; exit 1; }
count() {
  local n=0
  [[ ! -f $tmp/calls ]] || n=$(grep -c "^$1" "$tmp/calls") || true
  echo "$n"
}
builds() { count build; }
play() { bash "$tree/scripts/play" "$@" 2>&1; }
# What a start said, less its progress (the first line of a step, then one every 30 seconds
# with the time it has taken) and the build's time.
progress_out() { grep -Ev '^play: (vorlanth built|(building|configuring)( \([0-9]+ (s|min|min [0-9]+ s)\))?: )' || true; }
# Lets a held build go on: opened for reading too, the pipe takes the line whether a build
# reads it or not.
release() {
  [[ -p $tmp/go ]] || return 0
  exec 3<>"$tmp/go"
  printf 'go\ngo\n' >&3
  exec 3>&-
}

out=$(play --shot s.png)
[[ $out == *"vorlanth started" && $(builds) == 1 ]] || fail "the first start: $out, $(builds) builds"
[[ $(play --shot s.png) == "vorlanth started" && $(builds) == 1 ]] || fail "the warm start built ($(builds) builds)"

# A file newer than the last build: one check (which relinks nothing), then quick starts.
# The build's log is still that of the build that compiled the program.
for changed in CMakeLists.txt cmake/layers.txt tools/tool.cpp src/app/main.cpp; do
  find "$build" -exec touch -d '-1 hour' {} +
  touch -d '-30 minutes' "$tree/$changed"
  before=$(builds)
  play --shot s.png >/dev/null
  [[ $(builds) == $((before + 1)) ]] || fail "after a change to $changed: $(($(builds) - before)) builds"
  for start in second third; do
    play --shot s.png >/dev/null
    [[ $(builds) == $((before + 1)) ]] || fail "the $start start after a change to $changed built again"
  done
  grep -qxF "[1/2] Building CXX object main.cpp.o (build 1)" "$build/play-build.log" ||
    fail "after a check of the build, its log: $(cat "$build/play-build.log")"
done
# A build that compiles something again takes the log's place.
rm "$build/vorlanth"
touch -d '-30 minutes' "$tree/src/app/main.cpp"
play --shot s.png >/dev/null
grep -qxF "[1/2] Building CXX object main.cpp.o (build $(builds))" "$build/play-build.log" ||
  fail "after a new build, its log: $(cat "$build/play-build.log")"
[[ ! -e $build/play-build.log.new ]] || fail "the new log stayed beside the kept one"

# A configure stopped half-way on a first run (a cache, no build.ninja yet): the next start
# configures again and builds.
rm -rf "$build" && mkdir -p "$build" && touch "$build/CMakeCache.txt"
before=$(count configure)
out=$(play --shot s.png)
[[ $out == *"vorlanth started" && $(count configure) == $((before + 1)) ]] ||
  fail "after a configure stopped half-way: $out, $(($(count configure) - before)) configures"

# Whether setup runs: the stamp of a finished setup newer than its script, and an SDL in
# place. Each case: the stamp (newer, older or none), the SDL prefix that the cache names
# (none, one without the mark of a whole install, one with it), a system SDL or none, and
# whether setup runs.
prefix=$tmp/cache/vorlanth/sdl3-3.2.10+ds
cases=(
  "newer|none|system|no setup"
  "newer|none|none|setup"
  "newer|unmarked|none|setup"
  "newer|marked|none|no setup"
  "newer|unmarked|system|no setup"
  "older|marked|none|setup"
  "none|marked|system|setup"
)
for case in "${cases[@]}"; do
  IFS='|' read -r stamp sdl system expected <<<"$case"
  rm -rf "$cache" "$tmp/system-sdl" "$tmp/calls"
  mkdir -p "$cache"
  case $stamp in
    newer) touch "$cache/setup-stamp" ;;
    older) touch -d '-3 hours' "$cache/setup-stamp" ;;
  esac
  if [[ $sdl != none ]]; then
    mkdir -p "$prefix" && echo "$prefix" >"$cache/sdl3-prefix"
    [[ $sdl == unmarked ]] || touch "$prefix/.done"
  fi
  [[ $system == none ]] || touch "$tmp/system-sdl"
  play --shot s.png >/dev/null
  [[ $(count setup) == 1 && $expected == setup || $(count setup) == 0 && $expected == "no setup" ]] ||
    fail "stamp $stamp, SDL prefix $sdl, system SDL $system: $(count setup) setups"
done
touch "$cache/setup-stamp" "$tmp/system-sdl"
# A relative XDG_CACHE_HOME is ignored, as the XDG base directory rules say: the cache is
# ~/.cache/vorlanth, and one of that name under the current folder counts for nothing. Each
# case: where a setup finished (the stamp), and whether setup runs.
for case in "home|no setup" "current folder|setup"; do
  IFS='|' read -r stamp expected <<<"$case"
  rm -rf "$tmp/user-home" "$tmp/here" "$tmp/calls"
  mkdir -p "$tmp/user-home/.cache/vorlanth" "$tmp/here/cache/vorlanth"
  if [[ $stamp == home ]]; then
    touch "$tmp/user-home/.cache/vorlanth/setup-stamp"
  else
    touch "$tmp/here/cache/vorlanth/setup-stamp"
  fi
  (cd "$tmp/here" && XDG_CACHE_HOME=cache HOME=$tmp/user-home bash "$tree/scripts/play" --shot s.png) >/dev/null 2>&1
  [[ $(count setup) == 1 && $expected == setup || $(count setup) == 0 && $expected == "no setup" ]] ||
    fail "a relative XDG_CACHE_HOME, the stamp in the $stamp: $(count setup) setups"
done

# The line about the sound output, with a machine that has none (where $tmp/no-sound is):
# before the program, for window runs alone, once.
cat >"$tmp/sound-output" <<STUB
. "$source_dir/scripts/sound-output"
if [[ -e $tmp/no-sound ]]; then
  no_sound_output() { sound_output_looked_for="no device here"; }
fi
STUB
cp "$tmp/sound-output" "$tree/scripts/"
touch "$tmp/no-sound"
line="play: no sound output found (no device here); the game needs one to open its window: SDL_AUDIO_DRIVER=dummy bash scripts/play plays it without sound"
runs=(
  "|window"
  "--players 2 --data /tmp/d|window"
  "--import game.nes --fullscreen|window"
  "--shot s.png|tool"
  "--players 2 --script r5|tool"
  "--sound coin --wav a.wav|tool"
  "--map m.png --area 2|tool"
  "--color-swatch c.png 0.25|tool"
)
for run in "${runs[@]}"; do
  kind=${run#*|}
  read -r -a args <<<"${run%|*}"
  for path in warm built; do
    expected=$(builds)
    [[ $path == warm ]] || { find "$build" -exec touch -d '-1 hour' {} + && expected=$((expected + 1)); }
    out=$(play "${args[@]}")
    [[ $(builds) == "$expected" ]] || fail "${args[*]}: the $path start: $(builds) builds, not $expected"
    out=$(progress_out <<<"$out")
    if [[ $kind == window ]]; then
      [[ $out == "$line"$'\n'"vorlanth started" ]] || fail "${args[*]} ($path): $out"
    else
      [[ $out == "vorlanth started" ]] || fail "${args[*]} ($path): $out"
    fi
  done
done
# A window run whose program then stops because it could not open its window or its sound
# output (status 1, its last line "vorlanth: Sdl", as it does without a sound output or a
# display) ends with the lines again; after any other end the program's own line stays
# last, and what it writes on standard output stays there. Each case: what is missing (the
# display: DISPLAY unset, with the X11 driver named, so that nothing else on the machine
# counts), the program's status and last line, the lines said again after it.
display_line="play: no display found (DISPLAY is not set); the game needs one to open its window: start it in a desktop session (or over ssh -X); the tools without a window (--map, --shot, --sound, ...) need none"
cases=(
  "sound|0||"
  "sound|1|vorlanth: Sdl|sound"
  "display|1|vorlanth: Sdl|display"
  "both|1|vorlanth: Sdl|sound display"
  "sound|1|vorlanth: cannot import nosuch.nes: cannot read the file|"
  "both|1|vorlanth: cannot load SDL: libSDL3.so.0: cannot open shared object file|"
  "display|1|vorlanth: Sdl, and then some|"
  "both|0||"
  "both|2|vorlanth: unknown option --x|"
  "both|130||"
  "none|1|vorlanth: Sdl|"
)
echo "the program's output" >"$tmp/says"
for case in "${cases[@]}"; do
  IFS='|' read -r missing status last again <<<"$case"
  lines=()
  [[ $missing != sound && $missing != both ]] || lines+=("$line")
  [[ $missing != display && $missing != both ]] || lines+=("$display_line")
  expected=$(printf '%s\n' "${lines[@]}" "vorlanth started")
  [[ -z $last ]] || expected+=$'\n'"$last"
  for which in $again; do
    [[ $which == sound ]] && expected+=$'\n'"$line" || expected+=$'\n'"$display_line"
  done
  echo "$status" >"$tmp/status"
  rm -f "$tmp/last"
  [[ -z $last ]] || echo "$last" >"$tmp/last"
  rm -f "$tmp/no-sound"
  [[ $missing != sound && $missing != both ]] || touch "$tmp/no-sound"
  settings=(SDL_VIDEO_DRIVER=x11)
  [[ $missing == display || $missing == both ]] || settings+=(DISPLAY=:0)
  code=0
  out=$(env -u DISPLAY "${settings[@]}" bash "$tree/scripts/play" --players 2 2>"$tmp/err") || code=$?
  [[ $code == "$status" && $(<"$tmp/err") == "$expected" && $out == "the program's output" ]] ||
    fail "no $missing, the program's status $status, its last line '$last': status $code, said: $(<"$tmp/err"); on standard output: $out"
done
# Where the program names the display as what failed (SDL opens it before the sound
# output), the last line is what to do about the display, whatever else was said before
# the start: the display's line said then, or else one that names the settings that chose
# the display. Each case: what is missing, the reason SDL gave, and what the last line is.
failed_line="play: the display could not be opened (DISPLAY=:0, SDL_VIDEO_DRIVER=x11; SDL: x11 not available); the game needs one to open its window: start it in a desktop session (or over ssh -X); the tools without a window (--map, --shot, --sound, ...) need none"
cases=(
  "sound|x11 not available|$failed_line"
  "none|x11 not available|$failed_line"
  "display|x11 not available|$display_line"
  "both|No available video device|$display_line"
  "none|Audio target 'pipewire' not available|vorlanth: Sdl"
  "sound|Audio target 'pipewire' not available|$line"
)
echo 1 >"$tmp/status"
for case in "${cases[@]}"; do
  IFS='|' read -r missing reason last <<<"$case"
  printf 'vorlanth: SDL: %s\nvorlanth: Sdl\n' "$reason" >"$tmp/last"
  rm -f "$tmp/no-sound"
  [[ $missing != sound && $missing != both ]] || touch "$tmp/no-sound"
  settings=(SDL_VIDEO_DRIVER=x11)
  [[ $missing == display || $missing == both ]] || settings+=(DISPLAY=:0)
  code=0
  env -u DISPLAY "${settings[@]}" bash "$tree/scripts/play" --players 2 >/dev/null 2>"$tmp/err" || code=$?
  [[ $code == 1 && $(tail -n 1 "$tmp/err") == "$last" && $(grep -c "^vorlanth: Sdl$" "$tmp/err") == 1 ]] ||
    fail "no $missing, SDL's reason '$reason': status $code, said: $(<"$tmp/err")"
done
rm -f "$tmp/status" "$tmp/says" "$tmp/last"
touch "$tmp/no-sound"
# The first start of a window run on a new machine: the line comes first, before the setup
# and the build, which go on.
rm -rf "$build" "$cache/setup-stamp"
out=$(play --players 2 | progress_out)
expected="$line
setup: ran
play: building vorlanth (the first time takes a few minutes)
vorlanth started"
[[ $out == "$expected" ]] || fail "the first window run said: $out"
cp "$source_dir/scripts/sound-output" "$tree/scripts/"
touch "$cache/setup-stamp"

# Two starts while the first builds: the second says that it waits, builds nothing until the
# first is done, then starts the program the first built.
rm -rf "$build" "$tmp/calls"
mkfifo "$tmp/go"
touch "$tmp/hold"
bash "$tree/scripts/play" --shot s.png >"$tmp/first.out" 2>&1 &
first=$!
until [[ -s $tmp/build.pid ]]; do
  kill -0 "$first" 2>/dev/null || fail "the first start ended before its build: $(cat "$tmp/first.out")"
  sleep 0.1
done
# As it waits it says, every second here (every 30 in use), how long it has waited and the
# last line of the first one's build log; a third start stopped while it waits ends at once
# by that signal, with its line, and leaves none of its processes behind.
VORLANTH_WAIT_REPORT_SECONDS=1 bash "$tree/scripts/play" --shot s.png >"$tmp/second.out" 2>&1 &
second=$!
waiting="play: another scripts/play is building in $tree/scripts/../build-play; waiting for it to end"
# Waits until the file has a line that matches the pattern, while the start runs and the
# first has built once.
until_said() {  # FILE PATTERN PID
  until grep -qE "$2" "$1" 2>/dev/null; do
    kill -0 "$3" 2>/dev/null && [[ $(builds) == 1 ]] || fail "the start did not wait: $(cat "$1")"
    sleep 0.1
  done
}
until_said "$tmp/second.out" "^$waiting$" "$second"
echo "[1/2] Compiling held" >>"$build/play-build.log.new"
# Every line a wait may say: how long it has waited, and what the other does with the last
# line of its log, or without one where the log is empty or has just been moved.
waited="[0-9]+ (s|min|min [0-9]+ s)"
wait_line="^play: (still waiting for the other scripts/play \($waited\)|the other scripts/play is (configuring|building) \(waited $waited\)(: .*)?)$"
until_said "$tmp/second.out" "^play: the other scripts/play is building \(waited $waited\): \[1/2\] Compiling held$" "$second"
setsid env --default-signal VORLANTH_WAIT_REPORT_SECONDS=1 bash "$tree/scripts/play" --shot s.png >"$tmp/third.out" 2>&1 &
third=$!
until_said "$tmp/third.out" "$wait_line" "$third"
kill -TERM "$third"
status=0
{ wait "$third"; } 2>/dev/null || status=$?
[[ $status == 143 && $(tail -n 1 "$tmp/third.out") == "play: stopped by SIGTERM; the next bash scripts/play builds on from there" ]] ||
  fail "the start stopped while it waits: status $status: $(cat "$tmp/third.out")"
left=$(ps -o pid=,stat=,args= -s "$third" | awk '$2 !~ /^Z/' || true)
[[ -z $left ]] || fail "the start stopped while it waits left: $left"
[[ $(builds) == 1 && $(count configure) == 1 ]] || fail "while the first builds: $(cat "$tmp/calls")"
rm "$tmp/hold"
release
wait "$first" || fail "the first start: $(cat "$tmp/first.out")"
wait "$second" || fail "the second start: $(cat "$tmp/second.out")"
[[ $(builds) == 2 && $(count configure) == 1 ]] || fail "the two starts ran: $(cat "$tmp/calls")"
[[ $(progress_out <"$tmp/second.out" | grep -vE "$wait_line") == "$waiting"$'\n'"vorlanth started" ]] ||
  fail "the second start said: $(cat "$tmp/second.out")"
grep -qxF "[1/2] Building CXX object main.cpp.o (build 1)" "$build/play-build.log" ||
  fail "after the second start's check, the build's log: $(cat "$build/play-build.log")"

# Each start below runs in a process group of its own, as a terminal's job does, with the
# signals' default actions (a job started in the background would ignore SIGINT).
start_alone() { setsid env --default-signal bash "$tree/scripts/play" "$@" & }

# Waits until a file holds something, while the start `pid` runs; else it fails with
# `what` and the start's output.
until_written() {
  local file=$1 pid=$2 out=$3 what=$4
  until [[ -s $file ]]; do
    kill -0 "$pid" 2>/dev/null || fail "$what: $(cat "$out")"
    sleep 0.1
  done
}

# The game in a window, stopped by a signal to the start's process alone, as kill, a service
# manager or a desktop sends it, or to its process group, as the terminal sends Ctrl-C: the
# game has the signal once (a second would end it at once, before it saves), and the start
# ends as the game did; nothing is left running. With a sound output and without one (the
# start says so first). The stand-in game notes each signal it has, then ends.
cat >"$tmp/game" <<STUB
for signal in INT TERM HUP; do
  trap "echo \$signal >>'$tmp/game-signals'; kill \\\$! 2>/dev/null; exit 0" \$signal
done
sleep 1000 &
echo \$\$ >"$tmp/game.pid.new" && mv "$tmp/game.pid.new" "$tmp/game.pid"
wait \$!
STUB
touch "$tmp/hold-game"
cp "$tmp/sound-output" "$tree/scripts/"
for stop in "TERM|process|sound" "HUP|process|none" "INT|group|sound" "INT|group|none"; do
  IFS='|' read -r signal to missing <<<"$stop"
  what="SIG$signal to the $to, no $missing"
  rm -f "$tmp/game.pid" "$tmp/game-signals" "$tmp/no-sound"
  [[ $missing == none ]] || touch "$tmp/no-sound"
  start_alone --players 2 >"$tmp/game.out" 2>&1
  pid=$!
  until_written "$tmp/game.pid" "$pid" "$tmp/game.out" "$what: the start ended before its game"
  [[ $to == group ]] && kill -"$signal" -- "-$pid" || kill -"$signal" "$pid"
  # (A start that does not pass the signal on is told after a minute, not waited for.)
  for ((waited = 0; waited < 600; waited++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "$what: the game never had it: $(cat "$tmp/game-signals" 2>/dev/null)"
  status=0
  { wait "$pid"; } 2>/dev/null || status=$?
  [[ $status == 0 && $(cat "$tmp/game-signals" 2>/dev/null) == "$signal" ]] ||
    fail "$what: status $status, the game had: $(cat "$tmp/game-signals" 2>/dev/null); said: $(cat "$tmp/game.out")"
  left=$(ps -o pid=,stat=,args= -s "$pid" | awk '$2 !~ /^Z/' || true)
  [[ -z $left ]] || fail "$what left: $left"
done
rm -f "$tmp/hold-game" "$tmp/no-sound"
cp "$source_dir/scripts/sound-output" "$tree/scripts/"

# Stopped while it builds, by each signal that ends a run from a terminal, sent to its
# process group as the terminal sends Ctrl-C: the build is ended whole, the start says so
# as its last line and ends by that signal; the log of a build that compiled something is
# kept as build-play/play-build.log, that of a check that compiled nothing leaves the last
# one as it was, and no half log is left beside it; the next start builds on. Each case:
# the signal, and whether the build stopped compiles or only checks.
for stop in INT:compiles TERM:compiles HUP:compiles TERM:checks; do
  signal=${stop%:*}
  rm -f "$tmp/build.pid"
  if [[ $stop == *:compiles ]]; then
    rm -rf "$build"
    kept="[0/2] Re-checking globbed directories..."$'\n'"[1/2] Building CXX object main.cpp.o (build $(($(builds) + 1)))"
  else
    find "$build" -exec touch -d '-1 hour' {} +
    touch -d '-30 minutes' "$tree/src/app/main.cpp"
    kept=$(<"$build/play-build.log")
  fi
  touch "$tmp/hold"
  start_alone --shot s.png >"$tmp/stopped.out" 2>&1
  pid=$!
  until_written "$tmp/build.pid" "$pid" "$tmp/stopped.out" "SIG$signal: the start ended before its build"
  # The build's lines so far are in its log before the signal.
  [[ $stop == *:compiles ]] && said="[1/2] Building" || said="[0/2] Re-checking"
  until grep -qF "$said" "$build/play-build.log.new" 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || fail "SIG$signal: the start ended before its build's log: $(cat "$tmp/stopped.out")"
    sleep 0.1
  done
  kill -"$signal" -- "-$pid"
  status=0
  { wait "$pid"; } 2>/dev/null || status=$?  # (without the shell's note of the signal)
  [[ $status == $((128 + $(kill -l "$signal"))) ]] || fail "SIG$signal: status $status: $(cat "$tmp/stopped.out")"
  ! kill -0 "$(<"$tmp/build.pid")" 2>/dev/null || fail "SIG$signal: the build goes on"
  [[ $(tail -n 1 "$tmp/stopped.out") == "play: stopped by SIG$signal; the next bash scripts/play builds on from there" ]] ||
    fail "SIG$signal: the start said: $(cat "$tmp/stopped.out")"
  [[ $(cat "$build/play-build.log" 2>/dev/null) == "$kept" && ! -e $build/play-build.log.new ]] ||
    fail "SIG$signal, a build that ${stop#*:}: the build's logs: $(ls "$build"): $(cat "$build/play-build.log" 2>/dev/null)"
  rm "$tmp/hold"
  out=$(play --shot s.png | progress_out)
  [[ $out == "vorlanth started" ]] || fail "the start after SIG$signal said: $out"
done

# Stopped while setup runs, by a signal to its process group as the terminal sends Ctrl-C,
# or to the start's process alone as kill, a service manager or a desktop sends it: setup is
# sent it too at once (in a group, it has it twice) and says what it stopped, in one line;
# the start ends after that line, not before (it would come after the shell's prompt), by
# that signal, builds nothing and leaves nothing running. The stand-in setup takes a while
# to stop, and lets a signal pass while it stops, as setup does.
mkfifo "$tmp/setup-hold"
cat >"$tree/scripts/setup" <<STUB
stop() { trap '' INT TERM HUP; sleep 0.3; echo "setup: stopped by SIG\$1" >&2; trap - "\$1"; kill -"\$1" \$\$; }
trap 'stop INT' INT
trap 'stop TERM' TERM
trap 'stop HUP' HUP
echo \$\$ >"$tmp/setup.pid"
read -r _ <>"$tmp/setup-hold"
STUB
for stop in "INT|group" "TERM|group" "TERM|process" "HUP|process"; do
  IFS='|' read -r signal to <<<"$stop"
  rm -f "$cache/setup-stamp" "$tmp/setup.pid" "$tmp/calls"
  start_alone --shot s.png >"$tmp/setup.out" 2>&1
  pid=$!
  until_written "$tmp/setup.pid" "$pid" "$tmp/setup.out" "SIG$signal: the start ended before its setup"
  if [[ $to == group ]]; then
    kill -"$signal" -- "-$pid"
  else
    kill -"$signal" "$pid"
  fi
  status=0
  { wait "$pid"; } 2>/dev/null || status=$?
  said=$(cat "$tmp/setup.out")
  [[ $status == $((128 + $(kill -l "$signal"))) && $said == "setup: stopped by SIG$signal" ]] ||
    fail "SIG$signal to the $to during setup: status $status, and when it ended it had said: $said"
  left=$(ps -o pid=,stat=,args= -s "$pid" | awk '$2 !~ /^Z/' || true)
  [[ -z $left && ! -e $tmp/calls ]] || fail "SIG$signal to the $to during setup: left $left; ran $(cat "$tmp/calls" 2>/dev/null)"
done
echo "passed"
