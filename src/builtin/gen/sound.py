#!/usr/bin/env python3
"""Makes the sound of the built-in pack from the text sources.

Reads src/builtin/src/sound/ and writes, into --out (default: src/builtin):
    sound.zon, sample-0.wav .. sample-8.wav
and, with --preview DIR, one WAV file per track and per effect, rendered by a small model
of the game's synthesiser (48,000 Hz, mono), to listen to what the sources make.

Standard library only. The output depends on nothing but the sources: the samples are
computed with additions and multiplications alone (sine and exponential by series), so
running it twice, or on another machine, gives the same bytes.

Sources (plain text; a word that begins with '#' starts a comment, so f#4 is a pitch):
    bank.txt       gain, extra voices, the sample order, the drum kits, the envelopes and
                   the stop writes
    samples.txt    one line of synthesis parameters per distinct sample
    effects.txt    the effects, frame segment by frame segment, and the triggers
    tracks/*.txt   one music track each: its parts as note lists per voice

Note lists: tokens NAME:UNITS, where NAME is a pitch (c4, f#5, bb2; c4 is middle C), a
drum of the voice's kit, or '-' for a rest, and UNITS counts the track's `unit` of
frames. "( tokens )*N" repeats; '|' marks a bar, whose units must add up to `bar`.
"""
import argparse
import os
import re
import struct
import sys
from fractions import Fraction

HERE = os.path.dirname(os.path.abspath(__file__))
BUILTIN = os.path.dirname(HERE)
SRC = os.path.join(BUILTIN, "src", "sound")

# The sound chip's clock, the sample rate of the samples and of the synthesiser's output.
CPU_HZ = 1789773
SAMPLE_HZ = 33144
OUTPUT_HZ = 48000

VOICES = ["pulse1", "pulse2", "triangle", "noise", "pulse3", "pulse4", "saw", "sample"]
CLASSIC = VOICES[:4]
EVENTS = [
    "jump_small", "jump_big", "stomp", "stroke", "bump", "fireball_burst", "shell_wall",
    "kick", "fireball_defeat", "shell_defeat", "invincible_defeat", "shrink", "pipe",
    "fireball", "goal_pole", "coin", "time_tick", "item_appears", "vine_grows", "power_up",
    "extra_life", "cannon_shot", "bullet_in", "firework", "boss_falls", "brick_break",
    "flame", "bridge_piece", "pause",
]
NAMED_TRACKS = ["death", "game_over", "level_clear", "castle_clear", "victory", "hurry", "invincible"]
REGISTERS = ["control", "sweep", "low", "high", "silence", "silence_all"]

# Pulse notes write this sweep: disabled, with the negate bit so that no period is muted.
NOTE_SWEEP = 0x08
# The length counter entry that every `high` write loads (254 half frames); the voices
# mostly halt it anyway.
LENGTH_BITS = 0x08


class SourceError(Exception):
    pass


def fail(where, message):
    raise SourceError(f"{where}: {message}")


def source_lines(path):
    """(where, text) for each line of a source file, comments and blank lines left out."""
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            text = re.split(r"(?:^|\s)#", line.rstrip("\n"), maxsplit=1)[0].rstrip()
            if text.strip():
                yield f"{os.path.relpath(path, BUILTIN)}:{number}", text


def parse_int(where, text):
    try:
        return int(text, 0)
    except ValueError:
        fail(where, f"not a number: {text!r}")


def parse_options(where, words, allowed):
    """key=value words (and bare flags) into a dict, only the allowed keys."""
    out = {}
    for w in words:
        key, _, value = w.partition("=")
        if key not in allowed:
            fail(where, f"unknown setting {key!r}")
        out[key] = value if value else True
    return out


# ---------------------------------------------------------------- pitch

SEMITONES = {"c": 0, "d": 2, "e": 4, "f": 5, "g": 7, "a": 9, "b": 11}
PITCH = re.compile(r"^([a-g])(#|b)?(-?\d)$")


def pitch_hz(where, name):
    m = PITCH.match(name)
    if not m:
        fail(where, f"not a pitch: {name!r}")
    semitone = SEMITONES[m.group(1)] + {"#": 1, "b": -1, None: 0}[m.group(2)]
    midi = 12 * (int(m.group(3)) + 1) + semitone
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


