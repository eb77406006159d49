#!/usr/bin/env bash
# Where the bytes of TAVIKO.EXE go, from the link map that the DOS build
# writes beside the image (taviko.elf.map): the loaded sections by origin
# (our own code, the DOS runtime, each runtime library), the largest
# objects, and the size on disk against its goal.
#
#   bench/dos_size.sh [BUILD_DOS_DIR]      (BUILD_DOS_DIR: build-dos)
set -euo pipefail
build=${1:-build-dos}
map=$build/taviko.elf.map
exe=$build/TAVIKO.EXE
if [ ! -f "$map" ] || [ ! -f "$exe" ]; then
  echo "no $map or $exe: build the DOS image first" >&2
  exit 1
fi

python3 - "$map" "$(stat -c %s "$exe")" <<'PYTHON'
import re, sys
from collections import defaultdict

map_path, exe_bytes = sys.argv[1], int(sys.argv[2])
LANGUAGE_SUPPORT = re.compile(r"^(eh_|cp-demangle|vterminate|new_|del_|pure|guard|tinfo|"
                              r"si_class|vmi_class|class_type|pbase|pointer|bad_|dyncast|"
                              r"atexit|cxa_|pmem|array_type|fundamental|function_type|"
                              r"enum_type|terminate)")
ENTRY = re.compile(r"^ (?:\S+)?\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S+)$")

def origin(path):
    member = re.search(r"libstdc\+\+\.a\((.*)\)$", path)
    if member:
        if LANGUAGE_SUPPORT.match(member.group(1)):
            return "libsupc++ (C++ language support)"
        return "libstdc++ (library)"
    if "libgcc_eh.a" in path: return "libgcc_eh (unwinder)"
    if "libgcc.a" in path: return "libgcc (arithmetic)"
    if "taviko_dos_runtime" in path or "taviko_dos_c_library" in path: return "DOS runtime (dos/)"
    return "own code (src/)"

def kind(section):
    if section == ".text": return "code"
    if section.startswith((".eh_frame", ".gcc_except")): return "unwind"
    if section == ".rodata": return "rodata"
    return "data"

bytes_by = defaultdict(int)
objects = defaultdict(int)
in_map, section = False, None
with open(map_path) as lines:
    for line in lines:
        line = line.rstrip("\n")
        if line.startswith("Linker script and memory map"):
            in_map = True
            continue
        if not in_map:
            continue
        if re.match(r"^[./]", line):
            section = line.split()[0]
        if section in (None, "/DISCARD/", ".bss", ".tbss"):
            continue
        entry = ENTRY.match(line)
        if entry and int(entry.group(1), 16) > 0:
            size, path = int(entry.group(1), 16), entry.group(2)
            bytes_by[origin(path), kind(section)] += size
            objects[re.sub(r".*/", "", path)] += size

kinds = ["code", "rodata", "unwind", "data"]
origins = sorted({o for o, _ in bytes_by}, key=lambda o: -sum(bytes_by[o, k] for k in kinds))
print(f"{'origin':34} " + " ".join(f"{k:>8}" for k in kinds) + f" {'total':>8}")
for o in origins + ["image"]:
    row = [sum(bytes_by[x, k] for x in origins) if o == "image" else bytes_by[o, k] for k in kinds]
    print(f"{o:34} " + " ".join(f"{v:8d}" for v in row) + f" {sum(row):8d}")
print("\nlargest objects:")
for name, size in sorted(objects.items(), key=lambda item: -item[1])[:30]:
    print(f"  {size:7d}  {name}")
print(f"\nTAVIKO.EXE on disk: {exe_bytes} bytes ({exe_bytes / 1024:.1f} KB), "
      f"goal 131072 (128 KB): {exe_bytes / 131072:.2f}x the goal")
PYTHON
