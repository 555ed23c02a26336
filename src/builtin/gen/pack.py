#!/usr/bin/env python3
"""Makes the pictures, levels and texts of the built-in pack from the text sources.

Reads src/builtin/src/ and writes, into --out (default: src/builtin):
    pack.zon, tiles.png, looks.zon, figures.png, texts.zon, font.png, area-0.zon .. area-4.zon
and, with --preview DIR (default docs/preview when writing into src/builtin), colour
previews: each sheet in its palettes and each whole area as one picture.

Standard library only. The output depends on nothing but the sources, so running it
twice gives the same bytes.

Sources (all plain text; a comment line starts with '#', or with '//' in the files
whose pixels or cells may be '#': font.txt, map-legend.txt and the area files):
    tiles.txt          tile graphics: "= <number> <name>" and 16 rows of 16 cells
    tile-table.txt     the tiles of pack.zon in order: name graphic kind palette [gives= mark= conditional]
    styles.txt         colours of the areas: backdrop, tile palettes, glow, figure palettes
    figure-colours.txt the colours of the figure sheet, one character each
    figures.txt        figure pixel art: "art <name> <w>x<h>" and h rows of w characters
    pictures.txt       the pictures of looks.zon in order: name art [palette= dx= dy= mirror_x= glow_rows= behind]
    poses.txt          the poses, popups and look sets
    font.txt           the 8 x 8 glyphs in the order of the font's characters
    texts.zon          texts.zon as it is
    levels.zon         the levels of pack.zon as they are
    map-legend.txt     one character per tile for the maps
    area-<n>.txt       one area: its style, extra fields in ZON, placements in cells, map
                       characters of its own ("char"), then "map" and one row a line
                       ended by '$'
The checks here are those of the sources (sizes, names, counts and fixed numbers); the
pack's own rules are the loader's, and tests/builtin loads what this makes.
"""
import argparse
import colorsys
import os
import re
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
BUILTIN = os.path.dirname(HERE)
SRC = os.path.join(BUILTIN, "src")
CHECKOUT = os.path.dirname(os.path.dirname(BUILTIN))

TILE_SHEET = (256, 160)
FIGURE_SHEET = (256, 140)
FONT_SHEET = (128, 24)
AREA_COUNT = 5
TILE_COUNT = 182
PICTURE_COUNT = 111
FIGURE_COLOURS = 111


class SourceError(Exception):
    pass


def fail(where, message):
    raise SourceError(f"{where}: {message}")


def source_lines(name, comment="#"):
    """The lines of a source file with their numbers, comments and blank lines left out.
    Maps use '#' for ground, so their comments start with '//'."""
    path = os.path.join(SRC, name)
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith(comment):
                continue
            yield f"{name}:{number}", line


def read_text(name):
    with open(os.path.join(SRC, name), encoding="utf-8") as f:
        return f.read()


# ---------------------------------------------------------------- PNG

def png_bytes(width, height, rows, colour_type):
    """A PNG of 8-bit samples: colour type 0 (grey, one byte a pixel) or 2 (RGB)."""
    raw = bytearray()
    for row in rows:
        raw.append(0)
        raw.extend(row)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


class Sheet:
    """An 8-bit indexed picture."""

    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.pixels = bytearray(width * height)

    def put(self, x, y, v):
        self.pixels[y * self.width + x] = v

    def get(self, x, y):
        return self.pixels[y * self.width + x]

    def png(self):
        rows = [self.pixels[y * self.width:(y + 1) * self.width] for y in range(self.height)]
        return png_bytes(self.width, self.height, rows, 0)


class Canvas:
    """An RGB picture for the previews."""

    def __init__(self, width, height, colour=0):
        self.width = width
        self.height = height
        r, g, b = (colour >> 16) & 255, (colour >> 8) & 255, colour & 255
        self.pixels = bytearray(bytes((r, g, b)) * (width * height))

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            i = (y * self.width + x) * 3
            self.pixels[i:i + 3] = bytes(((colour >> 16) & 255, (colour >> 8) & 255, colour & 255))

    def fill(self, x, y, w, h, colour):
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                self.put(xx, yy, colour)

    def png(self):
        stride = self.width * 3
        rows = [self.pixels[y * stride:(y + 1) * stride] for y in range(self.height)]
        return png_bytes(self.width, self.height, rows, 2)


# ---------------------------------------------------------------- ZON text

def zon_string(text):
    out = []
    for ch in text:
        if ch == '"':
            out.append('\\"')
        elif ch == "\\":
            out.append("\\\\")
        elif " " <= ch <= "~":
            out.append(ch)
        else:
            out.append("\\u{%X}" % ord(ch))
    return '"' + "".join(out) + '"'


def colour_list(colours, per_line=8, indent="        "):
    """A list of 0xRRGGBB colours, broken into lines of per_line."""
    if not colours:
        return ".{}"
    lines = []
    for i in range(0, len(colours), per_line):
        lines.append(indent + ", ".join("0x%06X" % c for c in colours[i:i + per_line]) + ",")
    return ".{\n" + "\n".join(lines) + "\n" + indent[:-4] + "}"