def pulse_period(where, hz):
    p = round(CPU_HZ / (16.0 * hz) - 1)
    if not 8 <= p <= 2047:
        fail(where, f"{hz:.1f} Hz is out of a pulse voice's range")
    return p


def triangle_period(where, hz):
    p = round(CPU_HZ / (32.0 * hz) - 1)
    if not 2 <= p <= 2047:
        fail(where, f"{hz:.1f} Hz is out of the triangle's range")
    return p


def frequency(where, text):
    """A pitch name or a number of Hz."""
    if re.match(r"^\d+(\.\d+)?$", text):
        return float(text)
    return pitch_hz(where, text)


# ---------------------------------------------------------------- deterministic maths
# The samples must come out byte for byte the same everywhere, so they use no library
# functions whose last bit may differ between systems.

TWO_PI = 6.283185307179586


def det_sin(x):
    """sin(x) by range reduction and a Taylor series, in plain float arithmetic."""
    x = x - TWO_PI * int(x / TWO_PI)
    if x < 0:
        x += TWO_PI
    # Fold into [-pi/2, pi/2].
    half = TWO_PI / 2
    if x > half:
        x -= TWO_PI
    if x > half / 2:
        x = half - x
    elif x < -half / 2:
        x = -half - x
    x2 = x * x
    term = x
    total = x
    for n in range(1, 12):
        term *= -x2 / ((2 * n) * (2 * n + 1))
        total += term
    return total


def det_exp(x):
    """e to the power x by halving and a Taylor series."""
    halvings = 0
    while abs(x) > 0.5:
        x *= 0.5
        halvings += 1
    term = 1.0
    total = 1.0
    for n in range(1, 20):
        term *= x / n
        total += term
    for _ in range(halvings):
        total *= total
    return total


