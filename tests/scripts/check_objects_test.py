"""scripts/check-objects over the objects of tests/fixtures/file_calls/, compiled as the
libraries are: each probe that reaches the disk its own way (a new tool writing
settings.zon) is refused with a line naming the library, its source and the function;
the probes of calls that reach no file, with names like the refused ones and paths used as
text, pass; and as the file layer only the table of SDL's functions is judged.
    check_objects_test.py <source folder> <nm> <file listing the probes' objects>
"""
import subprocess
import sys

source_dir, nm, listing = sys.argv[1:]
objects = [line for line in open(listing).read().splitlines() if line]
library = "vorlanth_file_call_probes"
probes = "tests/fixtures/file_calls/"
failures = []

# The probes and what the check must say of each: "calls <function>, which" for a function,
# "defines <function>, SDL's" for one of SDL's that a table passes on, "uses ... <class or
# function> ..." for the C++ library's.
routes = [
    ("ofstream.cpp", "uses", "std::basic_ofstream"),
    ("fopen.cpp", "calls", "fopen"),
    ("open.cpp", "calls", "open"),
    ("copy_file.cpp", "uses", "std::filesystem::copy_file"),
    ("sdl_file.cpp", "calls", "SDL_IOFromFile"),
    ("rename.cpp", "calls", "rename"),
    ("remove.cpp", "calls", "remove"),
    ("mkdir.cpp", "calls", "mkdir"),
    ("header.cpp", "calls", "fopen"),
    ("macro.cpp", "calls", "unlink"),
    ("gzopen.cpp", "calls", "gzopen"),
    ("popen.cpp", "calls", "popen"),
    ("png_popen.cpp", "calls", "png_init_io"),
    ("png_popen.cpp", "calls", "popen"),
    ("system.cpp", "calls", "system"),
    ("execl.cpp", "calls", "execl"),
    ("fdopen.cpp", "calls", "fdopen"),
    ("pasted.cpp", "calls", "fopen"),
    ("stdio_filebuf.cpp", "uses", "std::basic_filebuf"),
    ("quick_write.cpp", "uses", "std::basic_ofstream"),
    ("outside.cpp", "uses", "std::basic_ofstream"),
    ("sdl_table.cpp", "defines", "SDL_IOFromFile"),
    ("sdl_table.cpp", "calls", "openat"),
    ("path_then_disk.cpp", "uses", "std::filesystem::status"),
    ("path_then_disk.cpp", "uses", "std::filesystem::create_directory"),
    ("path_then_disk.cpp", "uses", "std::filesystem::remove"),
    ("path_then_disk.cpp", "uses", "std::filesystem::rename"),
    ("path_then_disk.cpp", "uses", "std::basic_ofstream"),
    ("dlsym.cpp", "calls", "dlsym"),
    ("dlvsym.cpp", "calls", "dlopen"),
    ("dlvsym.cpp", "calls", "dlvsym"),
    ("sdl_table.cpp", "calls", "dlsym"),
]
# The probes whose calls reach no file.
passing = ["reaches_no_file.cpp", "path_as_text.cpp"]


def check(args, selected):
    """check-objects over the objects of the probes `selected`: its status and its lines."""
    chosen = [o for o in objects if any(o.endswith(f"/{probes}{name}.o") for name in selected)]
    if len(chosen) != len(selected):
        sys.exit(f"FAILED: the probes {selected} are not all among the objects {objects}")
    run = subprocess.run([sys.executable, f"{source_dir}/scripts/check-objects", "--nm", nm, *args, library, *chosen],
                         capture_output=True, text=True)
    return run.returncode, run.stderr.splitlines()


def said(line, name, verb, what):
    """Whether `line` is the check's line of the route."""
    head = f"{library}: {probes}{name} {verb} "
    if not line.startswith(head):
        return False
    if verb == "uses":
        return what in line[len(head):].split(": ", 1)[0].replace(" and ", ", ").split(", ")
    return line[len(head):].startswith(f"{what}, ")


names = sorted({name for name, _, _ in routes})
status, lines = check([], names + passing)
if status != 1:
    failures.append(f"the probes: status {status}, not 1")
for name, verb, what in routes:
    if not any(said(line, name, verb, what) for line in lines):
        failures.append(f"{name}: no line says it {verb} {what}")
for line in lines:
    if not any(said(line, name, verb, what) for name, verb, what in routes):
        failures.append(f"a line of no route: {line}")
    elif not line.endswith(("(the user's files, the importer, or an output the guard hands the tool)",
                            "holds none that reaches a file by its path or runs a program: files go through fs::")):
        failures.append(f"a line without its reason: {line}")
    if "std::filesystem::path" in line:
        failures.append(f"a path, which is text, among what reaches the disk: {line}")

# As the file layer: its own calls stand, its table does not.
status, lines = check(["--file-layer"], names + passing)
if status != 1 or len(lines) != 1 or not said(lines[0], "sdl_table.cpp", "defines", "SDL_IOFromFile"):
    failures.append(f"as the file layer: status {status} and the lines {lines}, not the table's one")

# Calls that reach no file, alone.
status, lines = check([], passing)
if status != 0 or lines:
    failures.append(f"the calls that reach no file: status {status} and the lines {lines}")

for failure in failures:
    print(f"FAILED: {failure}", file=sys.stderr)
sys.exit(1 if failures else 0)
