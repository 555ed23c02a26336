"""Previews of the built-in sound: a small model of the game's sequencer and synthesiser
that renders tracks and effects into WAV files to listen to.

The sequencer follows the game's: notes with their frames, envelopes, repeating voices,
parts, loops, stop writes and effects that suppress their voice. The synthesiser keeps
the registers, envelopes, sweeps, length and linear counters of the game's, but runs its
oscillators once per output sample rather than per chip clock, so the previews alias a
little where the game's output does not. Only for listening: the game renders the sound
itself with the --sound and --wav tools.
"""
import math
import os
import re
import struct

CPU_HZ = 1789773
OUTPUT_HZ = 48000
SAMPLE_HZ = 33144
STEP_SAMPLES = 800    # one engine step at 60 steps a second

VOICES = ["pulse1", "pulse2", "triangle", "noise", "pulse3", "pulse4", "saw", "sample"]
REGISTERS = ["control", "sweep", "low", "high", "silence", "silence_all"]
DUTY = [0x40, 0x60, 0x78, 0x9F]
LENGTHS = [10, 254, 20, 2, 40, 4, 80, 6, 160, 8, 60, 10, 14, 12, 26, 14,
           12, 16, 24, 18, 48, 20, 96, 22, 192, 24, 72, 26, 16, 28, 32, 30]
NOISE_PERIODS = [4, 8, 16, 32, 64, 96, 128, 160, 202, 254, 380, 508, 762, 1016, 2034, 4068]


# ---------------------------------------------------------------- sequencer

class Channel:
    def __init__(self):
        self.notes_started = 0
        self.frames_left = 0
        self.step = 0
        self.envelope = None
        self.held = False


class Sequencer:
    """One track and the effect slots, stepped once per engine step."""

    def __init__(self, result):
        self.envelopes = {}
        for name, controls in result["bank"]["envelopes"]:
            self.envelopes.setdefault(name, controls)
        self.stop = result["bank"]["stop"]
        self.track = None
        self.playing = False
        self.part = 0
        self.channels = [Channel() for _ in VOICES]
        self.slots = [None] * 4          # [effect, frame]
        self.pending = [None] * 4
        self.fast = False
        self.level_due = False
        self.done = False

    def start(self, track, fast=False):
        self.track = track
        self.playing = True
        self.part = 0
        self.fast = fast
        self.level_due = True
        self.done = False
        self.channels = [Channel() for _ in VOICES]

    def queue(self, effect):
        v = VOICES.index(effect["voice"])
        p = self.pending[v]
        if p is not None and p["rank"] <= effect["rank"]:
            return
        self.pending[v] = effect

    def step(self):
        out = []
        for k in range(4):
            if self.pending[k] is not None:
                if not (self.slots[k] and self.slots[k][0]["keep"]):
                    self.slots[k] = [self.pending[k], 0]
                self.pending[k] = None
            if self.slots[k]:
                effect, frame = self.slots[k]
                for reg, value in effect["frames"][frame]:
                    out.append(("write", k, reg, value))
                frame += 1
                if frame == len(effect["frames"]):
                    self.slots[k] = None
                    self.channels[k].held = True
                else:
                    self.slots[k][1] = frame
        if not self.playing:
            return out
        t = self.track
        if self.level_due:
            out.append(("level", t["sample_level"]))
            self.level_due = False
        lead = VOICES.index(t["lead_voice"])
        ch = self.channels[lead]
        lead_notes = t["parts"][self.part]["voices"][t["lead_voice"]]["notes"]
        if ch.notes_started >= len(lead_notes) and ch.frames_left == 0:
            if self.part + 1 < len(t["parts"]):
                self.part += 1
                self.channels = [Channel() for _ in VOICES]
            elif "loop" in t:
                self.part = t["loop"]
                self.channels = [Channel() for _ in VOICES]
            else:
                for voice, reg, value in self.stop:
                    out.append(("write", VOICES.index(voice), reg, value))
                out.append(("level", 0))
                self.playing = False
                self.done = True
                return out
        part = t["parts"][self.part]
        for v, voice in enumerate(VOICES):
            vp = part["voices"].get(voice)
            if vp is None:
                continue
            ch = self.channels[v]
            suppressed = v < 4 and self.slots[v] is not None
            ended = False
            while ch.frames_left == 0:
                if ch.notes_started >= len(vp["notes"]):
                    if vp["repeat"]:
                        ch.notes_started = 0
                    else:
                        ended = True
                        break
                note = vp["notes"][ch.notes_started]
                ch.notes_started += 1
                ch.step = 0
                ch.frames_left = note["fast"] if self.fast else note["frames"]
                ch.envelope = self.envelopes.get(note.get("envelope"))
                ch.note = note
                ch.held = False
                if not suppressed:
                    control = note.get("fast_control", note.get("control")) if self.fast else note.get("control")
                    for reg, value in (("control", control), ("sweep", note.get("sweep")),
                                       ("low", note.get("low")), ("high", note.get("high"))):
                        if value is not None:
                            out.append(("write", v, reg, value))
            if ended:
                continue
            quiet = suppressed or ch.held
            if ch.envelope is not None:
                if not quiet:
                    out.append(("write", v, "control", ch.envelope[min(ch.step, len(ch.envelope) - 1)]))
            ch.step += 1
            ch.frames_left -= 1
        return out