class Noise:
    """A 32-bit xorshift generator giving values in -1..1."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF or 1

    def next(self):
        s = self.state
        s ^= (s << 13) & 0xFFFFFFFF
        s ^= s >> 17
        s ^= (s << 5) & 0xFFFFFFFF
        self.state = s
        return s / 2147483648.0 - 1.0


# ---------------------------------------------------------------- samples

SAMPLE_KEYS = {
    "frames", "seed", "tone", "tone_start", "tone_end", "glide", "tone_decay", "body",
    "body_ratio", "noise", "noise_decay", "noise_colour", "click", "attack", "peak",
}


def read_samples():
    """The distinct samples: name -> parameters."""
    samples = {}
    for where, line in source_lines(os.path.join(SRC, "samples.txt")):
        words = line.split()
        if words[0] != "sample" or len(words) < 2:
            fail(where, "expected: sample NAME key=value ...")
        opts = parse_options(where, words[2:], SAMPLE_KEYS)
        params = {k: float(v) for k, v in opts.items()}
        for need in ("frames", "peak"):
            if need not in params:
                fail(where, f"sample {words[1]} lacks {need}")
        samples[words[1]] = params
    return samples


def synthesise_sample(p):
    """One drum-like hit: a sine whose pitch glides down, with a second sine above it,
    and coloured noise, each with its own exponential decay; a short attack; a fade over
    the last 256 frames so that it ends at rest; scaled to the given peak."""
    frames = int(p["frames"])
    rate = float(SAMPLE_HZ)
    noise = Noise(int(p.get("seed", 1)))
    tone = p.get("tone", 0.0)
    start = p.get("tone_start", 100.0)
    end = p.get("tone_end", start)
    glide_k = det_exp(-1.0 / (p.get("glide", 0.05) * rate))
    tone_k = det_exp(-1.0 / (p.get("tone_decay", 0.1) * rate))
    body = p.get("body", 0.0)
    body_ratio = p.get("body_ratio", 1.5)
    noise_amp = p.get("noise", 0.0)
    noise_k = det_exp(-1.0 / (p.get("noise_decay", 0.05) * rate))
    colour = p.get("noise_colour", 1.0)       # 1 white, smaller darker (one-pole low pass)
    click = p.get("click", 0.0)
    attack = max(1, int(p.get("attack", 0.001) * rate))
    fade = 256

    values = []
    phase = 0.0
    body_phase = 0.0
    sweep = start - end
    tone_env = 1.0
    noise_env = 1.0
    low = 0.0
    for i in range(frames):
        hz = end + sweep
        sweep *= glide_k
        phase += hz / rate
        body_phase += hz * body_ratio / rate
        phase -= int(phase)
        body_phase -= int(body_phase)
        low += colour * (noise.next() - low)
        v = tone_env * (tone * det_sin(TWO_PI * phase) + body * det_sin(TWO_PI * body_phase))
        v += noise_env * noise_amp * low
        if i < 24:
            v += click * (1.0 - i / 24.0) * (1.0 if i % 2 == 0 else -1.0)
        tone_env *= tone_k
        noise_env *= noise_k
        if i < attack:
            v *= i / attack
        if i >= frames - fade:
            v *= (frames - 1 - i) / (fade - 1)
        values.append(v)
    top = max(abs(v) for v in values) or 1.0
    scale = p["peak"] * 32767.0 / top
    return [int(round(v * scale)) for v in values]


def wav_bytes(values):
    """A RIFF WAV of 16-bit mono PCM at the samples' rate."""
    data = struct.pack(f"<{len(values)}h", *values)
    fmt = struct.pack("<HHIIHH", 1, 1, SAMPLE_HZ, SAMPLE_HZ * 2, 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


# ---------------------------------------------------------------- bank.txt

def read_bank():
    bank = {
        "gain": None, "extra_voices": False, "sample_order": [], "kits": {},
        "envelopes": [], "stop": [], "fast": Fraction(2, 3),
    }
    for where, line in source_lines(os.path.join(SRC, "bank.txt")):
        words = line.split()
        key = words[0]
        if key == "gain":
            n, _, d = words[1].partition("/")
            bank["gain"] = (parse_int(where, n), parse_int(where, d))
        elif key == "extra_voices":
            bank["extra_voices"] = words[1] == "true"
        elif key == "fast":
            bank["fast"] = Fraction(words[1])
        elif key == "samples":
            bank["sample_order"] = words[1:]
        elif key == "envelope":
            # envelope NAME duty=D vols=... (pulse) or noise vols=... (constant volume)
            name = words[1]
            opts = parse_options(where, words[2:], {"duty", "noise", "vols"})
            vols = [parse_int(where, v) for v in opts["vols"].split(",")]
            if any(not 0 <= v <= 15 for v in vols):
                fail(where, "a volume outside 0..15")
            duty = parse_int(where, opts.get("duty", "0"))
            controls = [(duty << 6) | 0x30 | v for v in vols]
            bank["envelopes"].append((name, controls))
        elif key == "kit":
            # kit VOICE LETTER key=value ...
            voice, letter = words[1], words[2]
            opts = parse_options(where, words[3:], {"env", "low", "sample", "vol"})
            bank["kits"].setdefault(voice, {})[letter] = opts
        elif key == "stop":
            voice, reg = words[1], words[2]
            if voice not in VOICES or reg not in REGISTERS:
                fail(where, "expected: stop VOICE REGISTER [VALUE]")
            value = parse_int(where, words[3]) if len(words) > 3 else 0
            bank["stop"].append((voice, reg, value))
        else:
            fail(where, f"unknown line {key!r}")
    if bank["gain"] is None:
        fail("bank.txt", "no gain")
    return bank


# ---------------------------------------------------------------- effects.txt

SEGMENT_KEYS = {"duty", "vol", "hz", "note", "noise", "short", "sweep", "off"}


def ramp(where, text, count, parse, geometric=False):
    """The values of 'a' or 'a..b' over count frames."""
    a_text, dots, b_text = text.partition("..")
    a = parse(where, a_text)
    b = parse(where, b_text) if dots else a
    out = []
    for i in range(count):
        t = i / (count - 1) if count > 1 else 0.0
        if geometric:
            out.append(a * (b / a) ** t)
        else:
            out.append(a + (b - a) * t)
    return out


def read_effects(envelope_names):
    effects = []
    triggers = []
    current = None
    for where, line in source_lines(os.path.join(SRC, "effects.txt")):
        words = line.split()
        if words[0] == "effect":
            # effect NAME VOICE rank=R [keep]
            opts = parse_options(where, words[3:], {"rank", "keep"})
            if words[2] not in CLASSIC:
                fail(where, f"effects play on {', '.join(CLASSIC)}")
            current = {"name": words[1], "voice": words[2], "rank": parse_int(where, opts["rank"]),
                       "keep": "keep" in opts, "segments": [], "where": where}
            effects.append(current)
        elif words[0] == "trigger":
            event, _, names = line.partition(":")
            event = event.split()[1]
            if event not in EVENTS:
                fail(where, f"no event {event!r}")
            triggers.append((event, names.split()))
            current = None
        elif current is not None and line[0].isspace():
            count = parse_int(where, words[0])
            opts = parse_options(where, words[1:], SEGMENT_KEYS)
            current["segments"].append((where, count, opts))
        else:
            fail(where, "expected an effect, a trigger or an indented segment")
    for e in effects:
        e["frames"] = effect_frames(e)
    names = {e["name"] for e in effects}
    for event, listed in triggers:
        for n in listed:
            if n not in names:
                fail("effects.txt", f"trigger {event} names effect {n!r}, not there")
    return effects, triggers


def effect_frames(e):
    """The register writes of each frame of an effect. Writes are sent only when a value
    changes; the first frame sets every register the voice uses; a last frame silences
    the voice, so that nothing of the effect keeps sounding under the music."""
    voice = e["voice"]
    frames = []
    last = {}
    first = True
    for where, count, opts in e["segments"]:
        duty = parse_int(where, str(opts.get("duty", "2")))
        vols = ramp(where, str(opts.get("vol", "0")), count, lambda w, t: float(parse_int(w, t)))
        if "hz" in opts or "note" in opts:
            hz = ramp(where, opts.get("hz") or opts.get("note"), count, frequency, geometric=True)
        else:
            hz = None
        noise = ramp(where, str(opts["noise"]), count, lambda w, t: float(parse_int(w, t))) if "noise" in opts else None
        for i in range(count):
            writes = []
            want = {}
            if voice in ("pulse1", "pulse2"):
                want["control"] = (duty << 6) | 0x30 | int(round(vols[i]))
                if hz is not None:
                    p = pulse_period(where, hz[i])
                    want["low"], want["hi"] = p & 0xFF, p >> 8
            elif voice == "triangle":
                want["control"] = 0x80 if "off" in opts else 0xFF
                if hz is not None:
                    p = triangle_period(where, hz[i])
                    want["low"], want["hi"] = p & 0xFF, p >> 8
            else:
                want["control"] = 0x30 | int(round(vols[i]))
                if noise is not None:
                    want["low"] = (0x80 if "short" in opts else 0) | int(round(noise[i]))
                    want["hi"] = 0
            if want["control"] != last.get("control"):
                writes.append(("control", want["control"]))
            if voice in ("pulse1", "pulse2") and (first or (i == 0 and "sweep" in opts)):
                writes.append(("sweep", parse_int(where, opts["sweep"]) if "sweep" in opts else NOTE_SWEEP))
            if "low" in want and want["low"] != last.get("low"):
                writes.append(("low", want["low"]))
            if "hi" in want and (first or want["hi"] != last.get("hi")):
                writes.append(("high", LENGTH_BITS | want["hi"]))
            if first and "hi" not in want:
                fail(where, f"effect {e['name']}: the first segment sets no pitch")
            last.update(want)
            first = False
            frames.append(writes)
    if not frames:
        fail(e["where"], f"effect {e['name']} has no frames")
    frames.append([("silence", 0)])
    for f in frames:
        if len(f) > 8:
            fail(e["where"], f"effect {e['name']}: more than 8 writes a frame")
    return frames


# ---------------------------------------------------------------- tracks

TRACK_KEYS = {"unit", "bar", "lead", "loop", "order", "level"}


def expand(where, text):
    """Tokens of a note list with its repeats expanded; '|' stays as a token."""
    tokens = text.replace("(", " ( ").replace(")", " ) ").replace("|", " | ").split()
    out = []
    stack = [out]
    i = 0
    while i < len(tokens):
        t = tokens[i]
        if t == "(":
            stack.append([])
        elif t == ")" or t.startswith(")*"):
            if len(stack) < 2:
                fail(where, "')' without '('")
            group = stack.pop()
            times = 1
            if i + 1 < len(tokens) and tokens[i + 1].startswith("*"):
                times = parse_int(where, tokens[i + 1][1:])
                i += 1
            stack[-1].extend(group * times)
        else:
            stack[-1].append(t)
        i += 1
    if len(stack) != 1:
        fail(where, "'(' without ')'")
    return out


def read_track(path):
    track = {"parts": {}, "part_order": [], "where": os.path.relpath(path, BUILTIN), "level": 0}
    part = None
    for where, line in source_lines(path):
        words = line.split()
        if words[0] == "track":
            if words[1] == "area":
                track["kind"], track["index"] = "area", parse_int(where, words[2])
            elif words[1] in NAMED_TRACKS:
                track["kind"], track["index"] = words[1], 0
            else:
                fail(where, f"no track kind {words[1]!r}")
        elif words[0] in TRACK_KEYS:
            if words[0] == "order":
                track["order"] = words[1:]
            elif words[0] == "lead":
                track["lead"] = words[1]
            else:
                track[words[0]] = parse_int(where, words[1])
        elif words[0] == "part":
            part = {"name": words[1], "voices": {}, "where": where}
            track["parts"][words[1]] = part
            track["part_order"].append(words[1])
        else:
            head, colon, notes = line.partition(":")
            head_words = head.split()
            if not colon or not head_words or head_words[0] not in VOICES or part is None:
                fail(where, "expected a voice line 'VOICE [settings]: notes' inside a part")
            voice = head_words[0]
            opts = parse_options(where, head_words[1:], {"env", "repeat", "echo", "delay"})
            entry = part["voices"].setdefault(voice, {"lines": [], "repeat": False})
            entry["lines"].append((where, opts, notes))
            if "repeat" in opts:
                entry["repeat"] = True
    for need in ("kind", "unit", "lead"):
        if need not in track:
            fail(track["where"], f"the track lacks '{need}'")
    track.setdefault("order", track["part_order"])
    return track


def voice_tokens(track, part, voice):
    """(where, env, name, units) of each note of one voice in one part, bars checked."""
    entry = part["voices"][voice]
    out = []
    for where, opts, text in entry["lines"]:
        if "echo" in opts:
            # The notes of another voice, later by `delay` units and cut at the same end.
            delay = parse_int(where, opts.get("delay", "1"))
            source = voice_tokens(track, part, opts["echo"])
            notes = [(where, opts.get("env"), "-", delay)] + [(w, opts.get("env"), n, u) for w, _, n, u in source]
            total = sum(u for *_, u in source)
            cut = []
            run = 0
            for item in notes:
                if run + item[3] > total:
                    item = item[:3] + (total - run,)
                if item[3] > 0:
                    cut.append(item)
                run += item[3]
                if run >= total:
                    break
            out.extend(cut)
            continue
        bar_units = 0
        tokens = expand(where, text)
        for token in tokens:
            if token == "|":
                if "bar" in track and bar_units != track["bar"]:
                    fail(where, f"a bar of {bar_units} units in {voice}, not {track['bar']}")
                bar_units = 0
                continue
            name, colon, units = token.partition(":")
            if not colon:
                fail(where, f"expected NAME:UNITS, not {token!r}")
            u = parse_int(where, units)
            if u <= 0:
                fail(where, f"a note of {u} units")
            out.append((where, opts.get("env"), name, u))
            bar_units += u
        # A line without bar marks (a short figure that repeats) is not held to the bar.
        if "bar" in track and "|" in tokens and bar_units not in (0, track["bar"]):
            fail(where, f"a last bar of {bar_units} units in {voice}, not {track['bar']}")
    return out


def note_record(bank, track, voice, where, env, name, frames, fast):
    """One Note of the sound file as a dict of its fields in declaration order."""
    n = {"frames": frames, "fast": fast}
    if voice in ("pulse1", "pulse2"):
        if name == "-":
            n["control"] = 0x30
            return n
        p = pulse_period(where, pitch_hz(where, name))
        n["sweep"] = NOTE_SWEEP
        n["low"] = p & 0xFF
        n["high"] = LENGTH_BITS | (p >> 8)
        if not env:
            fail(where, f"a {voice} note without an envelope")
        n["envelope"] = env
    elif voice == "triangle":
        if name == "-":
            n["control"] = 0x80     # linear counter reload 0: the triangle stops
            return n
        p = triangle_period(where, pitch_hz(where, name))

        # The linear counter (in quarter frames) lets each note sound to half a step
        # before its end, so that repeated notes are heard apart; long notes hold.
        def gate(steps):
            q = 4 * steps - 2
            return q if q <= 127 else 0xFF
        n["control"] = gate(frames)
        if gate(fast) != n["control"]:
            n["fast_control"] = gate(fast)
        n["low"] = p & 0xFF
        n["high"] = LENGTH_BITS | (p >> 8)
    elif voice == "noise":
        if name == "-":
            n["control"] = 0x30
            return n
        drum = bank["kits"].get("noise", {}).get(name)
        if drum is None:
            fail(where, f"no noise drum {name!r}")
        n["low"] = parse_int(where, drum["low"])
        n["high"] = LENGTH_BITS
        n["envelope"] = drum["env"]
    elif voice == "sample":
        if name == "-":
            return n
        drum = bank["kits"].get("sample", {}).get(name)
        if drum is None:
            fail(where, f"no sample drum {name!r}")
        n["control"] = parse_int(where, drum["vol"])
        n["low"] = parse_int(where, drum["sample"])
        n["high"] = 0
    else:
        fail(where, f"the built-in tracks do not play {voice}")
    return n


def round_half_up(x):
    return (x.numerator * 2 + x.denominator) // (x.denominator * 2)


def build_track(bank, track):
    """The Track record: its parts in playing order with every note's frames at both
    tempos. The fast lengths are rounded at each note's end from the part's start, so all
    voices of a part stay together at the hurry tempo too. A repeating figure whose
    length does not come out whole at the hurry tempo is written out to the part's end,
    since repeated as it is it would drift from the lead."""
    unit = track["unit"]
    ratio = bank["fast"]
    built_parts = {}
    for pname, part in track["parts"].items():
        if track["lead"] not in part["voices"]:
            fail(part["where"], f"part {pname} lacks its lead voice {track['lead']}")
        tokens = {v: voice_tokens(track, part, v) for v in VOICES if v in part["voices"]}
        lead_len = sum(u for *_, u in tokens[track["lead"]]) * unit
        voices = {}
        for voice, items in tokens.items():
            repeat = part["voices"][voice]["repeat"]
            length = sum(u for *_, u in items) * unit
            if repeat:
                if voice == track["lead"]:
                    fail(part["where"], "the lead voice repeats")
                if lead_len % length:
                    fail(part["where"], f"{voice} repeats {length} frames, which do not divide the part's {lead_len}")
                if (length * ratio).denominator != 1:
                    items = items * (lead_len // length)
                    repeat = False
                    length = lead_len
            if not repeat and length != lead_len:
                fail(part["where"], f"{voice} lasts {length} frames, the lead {lead_len}")
            notes = []
            start = 0
            for where, env, name, units in items:
                frames = units * unit
                end = start + frames
                fast = round_half_up(end * ratio) - round_half_up(start * ratio)
                if fast <= 0:
                    fail(where, "a note that lasts no step at the hurry tempo")
                notes.append(note_record(bank, track, voice, where, env, name, frames, fast))
                start = end
            voices[voice] = {"notes": notes, "repeat": repeat}
        # Both tempos: every voice ends with the lead, or repeats a whole number of times.
        for tempo in ("frames", "fast"):
            lead = sum(n[tempo] for n in voices[track["lead"]]["notes"])
            for voice, vp in voices.items():
                got = sum(n[tempo] for n in vp["notes"])
                if (lead % got if vp["repeat"] else lead != got):
                    fail(part["where"], f"{voice} does not keep time with the lead ({tempo})")
        built_parts[pname] = {"voices": voices, "frames": lead_len}
    order = track["order"]
    for pname in order:
        if pname not in built_parts:
            fail(track["where"], f"order names part {pname!r}, not there")
    out = {"parts": [built_parts[p] for p in order], "lead_voice": track["lead"], "sample_level": track["level"]}
    if "loop" in track:
        if not 0 <= track["loop"] < len(order):
            fail(track["where"], "loop part out of range")
        out["loop"] = track["loop"]
    out["frames"] = sum(p["frames"] for p in out["parts"])
    return out


def read_tracks(bank):
    folder = os.path.join(SRC, "tracks")
    named = {}
    areas = {}
    for file in sorted(os.listdir(folder)):
        if not file.endswith(".txt"):
            continue
        t = read_track(os.path.join(folder, file))
        built = build_track(bank, t)
        built["source"] = file
        if t["kind"] == "area":
            if t["index"] in areas:
                fail(t["where"], f"a second area track {t['index']}")
            areas[t["index"]] = built
        else:
            if t["kind"] in named:
                fail(t["where"], f"a second {t['kind']} track")
            named[t["kind"]] = built
    for k in NAMED_TRACKS:
        if k not in named:
            fail("tracks", f"no {k} track")
    if sorted(areas) != list(range(len(areas))):
        fail("tracks", "the area tracks are not numbered 0, 1, 2, ...")
    return named, [areas[i] for i in range(len(areas))]


# ---------------------------------------------------------------- sound.zon

def hexbyte(v):
    return f"0x{v:02X}"


def zon_string(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


NOTE_FIELDS = ["frames", "fast", "control", "fast_control", "sweep", "low", "high", "envelope", "each_sweep"]


def zon_note(n):
    parts = []
    for f in NOTE_FIELDS:
        if f not in n:
            continue
        v = n[f]
        if f == "envelope":
            parts.append(f".envelope = {zon_string(v)}")
        elif f in ("frames", "fast"):
            parts.append(f".{f} = {v}")
        else:
            parts.append(f".{f} = {hexbyte(v)}")
    return ".{ " + ", ".join(parts) + " }"


def zon_write(w):
    reg, value = w
    if reg in ("silence", "silence_all"):
        return "." + reg
    return f".{{ .{reg} = {hexbyte(value)} }}"


def zon_track(lines, indent, t, title):
    pad = " " * indent
    lines.append(f"{pad}// {title}: {len(t['parts'])} parts, {t['frames']} frames")
    lines.append(f"{pad}.{{")
    lines.append(f"{pad}    .lead_voice = .{t['lead_voice']},")
    if "loop" in t:
        lines.append(f"{pad}    .loop = {t['loop']},")
    if t["sample_level"]:
        lines.append(f"{pad}    .sample_level = {t['sample_level']},")
    lines.append(f"{pad}    .parts = .{{")
    for part in t["parts"]:
        lines.append(f"{pad}        .{{")
        for voice in VOICES:
            if voice not in part["voices"]:
                continue
            vp = part["voices"][voice]
            repeat = " .repeat = true," if vp["repeat"] else ""
            lines.append(f"{pad}            .{voice} = .{{{repeat} .notes = .{{")
            for n in vp["notes"]:
                lines.append(f"{pad}                {zon_note(n)},")
            lines.append(f"{pad}            }} }},")
        lines.append(f"{pad}        }},")
    lines.append(f"{pad}    }},")
    lines.append(f"{pad}}}")


def sound_zon(bank, sample_names, effects, triggers, named, areas):
    lines = []
    lines.append("// The sound of the built-in pack. Made by src/builtin/gen/sound.py from")
    lines.append("// src/builtin/src/sound/; change the sources and run it again rather than editing this.")
    lines.append(".{")
    n, d = bank["gain"]
    lines.append(f"    .gain = .{{ {n}, {d} }},")
    lines.append(f"    .extra_voices = {'true' if bank['extra_voices'] else 'false'},")
    lines.append("    // drums of the sample voice: " + ", ".join(
        f"{i} {kind}" for i, kind in enumerate(bank["sample_order"])))
    lines.append("    .samples = .{ " + ", ".join(zon_string(s) for s in sample_names) + " },")
    lines.append("    .envelopes = .{")
    for name, controls in bank["envelopes"]:
        lines.append(f"        .{{ .name = {zon_string(name)}, .controls = .{{ " + ", ".join(hexbyte(c) for c in controls) + " } },")
    lines.append("    },")
    lines.append("    .effects = .{")
    for e in effects:
        keep = " .keep = true," if e["keep"] else ""
        lines.append(f"        .{{ .name = {zon_string(e['name'])}, .voice = .{e['voice']}, .rank = {e['rank']},{keep} .frames = .{{")
        for f in e["frames"]:
            lines.append("            .{ " + ", ".join(zon_write(w) for w in f) + (" }," if f else "},"))
        lines.append("        } },")
    lines.append("    },")
    lines.append("    .triggers = .{")
    for event, names in triggers:
        lines.append(f"        .{{ .trigger = .{event}, .effects = .{{ " + ", ".join(zon_string(x) for x in names) + " } },")
    lines.append("    },")
    lines.append("    .stop = .{")
    for voice, reg, value in bank["stop"]:
        lines.append(f"        .{{ .voice = .{voice}, .write = {zon_write((reg, value))} }},")
    lines.append("    },")
    lines.append("    .tracks = .{")
    for kind in NAMED_TRACKS:
        t = named[kind]
        sub = []
        zon_track(sub, 8, t, f"{kind} ({t['source']})")
        sub[1] = sub[1].replace(".{", f".{kind} = .{{", 1)
        sub[-1] += ","
        lines.extend(sub)
    lines.append("        .areas = .{")
    for i, t in enumerate(areas):
        sub = []
        zon_track(sub, 12, t, f"area track {i} ({t['source']})")
        sub[-1] += ","
        lines.extend(sub)
    lines.append("        },")
    lines.append("    },")
    lines.append("}")
    return ("\n".join(lines) + "\n").encode("utf-8")


# ---------------------------------------------------------------- the whole bank

def build():
    bank = read_bank()
    envelope_names = {name for name, _ in bank["envelopes"]}
    recipes = read_samples()
    sample_names = []
    sample_bytes = []
    made = {}
    for i, kind in enumerate(bank["sample_order"]):
        if kind not in recipes:
            fail("bank.txt", f"no sample {kind!r} in samples.txt")
        if kind not in made:
            made[kind] = wav_bytes(synthesise_sample(recipes[kind]))
        sample_names.append(f"sample-{i}.wav")
        sample_bytes.append(made[kind])
    effects, triggers = read_effects(envelope_names)
    named, areas = read_tracks(bank)
    used = set()
    for t in list(named.values()) + areas:
        for part in t["parts"]:
            for vp in part["voices"].values():
                for n in vp["notes"]:
                    if "envelope" in n:
                        if n["envelope"] not in envelope_names:
                            fail(t["source"], f"no envelope {n['envelope']!r}")
                        used.add(n["envelope"])
    for name in sorted(envelope_names - used):
        fail("bank.txt", f"envelope {name} is used by no note")
    # Every event must sound: by a trigger, or by an effect of its own name.
    effect_names = {e["name"] for e in effects}
    triggered = {event for event, _ in triggers}
    for event in EVENTS:
        if event not in triggered and event not in effect_names:
            fail("effects.txt", f"event {event} plays nothing")
    zon = sound_zon(bank, sample_names, effects, triggers, named, areas)
    return {
        "bank": bank, "zon": zon, "sample_names": sample_names, "sample_bytes": sample_bytes,
        "effects": effects, "triggers": triggers, "named": named, "areas": areas,
    }


def write_members(out, result):
    os.makedirs(out, exist_ok=True)
    files = [("sound.zon", result["zon"])] + list(zip(result["sample_names"], result["sample_bytes"]))
    for name, data in files:
        path = os.path.join(out, name)
        with open(path, "wb") as f:
            f.write(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=BUILTIN, help="folder for sound.zon and the samples")
    parser.add_argument("--preview", default=None, help="folder for WAV previews of every track and effect")
    parser.add_argument("--seconds", type=float, default=None, help="longest preview of a looping track")
    parser.add_argument("--only", default=None, help="preview only what this pattern finds in its file name")
    args = parser.parse_args()
    try:
        result = build()
    except SourceError as e:
        print(f"sound.py: {e}", file=sys.stderr)
        return 1
    write_members(args.out, result)
    if args.preview:
        sys.dont_write_bytecode = True   # leave no cache beside the generator
        import sound_preview
        sound_preview.write_previews(args.preview, result, args.seconds, args.only)
    return 0


if __name__ == "__main__":
    sys.exit(main())
