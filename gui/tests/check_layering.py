#!/usr/bin/env python3
"""Fails when a library of the program's windows includes a header of a library above it.

A library may include its own headers and those of the libraries it links, directly or
through another one; everything else lies beside or above it. The build writes a manifest of
the gui targets (their folders, sources and links); a header belongs to the target whose
source file has its name, or, for a header without a source file, to the one target of its
folder or to the owner the manifest names.

Manifest lines:  target NAME  |  dir PATH  |  sources A;B;...  |  links X;Y;...  |  owner HEADER NAME
"""

import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def read_manifest(path):
    targets = {}
    owners = {}
    current = None
    with open(path, encoding="utf-8") as manifest:
        for line in manifest:
            key, _, value = line.rstrip("\n").partition(" ")
            if key == "target":
                current = {"dir": "", "sources": [], "links": []}
                targets[value] = current
            elif key == "dir":
                current["dir"] = value
            elif key in ("sources", "links"):
                current[key] = [item for item in value.split(";") if item]
            elif key == "owner":
                header, _, owner = value.partition(" ")
                owners[header] = owner
    return targets, owners


def source_files(targets):
    """Each target's source files as absolute paths, and the target of each file."""
    file_target = {}
    for name, target in targets.items():
        for source in target["sources"]:
            path = os.path.normpath(os.path.join(target["dir"], source))
            file_target[path] = name
    return file_target


def header_owner(header, file_target, owners, gui_root):
    stem = os.path.splitext(header)[0]
    for extension in (".cpp", ".cc"):
        if stem + extension in file_target:
            return file_target[stem + extension]
    relative = os.path.relpath(header, gui_root)
    if relative in owners:
        return owners[relative]
    folder = os.path.dirname(header)
    in_folder = {name for path, name in file_target.items() if os.path.dirname(path) == folder}
    return in_folder.pop() if len(in_folder) == 1 else None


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


def upward_includes(targets, owners, gui_root):
    file_target = source_files(targets)
    below = linked_closure(targets)
    faults = []
    count = 0
    for path in program_files(gui_root):
        shown = os.path.relpath(path, gui_root)
        name = file_target.get(path) or header_owner(path, file_target, owners, gui_root)
        if name is None:
            faults.append(f"{shown} belongs to no library")
            continue
        count += 1
        with open(path, encoding="utf-8") as text:
            for include in INCLUDE.findall(text.read()):
                header = resolve(include, path, gui_root)
                if header is None or not header.startswith(gui_root + os.sep):
                    continue
                owner = header_owner(header, file_target, owners, gui_root)
                if owner is None:
                    faults.append(f'{shown} ({name}) includes "{include}", which no library owns')
                elif owner != name and owner not in below[name]:
                    faults.append(f'{shown} ({name}) includes "{include}" of {owner}, '
                                  f'which {name} does not link')
    return faults, count


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--manifest", required=True)
    parser.add_argument("--gui", required=True, help="the gui source folder")
    arguments = parser.parse_args()
    gui_root = os.path.normpath(os.path.abspath(arguments.gui))
    targets, owners = read_manifest(arguments.manifest)
    faults, count = upward_includes(targets, owners, gui_root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) reach above their library")
        return 1
    print(f"{count} files of {len(targets)} gui targets include only what lies below them")
    return 0


if __name__ == "__main__":
    sys.exit(main())