# ---------------------------------------------------------------- synthesiser

class Pulse:
    def __init__(self, ones):
        self.period = 0
        self.control = 0
        self.sweep = 0
        self.phase = 0.0
        self.length = 0
        self.env_start = False
        self.env_divider = 0
        self.env_level = 0
        self.sweep_divider = 0
        self.sweep_reload = False
        self.ones = ones

    def target(self):
        change = self.period >> (self.sweep & 7)
        if self.sweep & 0x08:
            return self.period - change - (1 if self.ones else 0)
        return self.period + change

    def volume(self):
        return self.control & 15 if self.control & 0x10 else self.env_level

    def output(self):
        if self.length == 0 or self.period < 8 or self.target() > 2047:
            return 0
        duty_step = (-int(self.phase)) % 8
        return self.volume() if DUTY[self.control >> 6] >> duty_step & 1 else 0


class Synth:
    def __init__(self, samples, extra, gain):
        self.p = [Pulse(True), Pulse(False)]
        self.tri = {"period": 0, "control": 0, "phase": 0.0, "length": 0, "linear": 0, "reload": False}
        self.noise = {"period": 4, "acc": 0.0, "shift": 1, "control": 0, "mode": False, "length": 0,
                      "env_start": False, "env_divider": 0, "env_level": 0}
        self.samples = samples
        self.sample_volume = 0
        self.sample_register = 0
        self.sample_voice = None      # [index, position]
        self.level = 0
        self.clock_rest = 0
        self.normaliser = (1.1892943 if extra else 0.63181245) + (0.29875365 if samples else 0.0)
        # The DC filter starts at the resting mix (the triangle at step 0), as the game's
        # does, so that a preview begins silent.
        self.dc_in = 159.79 / (1.0 / (15 / 8227.0) + 100) / self.normaliser
        self.dc_out = 0.0
        self.gain = gain

    def apply(self, words):
        for w in words:
            if w[0] == "level":
                self.level = w[1] & 127
                continue
            _, v, reg, value = w
            voice = VOICES[v]
            if reg == "silence_all":
                self.p[0].length = self.p[1].length = self.tri["length"] = self.noise["length"] = 0
                self.sample_voice = None
            elif voice in ("pulse1", "pulse2"):
                p = self.p[v]
                if reg == "control":
                    p.control = value
                elif reg == "sweep":
                    p.sweep, p.sweep_reload = value, True
                elif reg == "low":
                    p.period = (p.period & 0x700) | value
                elif reg == "high":
                    p.period = (p.period & 0xFF) | (value & 7) << 8
                    p.length = LENGTHS[value >> 3]
                    p.phase = 0.0
                    p.env_start = True
                elif reg == "silence":
                    p.length = 0
            elif voice == "triangle":
                t = self.tri
                if reg == "control":
                    t["control"] = value
                elif reg == "low":
                    t["period"] = (t["period"] & 0x700) | value
                elif reg == "high":
                    t["period"] = (t["period"] & 0xFF) | (value & 7) << 8
                    t["length"] = LENGTHS[value >> 3]
                    t["reload"] = True
                elif reg == "silence":
                    t["length"] = 0
            elif voice == "noise":
                n = self.noise
                if reg == "control":
                    n["control"] = value
                elif reg == "low":
                    n["mode"] = bool(value & 0x80)
                    n["period"] = NOISE_PERIODS[value & 15]
                elif reg == "high":
                    n["length"] = LENGTHS[value >> 3]
                    n["env_start"] = True
                elif reg == "silence":
                    n["length"] = 0
            elif voice == "sample":
                if reg == "control":
                    self.sample_volume = value & 15
                elif reg == "low":
                    self.sample_register = value
                elif reg == "high":
                    if self.sample_register < len(self.samples):
                        self.sample_voice = [self.sample_register, 0]
                    else:
                        self.sample_voice = None
                elif reg == "silence":
                    self.sample_voice = None

    def quarter(self):
        for e in (self.p[0].__dict__, self.p[1].__dict__, self.noise):
            if e["env_start"]:
                e["env_start"] = False
                e["env_level"] = 15
                e["env_divider"] = e["control"] & 15
            elif e["env_divider"] > 0:
                e["env_divider"] -= 1
            else:
                e["env_divider"] = e["control"] & 15
                if e["env_level"] > 0:
                    e["env_level"] -= 1
                elif e["control"] & 0x20:
                    e["env_level"] = 15
        t = self.tri
        if t["reload"]:
            t["linear"] = t["control"] & 127
        elif t["linear"] > 0:
            t["linear"] -= 1
        if not t["control"] & 0x80:
            t["reload"] = False

    def half(self):
        for p in self.p:
            if p.length > 0 and not p.control & 0x20:
                p.length -= 1
            if p.sweep_divider > 0 and not p.sweep_reload:
                p.sweep_divider -= 1
                continue
            if p.sweep_divider == 0 and p.sweep & 0x80 and p.sweep & 7 and p.period >= 8:
                target = p.target()
                if target <= 2047:
                    p.period = max(0, target)
            p.sweep_divider = (p.sweep >> 4) & 7
            p.sweep_reload = False
        if self.tri["length"] > 0 and not self.tri["control"] & 0x80:
            self.tri["length"] -= 1
        if self.noise["length"] > 0 and not self.noise["control"] & 0x20:
            self.noise["length"] -= 1

    def render(self, n):
        out = []
        q = n // 4
        t = self.tri
        nz = self.noise
        for i in range(n):
            self.clock_rest += CPU_HZ
            c = self.clock_rest // OUTPUT_HZ
            self.clock_rest %= OUTPUT_HZ
            for p in self.p:
                p.phase += c / (2.0 * (p.period + 1))
            if t["length"] > 0 and t["linear"] > 0 and t["period"] >= 2:
                t["phase"] += c / (t["period"] + 1.0)
            nz["acc"] += c / 2.0
            while nz["acc"] >= nz["period"] + 1:
                nz["acc"] -= nz["period"] + 1
                s = nz["shift"]
                bit = (s ^ (s >> (6 if nz["mode"] else 1))) & 1
                nz["shift"] = (s >> 1) | (bit << 14)
            p1 = self.p[0].output()
            p2 = self.p[1].output()
            step = int(t["phase"]) % 32
            tv = 15 - step if step < 16 else step - 16
            volume = nz["control"] & 15 if nz["control"] & 0x10 else nz["env_level"]
            nv = volume if nz["length"] > 0 and not nz["shift"] & 1 else 0
            d = self.level
            pulse_mix = 95.88 / (8128.0 / (p1 + p2) + 100) if p1 + p2 else 0.0
            s = tv / 8227.0 + nv / 12241.0 + d / 22638.0
            tnd = 159.79 / (1.0 / s + 100) if s else 0.0
            level_part = 159.79 / (22638.0 / d + 100) if d else 0.0
            x = pulse_mix + tnd - level_part
            if self.sample_voice is not None:
                values = self.samples[self.sample_voice[0]]
                pos = self.sample_voice[1]
                if pos < len(values):
                    x += self.sample_volume * (values[pos] * 0.29875365) / 15
                    self.sample_voice[1] += 1
                else:
                    self.sample_voice = None
            x /= self.normaliser
            y = self.dc_out * 0.999 + (x - self.dc_in)
            self.dc_in, self.dc_out = x, y
            o = y * self.gain
            if abs(o) > 0.5:
                o = math.copysign(0.5 + 0.5 * math.tanh(2 * (abs(o) - 0.5)), o)
            out.append(o)
            if (i + 1) % q == 0 and (i + 1) // q <= 4:
                self.quarter()
                if (i + 1) // q in (2, 4):
                    self.half()
        return out


