#!/usr/bin/env bash
# scripts/sound-output's look for a sound output and a display, on made-up machines: a
# folder stands for the root of the file system, with the sound servers' and the Wayland
# display's sockets, ALSA's and DRM's device nodes and the configuration files each case
# puts there, and the environment each case sets.
#   sound_output_test.sh <source folder>
set -euo pipefail
source_dir=$1
# shellcheck source=scripts/sound-output
. "$source_dir/scripts/sound-output"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
# The sockets are made together once every case's root is set up (one Python start).
sockets=()
socket() { mkdir -p "${1%/*}" && sockets+=("$1"); }
file() { mkdir -p "${1%/*}" && printf '%s\n' "${2:-}" >"$1"; }

# Each case: what it puts on the machine (a function of the root $r), the environment,
# and what the look finds: "missing: <what was looked for>" or "found". The look runs in the
# root, so that a relative XDG folder, which counts as unset, would find what is there.
all="no PipeWire server, no PulseAudio server, no ALSA playback device"
cases=(
  "true||missing: $all"
  "socket \$r/run/user/1000/pipewire-0||found"
  "socket \$r/run/user/1000/pulse/native||found"
  "socket \$r/run/pulse/native||found"
  "socket \$r/run/user/$UID/pulse/native|XDG_RUNTIME_DIR=|found"
  "socket \$r/home/.config/pulse/0123-runtime/native|XDG_RUNTIME_DIR=|found"
  "socket \$r/run/user/1000/pipewire-0|XDG_RUNTIME_DIR=run/user/1000|missing: $all"
  "socket \$r/run/user/$UID/pulse/native|XDG_RUNTIME_DIR=elsewhere|found"
  "file \$r/dev/snd/pcmC0D0p||found"
  "file \$r/dev/snd/pcmC0D0c; file \$r/dev/snd/controlC0|XDG_RUNTIME_DIR=|missing: $all"
  "file \$r/usr/bin/pulseaudio && chmod +x \$r/usr/bin/pulseaudio||found"
  "file \$r/etc/asound.conf||found"
  "file \$r/home/.asoundrc||found"
  "file \$r/etc/pulse/client.conf '; default-server = x'||missing: $all"
  "file \$r/etc/pulse/client.conf '  default-server = tcp:host'||found"
  "file \$r/etc/pulse/client.conf.d/01-server.conf 'default-server=x'||found"
  "file \$r/home/.config/pulse/client.conf 'default-server = x'||found"
  "file \$r/home/.config/pulse/client.conf 'default-server = x'|XDG_CONFIG_HOME=conf|found"
  "file \$r/conf/pulse/client.conf 'default-server = x'|XDG_CONFIG_HOME=conf|missing: $all"
  "true|PULSE_SERVER=tcp:host|found"
  "true|PIPEWIRE_REMOTE=pipewire-1|found"
  "true|SDL_AUDIO_DRIVER=dummy|found"
  "true|SDL_AUDIO_DRIVER=jack|found"
  "socket \$r/run/user/1000/pulse/native|SDL_AUDIO_DRIVER=alsa|missing: no ALSA playback device"
  "socket \$r/run/user/1000/pulse/native|SDL_AUDIO_DRIVER=alsa,pulseaudio|found"
  "file \$r/dev/snd/pcmC1D3p|SDL_AUDIO_DRIVER=pipewire, pulseaudio|missing: no PipeWire server, no PulseAudio server"
)
# Each case's root: a folder of its own, made as the case says.
make_roots() {
  local case
  for case in "$@"; do
    IFS='|' read -r setup environment expected <<<"$case"
    r=$tmp/root$((n += 1))
    mkdir -p "$r/home"
    eval "$setup"
  done
}
n=0
make_roots "${cases[@]}"
# The display: each case as above, its environment's settings separated by ';'. SYSTEM_SDL
# set stands for a system SDL 3 (which pkg-config finds), whose KMSDRM a DRM device serves.
none="DISPLAY is not set, no Wayland display"
display_cases=(
  "true||missing: $none"
  "true|DISPLAY=:0|found"
  "true|DISPLAY=|missing: $none"
  "true|WAYLAND_DISPLAY=wayland-1|found"
  "true|WAYLAND_SOCKET=3|found"
  "socket \$r/run/user/1000/wayland-0||found"
  "socket \$r/run/user/1000/wayland-0|XDG_RUNTIME_DIR=|missing: $none"
  "socket \$r/run/user/1000/wayland-1||missing: $none"
  "socket \$r/run/user/1000/wayland-0|XDG_RUNTIME_DIR=run/user/1000|missing: $none"
  "true|SDL_VIDEO_DRIVER=dummy|found"
  "true|DISPLAY=:0;SDL_VIDEO_DRIVER=wayland|missing: no Wayland display"
  "true|WAYLAND_DISPLAY=wayland-1;SDL_VIDEO_DRIVER=x11|missing: DISPLAY is not set"
  "true|SDL_VIDEO_DRIVER=wayland,x11;DISPLAY=:1|found"
  "file \$r/dev/dri/card0||missing: $none"
  "file \$r/dev/dri/card0|SYSTEM_SDL=1|found"
  "file \$r/dev/dri/renderD128|SYSTEM_SDL=1|missing: $none"
  "file \$r/dev/dri/card0|SYSTEM_SDL=1;SDL_VIDEO_DRIVER=x11|missing: DISPLAY is not set"
)
make_roots "${display_cases[@]}"
python3 -c 'import socket, sys
for path in sys.argv[1:]: socket.socket(socket.AF_UNIX).bind(path)' "${sockets[@]}"
n=0
for case in "${cases[@]}"; do
  IFS='|' read -r setup environment expected <<<"$case"
  r=$tmp/root$((n += 1))
  result=$(
    cd "$r"
    unset SDL_AUDIO_DRIVER PULSE_SERVER PIPEWIRE_REMOTE XDG_CONFIG_HOME
    export HOME=$r/home XDG_RUNTIME_DIR=$r/run/user/1000
    [[ -z $environment ]] || export "${environment?}"
    if no_sound_output "$r"; then echo "missing: $sound_output_looked_for"; else echo found; fi
  )
  [[ $result == "$expected" ]] || fail "$setup, $environment: $result, not $expected"
done
for case in "${display_cases[@]}"; do
  IFS='|' read -r setup environment expected <<<"$case"
  r=$tmp/root$((n += 1))
  result=$(
    cd "$r"
    unset DISPLAY WAYLAND_DISPLAY WAYLAND_SOCKET SDL_VIDEO_DRIVER SYSTEM_SDL
    export XDG_RUNTIME_DIR=$r/run/user/1000
    pkg-config() { [[ $* == "--exists sdl3" && -n ${SYSTEM_SDL:-} ]]; }
    IFS=';' read -r -a settings <<<"$environment"
    ((${#settings[@]} == 0)) || export "${settings[@]}"
    if no_display "$r"; then echo "missing: $display_looked_for"; else echo found; fi
  )
  [[ $result == "$expected" ]] || fail "display: $setup, $environment: $result, not $expected"
done
echo "passed"
