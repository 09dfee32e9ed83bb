#!/usr/bin/env python3
"""Fails when the folders of the program's windows do not build on one another from the bottom up.

Each gui folder with a CMakeLists.txt holds one library (an executable may stand beside it), and
its files include only their own folder's headers and those of the folders below: the folders it
links, directly or through another, which come before it in the manifest's bottom-up order. So a
folder that holds two libraries, a file that includes a folder above its own or one it does not
link, and two folders that include each other all fail. The build writes a manifest of the gui
folders in order and of their targets (folders, sources and links); a file belongs to the target
whose sources list it, otherwise to the library of the innermost folder that holds it.

Manifest lines:  folder PATH  |  target NAME  |  type TYPE  |  dir PATH  |  sources A;B;...  |
                 links X;Y;...
"""

import argparse
import os
import re
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
LIBRARY_TYPES = ("STATIC_LIBRARY", "SHARED_LIBRARY", "OBJECT_LIBRARY")


def read_manifest(lines):
    folders = []
    targets = {}
    current = None
    for line in lines:
        key, _, value = line.rstrip("\n").partition(" ")
        if key == "folder":
            folders.append(os.path.normpath(value))
        elif key == "target":
            current = {"dir": "", "type": "", "sources": [], "links": []}
            targets[value] = current
        elif key == "type":
            current["type"] = value
        elif key == "dir":
            current["dir"] = os.path.normpath(value)
        elif key in ("sources", "links"):
            current[key] = [item for item in value.split(";") if item]
    return folders, targets


def folder_libraries(folders, targets):
    """The libraries of each folder, in the folders' order."""
    libraries = {folder: [] for folder in folders}
    for name, target in sorted(targets.items()):
        if target["type"] in LIBRARY_TYPES and target["dir"] in libraries:
            libraries[target["dir"]].append(name)
    return libraries


def linked_closure(targets):
    """The gui targets below each target: those it links, directly or through another."""
    below = {}

    def visit(name, trail):
        if name in below:
            return below[name]
        if name in trail:
            raise SystemExit("link cycle: " + " -> ".join(trail + [name]))
        reached = set()
        for link in targets[name]["links"]:
            if link in targets:
                reached.add(link)
                reached |= visit(link, trail + [name])
        below[name] = reached
        return reached

    for name in targets:
        visit(name, [])
    return below


def innermost_folder(path, folders):
    holders = [folder for folder in folders if path.startswith(folder + os.sep)]
    return max(holders, key=len) if holders else None


def resolve(include, including_file, gui_root):
    for base in (os.path.dirname(including_file), gui_root):
        candidate = os.path.normpath(os.path.join(base, include))
        if os.path.isfile(candidate):
            return candidate
    return None


def program_files(gui_root):
    """Every source and header of the gui folder outside the test folders."""
    for folder, subfolders, names in os.walk(gui_root):
        subfolders[:] = sorted(sub for sub in subfolders if sub != "tests")
        for name in sorted(names):
            if name.endswith((".h", ".cpp", ".cc")):
                yield os.path.join(folder, name)


def check(folders, targets, gui_root):
    """The faults of the layering, and the number of files checked."""
    faults = []
    libraries = folder_libraries(folders, targets)
    shown_folder = {folder: os.path.relpath(folder, gui_root) for folder in folders}
    for folder, names in libraries.items():
        if len(names) > 1:
            faults.append(f"{shown_folder[folder]} holds {len(names)} libraries: {', '.join(names)}")
    file_target = {}
    for name, target in targets.items():
        for source in target["sources"]:
            file_target[os.path.normpath(os.path.join(target["dir"], source))] = name
    below = linked_closure(targets)
    order = {folder: index for index, folder in enumerate(folders)}

    def owner_of(path):
        if path in file_target:
            return file_target[path]
        folder = innermost_folder(path, folders)
        return libraries[folder][0] if folder and libraries[folder] else None

    folder_includes = set()
    count = 0
    for path in program_files(gui_root):
        shown = os.path.relpath(path, gui_root)
        name = owner_of(path)
        if name is None:
            faults.append(f"{shown} belongs to no library")
            continue
        count += 1
        folder = innermost_folder(path, folders)
        with open(path, encoding="utf-8") as text:
            for include in INCLUDE.findall(text.read()):
                header = resolve(include, path, gui_root)
                if header is None or not header.startswith(gui_root + os.sep):
                    continue
                header_folder = innermost_folder(header, folders)
                owner = owner_of(header)
                if owner is None:
                    faults.append(f'{shown} ({name}) includes "{include}", which no library owns')
                    continue
                if header_folder != folder:
                    folder_includes.add((folder, header_folder))
                    if order[header_folder] > order[folder]:
                        faults.append(f'{shown} includes "{include}" of {shown_folder[header_folder]}, '
                                      f'a folder above {shown_folder[folder]}')
                        continue
                if owner != name and owner not in below[name]:
                    faults.append(f'{shown} ({name}) includes "{include}" of {owner}, '
                                  f'which {name} does not link')
    for lower, upper in sorted(folder_includes):
        if (upper, lower) in folder_includes and order[lower] < order[upper]:
            faults.append(f"{shown_folder[lower]} and {shown_folder[upper]} include each other")
    return faults, count