# ---------------------------------------------------------------- decoding the samples

def decode_wav(data):
    """The values of a 16-bit mono WAV, resampled to the output rate (linear)."""
    size = struct.unpack_from("<I", data, 40)[0]
    values = struct.unpack_from(f"<{size // 2}h", data, 44)
    out = []
    count = len(values) * OUTPUT_HZ // SAMPLE_HZ
    for i in range(count):
        x = i * SAMPLE_HZ / OUTPUT_HZ
        j = int(x)
        f = x - j
        a = values[j]
        b = values[j + 1] if j + 1 < len(values) else 0
        out.append((a + (b - a) * f) / 32768.0)
    return out


def write_wav(path, values, rate=OUTPUT_HZ):
    data = struct.pack(f"<{len(values)}h", *(max(-32767, min(32767, int(v * 32767))) for v in values))
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


# ---------------------------------------------------------------- previews

def new_synth(result, samples):
    n, d = result["bank"]["gain"]
    return Synth(samples, result["bank"]["extra_voices"], n / d)


def render_track(result, samples, track, seconds, fast=False):
    seq = Sequencer(result)
    synth = new_synth(result, samples)
    seq.start(track, fast)
    out = []
    steps = int(seconds * 60)
    tail = 0
    for _ in range(steps):
        synth.apply(seq.step())
        out.extend(synth.render(STEP_SAMPLES))
        if seq.done:
            tail += 1
            if tail > 30:
                break
    return out