# ---------------------------------------------------------------- tiles

HEX = {c: i for i, c in enumerate("0123456789abcdef")}
HEX["."] = 0


def read_tile_graphics():
    """Graphic number -> (name, 16 rows of values)."""
    graphics = {}
    names = {}
    current = None
    for where, line in source_lines("tiles.txt"):
        if line.startswith("="):
            parts = line[1:].split()
            if len(parts) != 2:
                fail(where, "a graphic is '= <number> <name>'")
            number, name = int(parts[0]), parts[1]
            if number in graphics or name in names:
                fail(where, f"graphic {number} {name} given twice")
            current = (number, name, [])
            graphics[number] = current
            names[name] = number
            continue
        if current is None:
            fail(where, "pixels before the first graphic")
        row = line.strip()
        if len(row) != 16 or any(c not in HEX for c in row):
            fail(where, "a row is 16 of . 0-9 a-f")
        if len(current[2]) == 16:
            fail(where, f"graphic {current[1]} has more than 16 rows")
        current[2].append([HEX[c] for c in row])
    for number, name, rows in graphics.values():
        if len(rows) != 16:
            fail("tiles.txt", f"graphic {name} has {len(rows)} rows")
        if number >= (TILE_SHEET[0] // 16) * (TILE_SHEET[1] // 16):
            fail("tiles.txt", f"graphic {name}: no room for number {number}")
    return graphics, names


KINDS = ["empty", "solid", "brick", "question", "used", "hidden", "coin", "climbable", "pole", "spring"]
GIVES = ["nothing", "coin", "grow", "invincibility", "extra_life", "vine", "coins"]
MARKS = ["none", "pipe_left", "pipe_right", "mouth", "castle_door", "axe", "bridge", "chain"]


def read_tile_table(graphic_names):
    tiles = []
    by_name = {}
    for where, line in source_lines("tile-table.txt"):
        parts = line.split()
        if len(parts) < 4:
            fail(where, "a tile is: name graphic kind palette [gives=..] [mark=..] [conditional]")
        name, graphic, kind, palette = parts[:4]
        if name in by_name:
            fail(where, f"tile {name} given twice")
        if kind not in KINDS:
            fail(where, f"no tile kind {kind}")
        tile = {"name": name, "kind": kind, "graphic": 0, "palette": int(palette),
                "gives": "nothing", "mark": "none", "conditional": False}
        if graphic != "-":
            if graphic not in graphic_names:
                fail(where, f"no graphic {graphic}")
            tile["graphic"] = graphic_names[graphic]
        for extra in parts[4:]:
            if extra == "conditional":
                tile["conditional"] = True
            elif extra.startswith("gives="):
                tile["gives"] = extra[6:]
                if tile["gives"] not in GIVES:
                    fail(where, f"no gives {tile['gives']}")
            elif extra.startswith("mark="):
                tile["mark"] = extra[5:]
                if tile["mark"] not in MARKS:
                    fail(where, f"no mark {tile['mark']}")
            else:
                fail(where, f"unknown {extra}")
        by_name[name] = len(tiles)
        tiles.append(tile)
    if len(tiles) != TILE_COUNT:
        fail("tile-table.txt", f"{len(tiles)} tiles, the pack has {TILE_COUNT}")
    if tiles[0]["kind"] != "empty" or tiles[0]["graphic"] != 0 or tiles[0]["palette"] != 0:
        fail("tile-table.txt", "tile 0 is the plain empty tile")
    return tiles, by_name


def tile_sheet(graphics):
    sheet = Sheet(*TILE_SHEET)
    per_row = TILE_SHEET[0] // 16
    for number, (_, _, rows) in graphics.items():
        x0, y0 = (number % per_row) * 16, (number // per_row) * 16
        for y, row in enumerate(rows):
            for x, v in enumerate(row):
                sheet.put(x0 + x, y0 + y, v)
    return sheet


def tile_zon(tile):
    if tile == {"name": tile["name"], "kind": "empty", "graphic": 0, "palette": 0,
                "gives": "nothing", "mark": "none", "conditional": False}:
        return ".{}"
    fields = [f".kind = .{tile['kind']}", f".graphic = {tile['graphic']}"]
    if tile["palette"]:
        fields.append(f".palette = {tile['palette']}")
    if tile["gives"] != "nothing":
        fields.append(f".gives = .{tile['gives']}")
    if tile["mark"] != "none":
        fields.append(f".mark = .{tile['mark']}")
    if tile["conditional"]:
        fields.append(".conditional = true")
    return ".{ " + ", ".join(fields) + " }"


# ---------------------------------------------------------------- styles (area colours)

def parse_colours(where, words):
    try:
        return [int(w, 16) for w in words]
    except ValueError:
        fail(where, "colours are 0xRRGGBB")


def read_styles():
    """Style name -> {backdrop, palettes, glow, figures, glow_palettes}."""
    styles = {}
    current = None
    for where, line in source_lines("styles.txt"):
        parts = line.split()
        key = parts[0]
        if key == "style":
            current = {"name": parts[1], "backdrop": None, "palettes": [], "glow": None, "figures": "day"}
            styles[parts[1]] = current
        elif current is None:
            fail(where, "a style starts with 'style <name>'")
        elif key == "backdrop":
            current["backdrop"] = parse_colours(where, parts[1:2])[0]
        elif key == "palette":
            current["palettes"].append(parse_colours(where, parts[1:]))
        elif key == "glow":
            # glow <palette> <colour> <step> <colours...>
            current["glow"] = {"palette": int(parts[1]), "colour": int(parts[2]), "step": int(parts[3]),
                               "colours": parse_colours(where, parts[4:])}
        elif key == "figures":
            current["figures"] = parts[1]
        else:
            fail(where, f"unknown style line {key}")
    return styles


# ---------------------------------------------------------------- figure colours and art

OVERRIDES = ("fire", "two_small", "two_big", "two_fire", "red", "steel", "night", "keep")


def read_figure_colours():
    """Character -> index, and the list of colours with their variants."""
    chars = {".": 0}
    colours = [None] * FIGURE_COLOURS
    for where, line in source_lines("figure-colours.txt"):
        parts = line.split()
        ch, index, colour = parts[0], int(parts[1]), int(parts[2], 16)
        if len(ch) != 1 or ch in chars:
            fail(where, f"colour character {ch!r} is not one new character")
        if not 1 <= index < FIGURE_COLOURS or colours[index] is not None:
            fail(where, f"colour index {index} is taken or out of range")
        entry = {"base": colour, "glow": False}
        for extra in parts[3:]:
            if extra == "glow":
                entry["glow"] = True
                continue
            if "=" not in extra:
                continue  # a name for the reader
            key, value = extra.split("=", 1)
            if key not in OVERRIDES:
                fail(where, f"unknown variant {key}")
            entry[key] = int(value, 16)
        chars[ch] = index
        colours[index] = entry
    return chars, colours


def palette_variant(colours, variant):
    """The whole figure palette with the colours of one variant put in."""
    out = []
    for i, entry in enumerate(colours):
        if i == 0:
            out.append(0x000000)
        elif entry is None:
            out.append(0x808080)
        else:
            out.append(entry.get(variant, entry["base"]))
    return out


def glow_palette(colours, phase, phases):
    """Glowing colours: the hue of every glowing colour turned by phase / phases of a circle,
    its lightness raised a little, so an invincible figure flickers through the rainbow."""
    base = palette_variant(colours, "base")
    out = []
    for i, entry in enumerate(colours):
        if i == 0 or entry is None:
            out.append(base[i])
            continue
        c = entry["base"]
        if not entry["glow"]:
            out.append(c)
            continue
        r, g, b = ((c >> 16) & 255) / 255, ((c >> 8) & 255) / 255, (c & 255) / 255
        h, l, s = colorsys.rgb_to_hls(r, g, b)
        h = (h + phase / phases) % 1.0
        l = min(1.0, l * 0.8 + 0.25)
        s = max(s, 0.55)
        r, g, b = colorsys.hls_to_rgb(h, l, s)
        out.append((round(r * 255) << 16) | (round(g * 255) << 8) | round(b * 255))
    return out


def read_figure_art(chars):
    """Art name -> rows of colour indices."""
    arts = {}
    current = None
    for where, line in source_lines("figures.txt"):
        if line.startswith("art "):
            parts = line.split()
            m = re.fullmatch(r"(\d+)x(\d+)", parts[2])
            if not m:
                fail(where, "art is 'art <name> <w>x<h>'")
            current = {"name": parts[1], "w": int(m.group(1)), "h": int(m.group(2)), "rows": [], "where": where}
            if parts[1] in arts:
                fail(where, f"art {parts[1]} given twice")
            arts[parts[1]] = current
            continue
        if current is None:
            fail(where, "pixels before the first art")
        row = line.strip()
        if len(row) != current["w"]:
            fail(where, f"art {current['name']}: a row of {len(row)}, not {current['w']}")
        try:
            current["rows"].append([chars[c] for c in row])
        except KeyError as e:
            fail(where, f"no colour character {e}")
    for art in arts.values():
        if len(art["rows"]) != art["h"]:
            fail(art["where"], f"art {art['name']} has {len(art['rows'])} rows, not {art['h']}")
    return arts


def popup_art(digits, label, colour):
    """A popup's picture: the label in the small digits of the 'digits' art (3 x 5 each, one
    column apart) on a dark outline."""
    glyphs = {}
    order = "0123456789+"
    for i, ch in enumerate(order):
        glyphs[ch] = [row[i * 4:i * 4 + 3] for row in digits["rows"]]
    width = len(label) * 4 + 1
    grid = [[0] * width for _ in range(7)]
    outline = digits["rows"][0][-1]
    for n, ch in enumerate(label):
        for y in range(5):
            for x in range(3):
                if glyphs[ch][y][x]:
                    gx, gy = 1 + n * 4 + x, 1 + y
                    grid[gy][gx] = colour
    for y in range(7):
        for x in range(width):
            if grid[y][x] == 0 and any(
                    0 <= y + dy < 7 and 0 <= x + dx < width and grid[y + dy][x + dx] not in (0, outline)
                    for dy in (-1, 0, 1) for dx in (-1, 0, 1)):
                grid[y][x] = outline
    return {"name": "popup_" + label, "w": width, "h": 7, "rows": grid}


def read_pictures(arts, chars):
    pictures = []
    names = {}
    for where, line in source_lines("pictures.txt"):
        parts = line.split()
        name, art = parts[0], parts[1]
        if name in names:
            fail(where, f"picture {name} given twice")
        if art.startswith("@popup:"):
            label = art[7:]
            key = "popup_" + label
            if key not in arts:
                arts[key] = popup_art(arts["digits"], label, chars["Y"] if label != "+1" else chars["G"])
            art = key
        if art not in arts:
            fail(where, f"no art {art}")
        picture = {"name": name, "art": art, "palette": 0, "dx": 0, "dy": 0,
                   "mirror_x": None, "glow_rows": None, "behind": False}
        for extra in parts[2:]:
            if extra == "behind":
                picture["behind"] = True
                continue
            key, value = extra.split("=", 1)
            if key not in ("palette", "dx", "dy", "mirror_x", "glow_rows"):
                fail(where, f"unknown {key}")
            picture[key] = int(value)
        names[name] = len(pictures)
        pictures.append(picture)
    if len(pictures) != PICTURE_COUNT:
        fail("pictures.txt", f"{len(pictures)} pictures, the looks have {PICTURE_COUNT}")
    return pictures, names


def pack_arts(arts, used):
    """Places every used art on the figure sheet: shelves from the top, the tallest first."""
    order = sorted(used, key=lambda n: (-arts[n]["h"], -arts[n]["w"], n))
    places = {}
    shelves = []  # [y, height, next x]
    next_y = 0
    for name in order:
        art = arts[name]
        for shelf in shelves:
            if art["h"] <= shelf[1] and shelf[2] + art["w"] <= FIGURE_SHEET[0]:
                places[name] = (shelf[2], shelf[0])
                shelf[2] += art["w"]
                break
        else:
            if next_y + art["h"] > FIGURE_SHEET[1]:
                fail("figures.txt", f"no room on the figure sheet for {name}")
            shelves.append([next_y, art["h"], art["w"]])
            places[name] = (0, next_y)
            next_y += art["h"]
    return places


def figure_sheet(arts, places):
    sheet = Sheet(*FIGURE_SHEET)
    for name, (x0, y0) in places.items():
        for y, row in enumerate(arts[name]["rows"]):
            for x, v in enumerate(row):
                sheet.put(x0 + x, y0 + y, v)
    return sheet


# ---------------------------------------------------------------- poses

POSE_TREE = [
    ("player", [("small", "form"), ("big", "form"), ("grow", None), ("shrink", None)]),
    ("walker", ["move", "flat", "defeated"]),
    ("shell_walker", [("plain", "shell"), ("edge_turning", "shell"), ("armored", "shell"),
                      ("hop", None), ("horizontal", None), ("vertical", None)]),
    ("pipe_lurker", None),
    ("pulsing_swimmer", ["closed", "open", "defeated"]),
    ("fish_slow", ["move", "defeated"]),
    ("fish_fast", ["move", "defeated"]),
    ("leaping_fish", ["move", "defeated"]),
    ("drifter", ["move", "throwing", "defeated"]),
    ("prickler", ["egg", "move", "defeated"]),
    ("lobber", ["move", "holding", "defeated"]),
    ("lob", None),
    ("lava_jumper", ["rising", "falling"]),
    ("bullet", None),
    ("boss", ["front", "front_open", "front_defeated", "rear", "rear_moved", "rear_defeated"]),
    ("flame", None), ("spring", None),
    ("items", ["grow", "fire", "invincibility", "extra_life"]),
    ("coin", None), ("fireball", None), ("spin_ball", None), ("explosion", None), ("firework", None),
    ("fragment", None), ("flag", None), ("castle_flag", None), ("vine_top", None), ("vine_stalk", None),
    ("bubble", None), ("lives_figure", None),
]
FORM = ["stand", "walk", "skid", "jump", "swim", "swim_kick", "climb", "crouch", "throw", "defeated"]
SHELL = ["move", "shell", "legs", "upside_down", "upside_down_legs"]
SET_POSES = ["bumped", "used", "lift", "end_figure"]


def pose_paths():
    """Every pose path (dotted) in PoseId order, 0 to 89."""
    paths = []
    for name, inner in POSE_TREE:
        if inner is None:
            paths.append(name)
            continue
        for member in inner:
            if isinstance(member, tuple):
                sub, kind = member
                if kind == "form":
                    paths += [f"{name}.{sub}.{p}" for p in FORM]
                elif kind == "shell":
                    paths += [f"{name}.{sub}.{p}" for p in SHELL]
                else:
                    paths.append(f"{name}.{sub}")
            else:
                paths.append(f"{name}.{member}")
    return paths


def read_poses(picture_names):
    poses = {}
    sets = []
    popups = []
    pole_popups = []
    known = set(pose_paths())
    for where, line in source_lines("poses.txt"):
        key, _, rest = line.partition(":")
        key = key.strip()
        words = rest.split()
        if key in ("popups", "pole_popups"):
            target = popups if key == "popups" else pole_popups
            for w in words:
                points, _, picture = w.partition("=")
                if picture not in picture_names:
                    fail(where, f"no picture {picture}")
                target.append((None if points == "life" else int(points), picture_names[picture]))
            continue
        step = 0
        pictures = []
        for w in words:
            if w.startswith("step="):
                step = int(w[5:])
            elif w in picture_names:
                pictures.append(picture_names[w])
            else:
                fail(where, f"no picture {w}")
        pose = {"pictures": pictures, "step": step}
        m = re.fullmatch(r"sets\.(\d+)\.(\w+)", key)
        if m:
            index, field = int(m.group(1)), m.group(2)
            if field not in SET_POSES:
                fail(where, f"no look-set pose {field}")
            while len(sets) <= index:
                sets.append({})
            sets[index][field] = pose
            continue
        if key not in known:
            fail(where, f"no pose {key}")
        if key in poses:
            fail(where, f"pose {key} given twice")
        poses[key] = pose
    return poses, sets, popups, pole_popups


def pose_zon(pose):
    text = ".{ .pictures = .{ " + ", ".join(str(p) for p in pose["pictures"]) + " }"
    if pose["step"]:
        text += f", .step = {pose['step']}"
    return text + " }"


def poses_zon(poses, popups, pole_popups, indent):
    """The poses record: groups as nested records, each pose on its own line."""
    tree = {}
    for path in pose_paths():
        if path in poses:
            node = tree
            parts = path.split(".")
            for p in parts[:-1]:
                node = node.setdefault(p, {})
            node[parts[-1]] = poses[path]

    def write(node, depth):
        pad = "    " * depth
        lines = []
        for key, value in node.items():
            if "pictures" in value:
                lines.append(f"{pad}.{key} = {pose_zon(value)},")
            else:
                lines.append(f"{pad}.{key} = .{{")
                lines += write(value, depth + 1)
                lines.append(f"{pad}}},")
        return lines

    lines = write(tree, indent)
    pad = "    " * indent

    def popup_list(name, entries):
        lines.append(f"{pad}.{name} = .{{")
        for points, picture in entries:
            if points is None:
                lines.append(f"{pad}    .{{ .picture = {picture} }},")
            else:
                lines.append(f"{pad}    .{{ .points = {points}, .picture = {picture} }},")
        lines.append(f"{pad}}},")

    popup_list("popups", popups)
    popup_list("pole_popups", pole_popups)
    return lines


# ---------------------------------------------------------------- font

def read_font(chars_line):
    glyphs = []
    current = None
    for where, line in source_lines("font.txt", "//"):
        if line.startswith("= "):
            current = []
            glyphs.append((line[2:], current, where))
            continue
        row = line.strip()
        if len(row) != 8 or any(c not in ".1234#" for c in row):
            fail(where, "a glyph row is 8 of . # 1-4")
        current.append([0 if c == "." else 1 if c == "#" else int(c) for c in row])
    sheet = Sheet(*FONT_SHEET)
    per_row = FONT_SHEET[0] // 8
    if [g[0] for g in glyphs] != [c if c != " " else "space" for c in chars_line]:
        fail("font.txt", "the glyphs are not in the order of the font's characters")
    for n, (_, rows, where) in enumerate(glyphs):
        if len(rows) != 8:
            fail(where, "a glyph has 8 rows")
        x0, y0 = (n % per_row) * 8, (n // per_row) * 8
        for y, row in enumerate(rows):
            for x, v in enumerate(row):
                sheet.put(x0 + x, y0 + y, v)
    return sheet


# ---------------------------------------------------------------- areas

def read_legend(tile_names):
    legend = {}
    for where, line in source_lines("map-legend.txt", "//"):
        ch, name = line[0], line[1:].split()[0]
        if ch in legend:
            fail(where, f"map character {ch!r} given twice")
        if name not in tile_names:
            fail(where, f"no tile {name}")
        legend[ch] = tile_names[name]
    return legend


PLACEMENT_KINDS = ["walker", "shell_walker", "pipe_lurker", "pulsing_swimmer", "fish", "lobber", "drifter",
                   "lava_jumper", "cannon", "spin_bar", "boss", "end_figure", "lift", "spring", "flag",
                   "castle_flag"]


def cells(value):
    """A position written in cells (16 px), with an optional pixel part: '12', '12+8', '12-4'."""
    m = re.fullmatch(r"(-?\d+)([+-]\d+)?", value)
    if not m:
        raise ValueError(value)
    return int(m.group(1)) * 16 + (int(m.group(2)) if m.group(2) else 0)


def read_area(number, legend, styles, tile_numbers):
    """An area source: lines of style, zon fields, placements and local map characters,
    then "map" and the map itself, one character a cell, each row ended by '$'."""
    name = f"area-{number}.txt"
    area = {"style": None, "fields": [], "placements": [], "rows": [], "name": name}
    local = dict(legend)
    with open(os.path.join(SRC, name), encoding="utf-8") as f:
        lines = f.read().split("\n")
    in_map = False
    for number_, line in enumerate(lines, 1):
        where = f"{name}:{number_}"
        if in_map:
            if not line:
                continue
            if not line.endswith("$"):
                fail(where, "a map row ends with '$'")
            area["rows"].append((where, line[:-1]))
            continue
        if not line.strip() or line.startswith("//"):
            continue
        key, _, rest = line.partition(" ")
        if key == "style":
            if rest.strip() not in styles:
                fail(where, f"no style {rest.strip()}")
            area["style"] = styles[rest.strip()]
        elif key == "zon":
            area["fields"].append(rest.strip())
        elif key == "place":
            words = rest.split()
            kind = words[0]
            if kind not in PLACEMENT_KINDS:
                fail(where, f"no placement kind {kind}")
            try:
                x, y = cells(words[1]), cells(words[2])
            except (ValueError, IndexError):
                fail(where, "a placement is: place <kind> <column> <row> [field=value ...]")
            fields = [f".kind = .{kind}", f".x = {x}", f".y = {y}"]
            for extra in words[3:]:
                k, _, v = extra.partition("=")
                if k in ("centre_y", "hard_x"):
                    v = str(cells(v))
                fields.append(f".{k} = {v}")
            area["placements"].append(".{ " + ", ".join(fields) + " }")
        elif key == "map":
            in_map = True
        elif key == "char":
            ch, tile = rest[0], rest[1:].split()[0]
            if tile not in tile_numbers:
                fail(where, f"no tile {tile}")
            local[ch] = tile_numbers[tile]
        else:
            fail(where, f"unknown area line {key}")
    if area["style"] is None:
        fail(name, "no style")
    if not area["rows"]:
        fail(name, "no map")
    width = max(len(r) for _, r in area["rows"])
    grid = []
    for where, row in area["rows"]:
        if len(row) != width:
            fail(where, f"a row of {len(row)} cells, not {width}")
        try:
            grid.append([local[c] for c in row])
        except KeyError as e:
            fail(where, f"no tile for map character {e}")
    area["grid"] = grid
    return area


def area_zon(area, figure_palettes, glow_palettes):
    style = area["style"]
    lines = [".{"]
    lines.append("    .backdrop = 0x%06X," % style["backdrop"])
    lines.append("    .palettes = .{")
    for p in style["palettes"]:
        lines.append("        .{ " + ", ".join("0x%06X" % c for c in p) + " },")
    lines.append("    },")
    for field in area["fields"]:
        lines.append("    " + field)
    lines.append("    .figure_palettes = .{")
    for p in figure_palettes:
        lines.append("        " + colour_list(p, 8, "            ") + ",")
    lines.append("    },")
    lines.append("    .glow_palettes = .{")
    for p in glow_palettes:
        lines.append("        " + colour_list(p, 8, "            ") + ",")
    lines.append("    },")
    if style["glow"]:
        g = style["glow"]
        lines.append("    .glow = .{ .palette = %d, .colour = %d, .colours = .{ %s }, .step = %d }," % (
            g["palette"], g["colour"], ", ".join("0x%06X" % c for c in g["colours"]), g["step"]))
    if area["placements"]:
        lines.append("    .placements = .{")
        for p in area["placements"]:
            lines.append("        " + p + ",")
        lines.append("    },")
    lines.append("    .rows = .{")
    for row in area["grid"]:
        lines.append('        "' + "".join("%02X" % t for t in row) + '",')
    lines.append("    },")
    lines.append("}")
    return "\n".join(lines) + "\n"


# ---------------------------------------------------------------- previews

def preview_tile(canvas, sheet, graphic, palette, x0, y0, rows=16):
    per_row = sheet.width // 16
    gx, gy = (graphic % per_row) * 16, (graphic // per_row) * 16
    for y in range(rows):
        for x in range(16):
            v = sheet.get(gx + x, gy + y)
            if v and v < len(palette):
                canvas.put(x0 + x, y0 + y, palette[v])


def preview_picture(canvas, fsheet, picture, place, palette, fx, fy):
    x0, y0 = place
    w, h = picture["w"], picture["h"]
    for y in range(h):
        for x in range(w):
            v = fsheet.get(x0 + x, y0 + y)
            if v:
                canvas.put(fx + picture["dx"] + x, fy + picture["dy"] + y, palette[v])


PREVIEW_POSE = {
    "walker": "walker.move", "shell_walker": "shell_walker.plain.move", "pipe_lurker": "pipe_lurker",
    "pulsing_swimmer": "pulsing_swimmer.closed", "fish": "fish_slow.move", "lobber": "lobber.move",
    "drifter": "drifter.move", "lava_jumper": "lava_jumper.rising", "cannon": None,
    "spin_bar": "spin_ball", "boss": "boss.front", "end_figure": None, "lift": "sets.lift",
    "spring": "spring", "flag": "flag", "castle_flag": "castle_flag",
}


# ---------------------------------------------------------------- main

def listed_members():
    """The members that src/builtin/members.txt embeds: pack.zon names the sound only once
    the sound members are listed there."""
    with open(os.path.join(BUILTIN, "members.txt"), encoding="utf-8") as f:
        return {line.strip() for line in f if line.strip()}


def build(out, preview):
    graphics, graphic_names = read_tile_graphics()
    tiles, tile_numbers = read_tile_table(graphic_names)
    for fixed, number in (("question", 3), ("side_mouth_top", 71), ("coin_left", 154), ("rope", 155)):
        if graphic_names.get(fixed) != number:
            fail("tiles.txt", f"graphic {fixed} must be number {number}")
    tsheet = tile_sheet(graphics)

    styles = read_styles()
    fchars, fcolours = read_figure_colours()
    arts = read_figure_art(fchars)
    pictures, picture_names = read_pictures(arts, fchars)
    for fixed, number in (("lift", 75), ("bumped", 79), ("used", 80)):
        if picture_names.get(fixed) != number:
            fail("pictures.txt", f"picture {fixed} must be number {number}")
    places = pack_arts(arts, sorted({p["art"] for p in pictures}))
    fsheet = figure_sheet(arts, places)
    for p in pictures:
        art = arts[p["art"]]
        p["x"], p["y"] = places[p["art"]]
        p["w"], p["h"] = art["w"], art["h"]
    poses, sets, popups, pole_popups = read_poses(picture_names)

    variants = {"day": ["base", "red", "steel"], "night": ["night", "red", "steel"]}
    glow_phases = 4
    glows = [glow_palette(fcolours, k, glow_phases) for k in range(glow_phases)]

    texts = read_text("texts.zon")
    m = re.search(r'\.chars = "([^"]*)"', texts)
    fnt = read_font(m.group(1))

    legend = read_legend(tile_numbers)
    areas = [read_area(n, legend, styles, tile_numbers) for n in range(AREA_COUNT)]

    files = {}
    files["tiles.png"] = tsheet.png()
    files["figures.png"] = fsheet.png()
    files["font.png"] = fnt.png()
    files["texts.zon"] = texts.encode()

    # pack.zon
    lines = [
        "// The built-in pack: four levels of world 1. Made by src/builtin/gen/pack.py from",
        "// src/builtin/src; edit those and run the generator, not this file.",
        ".{",
        "    .format = 1,",
        '    .name = "Vorlanth",',
        '    .sheet = "tiles.png",',
        "    .tiles = .{",
    ]
    for n, t in enumerate(tiles):
        lines.append(f"        {tile_zon(t)}, // {n} {t['name']}")
    lines += [
        "    },",
        '    .params = "params.zon",',
        "    .areas = .{ " + ", ".join(f'"area-{n}.zon"' for n in range(AREA_COUNT)) + " },",
        "    .levels = " + read_text("levels.zon").strip() + ",",
        '    .looks = "looks.zon",',
        '    .texts = "texts.zon",',
    ]
    if "sound.zon" in listed_members():
        lines.append('    .sound = "sound.zon",')
    lines += [
        f"    .rope_picture = {graphic_names['rope']},",
        "    .expert = .{ .armored_walkers = true },",
        "}",
    ]
    files["pack.zon"] = ("\n".join(lines) + "\n").encode()

    # looks.zon
    base = palette_variant(fcolours, "base")
    lines = [
        "// Pictures and poses of the built-in pack. Made by src/builtin/gen/pack.py; edit",
        "// src/builtin/src/figures.txt, pictures.txt and poses.txt instead.",
        ".{",
        '    .sheet = "figures.png",',
        "    .pictures = .{",
    ]
    for n, p in enumerate(pictures):
        fields = [f".x = {p['x']}", f".y = {p['y']}", f".w = {p['w']}", f".h = {p['h']}"]
        for key in ("dx", "dy", "palette"):
            if p[key]:
                fields.append(f".{key} = {p[key]}")
        if p["mirror_x"] is not None:
            fields.append(f".mirror_x = {p['mirror_x']}")
        if p["behind"]:
            fields.append(".behind = true")
        if p["glow_rows"] is not None:
            fields.append(f".glow_rows = {p['glow_rows']}")
        lines.append("        .{ " + ", ".join(fields) + f" }}, // {n} {p['name']}")
    lines += [
        "    },",
        "    .player_palette = 0,",
        "    .fire_colours = " + colour_list(palette_variant(fcolours, "fire"), 8, "        ") + ",",
        "    .player_two_palettes = .{",
        "        .small = " + colour_list(palette_variant(fcolours, "two_small"), 8, "            ") + ",",
        "        .big = " + colour_list(palette_variant(fcolours, "two_big"), 8, "            ") + ",",
        "        .fire = " + colour_list(palette_variant(fcolours, "two_fire"), 8, "            ") + ",",
        "    },",
        "    .poses = .{",
    ]
    lines += poses_zon(poses, popups, pole_popups, 2)
    lines += ["    },", "    .sets = .{"]
    for s in sets:
        lines.append("        .{")
        for field in SET_POSES:
            if field in s:
                lines.append(f"            .{field} = {pose_zon(s[field])},")
        lines.append("        },")
    lines += ["    },", "}"]
    files["looks.zon"] = ("\n".join(lines) + "\n").encode()

    for n, area in enumerate(areas):
        figure_palettes = [palette_variant(fcolours, v) for v in variants[area["style"]["figures"]]]
        files[f"area-{n}.zon"] = area_zon(area, figure_palettes, glows).encode()

    os.makedirs(out, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)

    if preview:
        os.makedirs(preview, exist_ok=True)
        write_previews(preview, tsheet, tiles, graphics, areas, fsheet, pictures, places, base, fnt, poses, sets)


def write_previews(folder, tsheet, tiles, graphics, areas, fsheet, pictures, places, base, fnt, poses, sets):
    def save(name, canvas):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(canvas.png())

    # The tile sheet twice as large, each graphic in the palette of the first tile that uses it,
    # with the colours of area 0 (style of the first level).
    style = areas[0]["style"]
    first_palette = {}
    for t in tiles:
        first_palette.setdefault(t["graphic"], t["palette"])
    scale = 2
    canvas = Canvas(TILE_SHEET[0] * scale, TILE_SHEET[1] * scale, 0x303030)
    for number in graphics:
        pal = style["palettes"][min(first_palette.get(number, 0), len(style["palettes"]) - 1)]
        small = Canvas(16, 16, style["backdrop"])
        preview_tile(small, tsheet, number, pal, 0, 0)
        x0, y0 = (number % 16) * 16 * scale, (number // 16) * 16 * scale
        for y in range(16 * scale):
            for x in range(16 * scale):
                i = ((y // scale) * 16 + x // scale) * 3
                c = (small.pixels[i] << 16) | (small.pixels[i + 1] << 8) | small.pixels[i + 2]
                canvas.put(x0 + x, y0 + y, c)
    save("tiles.png", canvas)

    canvas = Canvas(FIGURE_SHEET[0] * scale, FIGURE_SHEET[1] * scale, 0x6C9CF0)
    for y in range(FIGURE_SHEET[1]):
        for x in range(FIGURE_SHEET[0]):
            v = fsheet.get(x, y)
            if v:
                canvas.fill(x * scale, y * scale, scale, scale, base[v])
    save("figures.png", canvas)

    canvas = Canvas(FONT_SHEET[0] * 4, FONT_SHEET[1] * 4, 0x101018)
    sign = [0x000000, 0xFFFFFF, 0x1E140A, 0xFFD650, 0xE68C1E]
    for y in range(FONT_SHEET[1]):
        for x in range(FONT_SHEET[0]):
            v = fnt.get(x, y)
            if v:
                canvas.fill(x * 4, y * 4, 4, 4, sign[v] if v < len(sign) else 0xFF00FF)
    save("font.png", canvas)

    for n, area in enumerate(areas):
        grid = area["grid"]
        rows, cols = len(grid), len(grid[0])
        style = area["style"]
        canvas = Canvas(cols * 16, rows * 16, style["backdrop"])
        for r in range(rows):
            for c in range(cols):
                t = tiles[grid[r][c]]
                if grid[r][c]:
                    preview_tile(canvas, tsheet, t["graphic"], style["palettes"][t["palette"]], c * 16, r * 16)
        for text in area["placements"]:
            kind = re.search(r"\.kind = \.(\w+)", text).group(1)
            x = int(re.search(r"\.x = (-?\d+)", text).group(1))
            y = int(re.search(r"\.y = (-?\d+)", text).group(1))
            if kind == "cannon":
                continue  # the map's cannon tile is its picture
            pose_name = PREVIEW_POSE.get(kind)
            pose = None
            if pose_name == "sets.lift":
                pose = sets[0].get("lift") if sets else None
            elif pose_name:
                pose = poses.get(pose_name)
            if pose and pose["pictures"]:
                pic = pictures[pose["pictures"][0]]
                width = 1
                if kind == "lift":
                    width = 2 if "small = true" in text else 3 if "narrow = true" in text else 4
                if kind == "boss":
                    y -= 16
                if kind == "pipe_lurker":
                    x += 8
                for k in range(width):
                    preview_picture(canvas, fsheet, pic, places[pic["art"]], base, x + k * pic["w"], y)
            else:
                canvas.fill(x, y, 16, 16, 0xFF00FF)
        start = re.search(r"\.start = \.\{ \.x = (-?\d+), \.y = (-?\d+)", "\n".join(area["fields"]))
        if start:
            pic = pictures[poses["player.small.stand"]["pictures"][0]]
            preview_picture(canvas, fsheet, pic, places[pic["art"]], base, int(start.group(1)), int(start.group(2)))
        save(f"area-{n}.png", canvas)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=BUILTIN, help="folder for the member files")
    parser.add_argument("--preview", default=None, help="folder for the colour previews")
    parser.add_argument("--no-preview", action="store_true", help="write no previews")
    args = parser.parse_args()
    preview = args.preview
    if preview is None and not args.no_preview and os.path.abspath(args.out) == BUILTIN:
        preview = os.path.join(CHECKOUT, "docs", "preview")
    try:
        build(args.out, preview)
    except SourceError as e:
        print(f"pack.py: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
