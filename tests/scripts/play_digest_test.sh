#!/usr/bin/env bash
# The README's import example run as written, on a made-up image: the digest it computes
# goes through scripts/play into the compile of the importer's identity in build-play/; a
# later run without it keeps it; a bad digest or key is refused by name every time and
# never stored, nor is a setting of a configure that fails; another one configures the
# build again. Only the program's compile is stood in for (by a stub that prints its
# arguments): the configure is CMake's own, on this source tree, and so is the build's
# check that configures again when the cache changed.
#   play_digest_test.sh <source folder> <cmake>
set -euo pipefail
source_dir=$1 real_cmake=$2
# The stand-in below comes first on PATH: a cmake named by PATH would call the stand-in.
real_cmake=$(command -v "$real_cmake") && [[ $real_cmake == /* ]] ||
  { echo "play_digest_test.sh: no cmake program $2" >&2; exit 2; }
command -v openssl >/dev/null || { echo "skipped: no openssl"; exit 77; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
tree=$tmp/tree
mkdir -p "$tree/scripts" "$tmp/bin" "$tmp/cache/vorlanth"
cp "$source_dir/scripts/play" "$source_dir/scripts/progress" "$source_dir/scripts/sound-output" "$tree/scripts/"
for part in CMakeLists.txt cmake src tools; do ln -s "$source_dir/$part" "$tree/$part"; done
# Setup has run (the stamp) and SDL is where the machine's cache says.
touch "$tmp/cache/vorlanth/setup-stamp"
real_cache=${XDG_CACHE_HOME:-}
[[ $real_cache == /* ]] || real_cache=${HOME:-}/.cache
real_cache=$real_cache/vorlanth
[[ ! -f $real_cache/sdl3-prefix ]] || cp "$real_cache/sdl3-prefix" "$tmp/cache/vorlanth/"
cat >"$tmp/bin/cmake" <<STUB
#!/usr/bin/env bash
echo "\$*" >>"$tmp/cmake-calls"
if [[ \$1 == --build ]]; then
  # CMake's own check first: it configures again when the cache changed.
  "$real_cmake" --build "\$2" --target build.ninja || exit
  [[ -x \$2/vorlanth ]] && exit 0  # nothing to relink
  printf '#!/bin/sh\necho "vorlanth \$*"\n' >"\$2/vorlanth"
  chmod +x "\$2/vorlanth"
  exit 0
fi
"$real_cmake" "\$@" || exit
[[ -z \${CMAKE_STUB_FAIL_CONFIGURE:-} ]]
STUB
chmod +x "$tmp/bin/cmake"
export PATH="$tmp/bin:$PATH" XDG_CACHE_HOME="$tmp/cache"
unset VORLANTH_ROM_DIGEST VORLANTH_ROM_KEY

fail() { echo "FAILED: $*" >&2; exit 1; }
configures() { grep -c -- '-S ' "$tmp/cmake-calls" || true; }
# The digest the importer's identity is compiled with in build-play/.
compiled_digest() {
  grep -o 'VORLANTH_ROM_DIGEST=[\\"]*[0-9A-Fa-f]\{64\}' "$tree/build-play/compile_commands.json" |
    grep -o '[0-9A-Fa-f]\{64\}$' || true
}

# A made-up image: 16 header bytes and 40,960 more.
python3 -c '
import sys
sys.stdout.buffer.write(b"NES\x1a" + bytes(12) + bytes((i * 7 + 3) % 256 for i in range(40960)))' >"$tree/game.nes"
example=$(awk '/^```sh/ {block = ""; inside = 1; next} /^```/ {if (inside && block ~ /VORLANTH_ROM_DIGEST/) print block; inside = 0; next}
               inside {block = block $0 "\n"}' "$source_dir/README.md")
[[ -n $example ]] || fail "the README has no example that sets VORLANTH_ROM_DIGEST"

out=$(cd "$tree" && bash -c "$example") || fail "the README's example failed"
[[ $out == "vorlanth --import game.nes" ]] || fail "the README's example ran: $out"
[[ $(configures) == 1 ]] || fail "the first run configured $(configures) times"
key=$(sed -n 's/^VORLANTH_ROM_KEY:STRING=//p' "$tree/build-play/CMakeCache.txt")
expected=$(python3 -c '
import hashlib, hmac, sys
print(hmac.new(sys.argv[1].encode(), open(sys.argv[2], "rb").read()[16:], hashlib.sha256).hexdigest())' "$key" "$tree/game.nes")
[[ $(compiled_digest) == "$expected" ]] || fail "build-play compiles the digest '$(compiled_digest)', not $expected"

# A later run without it: no configure, the digest stays.
out=$(bash "$tree/scripts/play" --players 2)
[[ $out == "vorlanth --players 2" && $(configures) == 1 ]] || fail "the later run: $out, $(configures) configures"
[[ $(compiled_digest) == "$expected" ]] || fail "the later run lost the digest"

# Refused values: CMake's message and status 1, the same on the next run, and nothing of
# them reaches the build: no configure, the cache keeps the good values, and a later run
# without them builds with the last good digest.
good_cache=$(grep -E '^VORLANTH_ROM_(DIGEST|KEY):' "$tree/build-play/CMakeCache.txt")
digest_rule="VORLANTH_ROM_DIGEST must be empty or 64 hexadecimal digits"
key_rule="VORLANTH_ROM_KEY must be a non-empty text without quotes, backslashes or semicolons"
refused=(
  "VORLANTH_ROM_DIGEST=12ab|$digest_rule"
  "VORLANTH_ROM_DIGEST=$(printf '%063dg' 0)|$digest_rule"
  "VORLANTH_ROM_DIGEST=$(printf '%065d' 0)|$digest_rule"
  "VORLANTH_ROM_KEY=|$key_rule"
  "VORLANTH_ROM_KEY=a \"quoted\" key|$key_rule"
  "VORLANTH_ROM_KEY=a;b|$key_rule"
  "VORLANTH_ROM_KEY=back\\slash|$key_rule"
)
for case in "${refused[@]}"; do
  setting=${case%%|*} rule=${case#*|}
  for run in first second; do
    status=0
    err=$(env "$setting" bash "$tree/scripts/play" --shot s.png 2>&1 >/dev/null) || status=$?
    [[ $status == 1 && $err == *"$rule"* ]] || fail "$setting, $run run: status $status: $err"
    [[ $(configures) == 1 ]] || fail "$setting, $run run: configured ($(configures) configures)"
    [[ $(grep -E '^VORLANTH_ROM_(DIGEST|KEY):' "$tree/build-play/CMakeCache.txt") == "$good_cache" ]] ||
      fail "$setting, $run run: the cache holds $(grep -E '^VORLANTH_ROM_' "$tree/build-play/CMakeCache.txt")"
  done
done
rm "$tree/build-play/vorlanth"  # the next run builds
out=$(bash "$tree/scripts/play" --players 2)
[[ $out == "vorlanth --players 2" && $(compiled_digest) == "$expected" ]] ||
  fail "the run after the refused values: $out, digest '$(compiled_digest)'"

# A configure that fails after it stored a setting (a rule of the build's that the script
# does not know; here the stand-in fails after CMake's real configure) leaves the cache as
# it was: the next run builds with the good digest.
status=0
err=$(CMAKE_STUB_FAIL_CONFIGURE=1 VORLANTH_ROM_DIGEST=$(printf '%064d' 5) bash "$tree/scripts/play" --shot s.png 2>&1 >/dev/null) ||
  status=$?
[[ $status == 1 && $err == *"play: configuring the build failed"* ]] || fail "a failed configure: status $status: $err"
[[ $(grep -E '^VORLANTH_ROM_(DIGEST|KEY):' "$tree/build-play/CMakeCache.txt") == "$good_cache" ]] ||
  fail "a failed configure left $(grep -E '^VORLANTH_ROM_' "$tree/build-play/CMakeCache.txt")"
out=$(bash "$tree/scripts/play" --players 2)
[[ $out == "vorlanth --players 2" && $(compiled_digest) == "$expected" ]] ||
  fail "the run after a failed configure: $out, digest '$(compiled_digest)'"

# Another digest configures again.
other=$(printf '%064d' 7)
before=$(configures)
out=$(VORLANTH_ROM_DIGEST=$other bash "$tree/scripts/play" --shot s.png)
[[ $out == "vorlanth --shot s.png" && $(configures) == $((before + 1)) ]] || fail "another digest: $out, $(configures) configures"
[[ $(compiled_digest) == "$other" ]] || fail "build-play compiles '$(compiled_digest)', not $other"
echo "passed"