def render_effect(result, samples, effect):
    seq = Sequencer(result)
    synth = new_synth(result, samples)
    seq.queue(effect)
    out = []
    for _ in range(len(effect["frames"]) + 20):
        synth.apply(seq.step())
        out.extend(synth.render(STEP_SAMPLES))
    return out


def write_previews(folder, result, seconds=None, only=None):
    """A WAV file for every track (looping ones a pass and a quarter), for every area
    track at the hurry tempo, and for every effect; `only` a pattern of the file names."""
    os.makedirs(folder, exist_ok=True)

    def wanted(name):
        return only is None or re.search(only, name) is not None
    samples = [decode_wav(b) for b in result["sample_bytes"]]
    for i, data in enumerate(result["sample_bytes"]):
        with open(os.path.join(folder, f"sample-{i}.wav"), "wb") as f:
            f.write(data)
    tracks = [(k, t) for k, t in result["named"].items()] + [(f"area-{i}", t) for i, t in enumerate(result["areas"])]
    for name, t in tracks:
        if not wanted(f"track-{name}.wav"):
            continue
        length = t["frames"] / 60.0 + 1.0
        if "loop" in t:
            length = t["frames"] / 60.0 * 1.25
        if seconds:
            length = min(length, seconds)
        write_wav(os.path.join(folder, f"track-{name}.wav"), render_track(result, samples, t, length, name == "hurry"))
        print(f"track {name}: {t['frames'] / 60.0:.1f} s a pass")
    # The area tracks once more at the hurry tempo, as after the hurry signal.
    for i, t in enumerate(result["areas"]):
        if not wanted(f"track-area-{i}-fast.wav"):
            continue
        write_wav(os.path.join(folder, f"track-area-{i}-fast.wav"),
                  render_track(result, samples, t, min(t["frames"] / 90.0, seconds or 1e9), True))
    for e in result["effects"]:
        if not wanted(f"effect-{e['name']}.wav"):
            continue
        write_wav(os.path.join(folder, f"effect-{e['name']}.wav"), render_effect(result, samples, e))