def self_test():
    """Cases of small gui trees, each with the faults its check must find."""
    clean = {"files": {"base/a.h": "", "base/a.cpp": '#include "base/a.h"\n',
                       "top/b.cpp": '#include "base/a.h"\n'},
             "faults": []}
    cases = {
        "layered folders pass": clean,
        "a folder includes one above it": {
            "files": {"base/a.h": '#include "top/b.h"\n', "base/a.cpp": "", "top/b.h": "", "top/b.cpp": ""},
            "faults": ['base/a.h includes "top/b.h" of top, a folder above base']},
        "two folders include each other": {
            "files": {"base/a.h": "", "base/a.cpp": '#include "top/b.h"\n', "top/b.h": "",
                      "top/b.cpp": '#include "base/a.h"\n'},
            "faults": ['base/a.cpp includes "top/b.h" of top, a folder above base',
                       "base and top include each other"]},
        "a folder holds two libraries": {
            "files": {"base/a.cpp": "", "base/extra.cpp": "", "top/b.cpp": ""},
            "extra": ("base", "extra_lib", ["extra.cpp"]),
            "faults": ["base holds 2 libraries: base_lib, extra_lib"]},
        "a folder includes a lower one it does not link": {
            "files": {"base/a.h": "", "base/a.cpp": "", "top/b.cpp": "", "side/c.cpp": '#include "base/a.h"\n'},
            "faults": ['side/c.cpp (side_lib) includes "base/a.h" of base_lib, which side_lib does not link']},
        "a file outside every folder": {
            "files": {"base/a.cpp": "", "top/b.cpp": "", "loose/d.cpp": ""},
            "faults": ["loose/d.cpp belongs to no library"]},
    }
    failed = 0
    for title, case in cases.items():
        with tempfile.TemporaryDirectory() as root:
            for relative, text in case["files"].items():
                os.makedirs(os.path.join(root, os.path.dirname(relative)), exist_ok=True)
                with open(os.path.join(root, relative), "w", encoding="utf-8") as file:
                    file.write(text)
            manifest = []
            layout = [("base", "base_lib", ["a.cpp"], []), ("side", "side_lib", ["c.cpp"], []),
                      ("top", "top_lib", ["b.cpp"], ["base_lib"])]
            if "extra" in case:
                layout.append(case["extra"] + ([],))
            for folder in ("base", "side", "top"):
                manifest.append(f"folder {os.path.join(root, folder)}")
            for folder, name, sources, links in layout:
                present = [s for s in sources if os.path.isfile(os.path.join(root, folder, s))]
                manifest += [f"target {name}", "type STATIC_LIBRARY", f"dir {os.path.join(root, folder)}",
                             f"sources {';'.join(present)}", f"links {';'.join(links)}"]
            folders, targets = read_manifest(manifest)
            faults, _ = check(folders, targets, os.path.normpath(root))
        if sorted(faults) != sorted(case["faults"]):
            failed += 1
            print(f"FAILED: {title}\n  expected {case['faults']}\n  found    {faults}")
    print(f"{len(cases) - failed} of {len(cases)} cases pass")
    return 1 if failed else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--manifest")
    parser.add_argument("--gui", help="the gui source folder")
    parser.add_argument("--self-test", action="store_true")
    arguments = parser.parse_args()
    if arguments.self_test:
        return self_test()
    if not arguments.manifest or not arguments.gui:
        parser.error("--manifest and --gui are needed")
    gui_root = os.path.normpath(os.path.abspath(arguments.gui))
    with open(arguments.manifest, encoding="utf-8") as manifest:
        folders, targets = read_manifest(manifest)
    faults, count = check(folders, targets, gui_root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} fault(s) in the layering of the gui folders")
        return 1
    print(f"{count} files in {len(folders)} gui folders, one library each, include only what lies below them")
    return 0


if __name__ == "__main__":
    sys.exit(main())
