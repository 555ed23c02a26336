#!/usr/bin/env bash
# scripts/pictures in a copy of its own files with a stand-in program that writes small
# pictures of a made-up pack, compressed, cut into chunks and filtered as it is told:
# pictures whose pixels did not change are left as they were, byte for byte, however they
# were written again; a picture whose pixels changed takes its place; nothing else is left
# in the folder.
#   pictures_test.sh <source folder>
set -euo pipefail
source_dir=$1

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
tree=$tmp/tree pictures=$tmp/tree/docs/pictures
mkdir -p "$tree/scripts" "$tree/build" "$tree/src/builtin"
cp "$source_dir/scripts/pictures" "$source_dir/scripts/find-build" "$source_dir/scripts/progress" "$tree/scripts/"
echo '.{ .levels = .{ .{ .areas = .{ 0 } }, .{ .areas = .{ 1, 0 } } } }' >"$tree/src/builtin/pack.zon"

# The pictures the stand-in writes, made at once (one Python start): each picture of the
# made-up pack (two areas, two levels, the title) in two shades of its pixels, in several
# styles: the compression, the IDAT chunks' size and every row's filter (0 to 4).
python3 - "$tmp/variants" <<'PY'
import os, struct, sys, zlib
folder = sys.argv[1]
os.makedirs(folder)
styles = {"plain": (1, 100000, 0), "level9": (9, 100000, 0), "chunks": (0, 7, 0), "sub": (1, 100000, 1),
          "up": (1, 50, 2), "average": (1, 100000, 3), "paeth": (6, 100000, 4)}


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def filtered(kind, row, above):
    out = bytearray([kind])
    for i, v in enumerate(row):
        left, up, up_left = row[i - 3] if i >= 3 else 0, above[i], above[i - 3] if i >= 3 else 0
        p = left + up - up_left
        pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
        guess = [0, left, up, (left + up) // 2, left if pa <= pb and pa <= pc else up if pb <= pc else up_left][kind]
        out.append((v - guess) & 255)
    return bytes(out)


for seed, name in enumerate(["map-0", "map-1", "start-0", "start-1", "title"]):
    width, height = (40, 12) if name.startswith("map") else (16, 15)
    for shade in (0, 1):
        rows = [bytes((x * 13 + y * 7 + seed * 29 + shade + c * 50) % 256 for x in range(width) for c in range(3))
                for y in range(height)]
        for style, (level, size, kind) in styles.items():
            data = b"".join(filtered(kind, row, rows[y - 1] if y else bytes(len(row))) for y, row in enumerate(rows))
            packed = zlib.compress(data, level)
            png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            png += b"".join(chunk(b"IDAT", packed[i:i + size]) for i in range(0, len(packed), size))
            open(f"{folder}/{name}.{style}.{shade}.png", "wb").write(png + chunk(b"IEND", b""))
PY
# The stand-in: --map of area 0 or 1, --shot of a level's first area or (--script t1) of the
# title; it writes the picture in the style STYLE_<picture> or STYLE (plain) and the shade
# SHADE_<picture> (0).
cat >"$tree/build/vorlanth" <<STUB
#!/usr/bin/env bash
declare -A o=()
while ((\$#)); do o[\$1]=\$2; shift 2; done
area=\${o[--area]:-0}
[[ \$area == [01] ]] || { echo "vorlanth: the pack has no area \$area" >&2; exit 1; }
if [[ -n \${o[--map]:-} ]]; then name=map-\$area out=\${o[--map]}
elif [[ \${o[--script]} == t1 ]]; then name=title out=\${o[--shot]}
else name=start-\$area out=\${o[--shot]}
fi
style=STYLE_\${name/-/_} shade=SHADE_\${name/-/_}
cp "$tmp/variants/\$name.\${!style:-\${STYLE:-plain}}.\${!shade:-0}.png" "\$out"
STUB
chmod +x "$tree/build/vorlanth"

names="map-0.png map-1.png start-0.png start-1.png title.png"
pictures() { (cd "$tree" && env "$@" bash scripts/pictures) >"$tmp/out" 2>&1 || fail "pictures $*: $(cat "$tmp/out")"; }
sums() { (cd "$pictures" && ls -A && sha256sum $names); }

pictures STYLE=plain
[[ $(cd "$pictures" && ls -A | tr '\n' ' ') == "$names " ]] || fail "the first run made: $(ls -A "$pictures")"
first=$(sums)

# Written again with other compressions, chunks and row filters: nothing changes.
for again in "STYLE_map_0=sub STYLE_map_1=up STYLE_start_0=average STYLE_start_1=paeth STYLE_title=level9" "STYLE=chunks"; do
  # shellcheck disable=SC2086  # the settings are split on purpose
  pictures $again
  [[ $(sums) == "$first" ]] || fail "$again changed the pictures: $(sums)"
  [[ $(tail -n 1 "$tmp/out") == "pictures: $pictures as it was (the same pixels)" ]] || fail "$again said: $(cat "$tmp/out")"
done

# Other pixels: those pictures, and only those, are replaced.
pictures SHADE_map_1=1 SHADE_title=1 STYLE=paeth
[[ $(tail -n 1 "$tmp/out") == "pictures: changed in $pictures: map-1.png, title.png" ]] || fail "the new pixels: $(cat "$tmp/out")"
for name in $names; do
  case $name in
    map-1.png | title.png) cmp -s "$pictures/$name" "$tmp/variants/${name%.png}.paeth.1.png" || fail "$name was not replaced" ;;
    *) cmp -s "$pictures/$name" "$tmp/variants/${name%.png}.plain.0.png" || fail "$name was replaced" ;;
  esac
done
[[ $(cd "$pictures" && ls -A | tr '\n' ' ') == "$names " ]] || fail "the new pixels left: $(ls -A "$pictures")"
echo "passed"
