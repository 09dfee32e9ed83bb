#!/usr/bin/env python3
"""Checks that the maps of the tree say what is so.

Each of gui/, engine/, native/ and platform/ has a map, its README.md. The check fails
(non-zero, naming each fault) when
  - a source file of the folder is named nowhere in its map, or
  - a map names a file that does not exist (or a pattern that matches none).

A source file is every file of the folder but its CMakeLists.txt files, the map itself, what
lies in a tests/ folder (test programs and their fixtures: a map may name them, and what it
names must exist) and the seeds of a fuzz corpus/ folder.

A map names a file by a word that ends in a file's extension, or in ".*" for every extension
("main/form_main.*"); "*" inside a name matches any characters but "/" ("dlg_*.*"). A name is
looked for, in turn:
  1. in the folder of its table row, when the row's first cell is a folder ("common/store",
     "src/sync", "tests/");
  2. in the folder of its section, when the section's heading holds a folder ending in "/"
     ("The files of src/ by kind", "The ODBC core (odbc/)");
  3. from the map's folder ("src/exports_transfer.cpp");
  4. from the top of the tree ("engine/src/aliases/vumo_link.cpp", "README.md").
In 1 and 2 a name without "/" stands for the files of that name in the folder and its
subfolders ("connection.*" under ado/: include/ado/connection.h and src/connection.cpp). The
first place where a name matches a file gives the files it names. A word such as "odbc.ini"
that matches no file is a fault only when its extension is one of the tree's source kinds. In a table column headed
"Tests" a name stands for test files (under a tests/ folder of the map's folder) and may be
given without its extension ("workspaces_test").

  scripts/check_maps.py              check the tree this script lies in
  scripts/check_maps.py --root DIR   check another copy of it
  scripts/check_maps.py --self-test  check that the check finds a file left out and a name
                                     of a file that is gone, on a small tree of its own
"""

import argparse
import fnmatch
import os
import re
import shutil
import subprocess
import sys
import tempfile

MAPPED_FOLDERS = ("gui", "engine", "native", "platform")

# Names of these kinds are faults when they match no file; a word of another kind ("odbc.ini",
# "Zelk.mdb") names a file only when there is one.
CHECKED_EXTENSIONS = {"cpp", "h", "hpp", "c", "py", "sql", "cmake", "map", "sh", "bin", "md"}

WORD = re.compile(r"[A-Za-z0-9_.*/+<>-]+")
EXTENSION = re.compile(r"\.([A-Za-z0-9]{1,5}|\*)$")
TEST_STEM = re.compile(r"^[a-z][a-z0-9]*(_[a-z0-9]+)+$")


def tree_files(root):
    """Every file of the tree, as paths from its top with "/": git's list (tracked and new files
    that are not ignored) in a working copy, else every file under root."""
    if os.path.isdir(os.path.join(root, ".git")) or os.path.isfile(os.path.join(root, ".git")):
        listed = subprocess.run(
            ["git", "-C", root, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
            check=True, capture_output=True).stdout.decode()
        return {path for path in listed.split("\0") if path and os.path.isfile(os.path.join(root, path))}
    found = set()
    for folder, subfolders, names in os.walk(root):
        subfolders[:] = [name for name in subfolders if not name.startswith(".") and not name.startswith("build")]
        for name in names:
            found.add(os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/"))
    return found


def is_test_file(path):
    return "tests" in path.split("/")[:-1]


def needs_naming(path):
    parts = path.split("/")
    name = parts[-1]
    if name in ("CMakeLists.txt", "README.md") or name.startswith("."):
        return False
    return "tests" not in parts[:-1] and "corpus" not in parts[:-1]


class Tree:
    def __init__(self, root):
        self.root = root
        self.files = tree_files(root)
        self.folders = set()
        for path in self.files:
            parts = path.split("/")
            for i in range(1, len(parts)):
                self.folders.add("/".join(parts[:i]))

    def is_folder(self, path):
        return path in self.folders

    def matching(self, base, pattern, recursive):
        """The files under base that the pattern names."""
        prefix = base + "/" if base else ""
        pattern_parts = pattern.split("/")
        found = set()
        for path in self.files:
            if not path.startswith(prefix):
                continue
            rest = path[len(prefix):].split("/")
            if recursive:
                if fnmatch.fnmatchcase(rest[-1], pattern):
                    found.add(path)
            elif len(rest) == len(pattern_parts) and all(
                    fnmatch.fnmatchcase(part, wanted) for part, wanted in zip(rest, pattern_parts)):
                found.add(path)
        return found


def join(base, path):
    path = path.strip("/")
    return f"{base}/{path}" if base else path


def file_words(text):
    """The words of a map's text that may name files: no backticks, no closing punctuation."""
    for match in WORD.finditer(text.replace("`", " ")):
        word = match.group(0).rstrip(".,:;")
        while word.startswith("./"):
            word = word[2:]
        if word:
            yield word


def names_a_file(word):
    # "common/<kind>/name.h" is a form of name, not a name
    return EXTENSION.search(word) is not None and not word.startswith((".", "/")) and not re.search("[<>]|//", word)


def check_map(tree, folder):
    """The files the map of folder names, and its names that match none."""
    map_path = f"{folder}/README.md"
    named, faults = set(), []
    try:
        with open(os.path.join(tree.root, map_path), encoding="utf-8") as text:
            lines = text.read().split("\n")
    except FileNotFoundError:
        return named, [f"{map_path}: the map is missing"]

    test_files = {path for path in tree.files if path.startswith(folder + "/") and is_test_file(path)}
    section = None
    columns = None  # the titles of the current table's columns
    previous_was_table = False
    for number, line in enumerate(lines, 1):
        stripped = line.strip()
        if stripped.startswith("#"):
            section = None
            for word in re.findall(r"[A-Za-z0-9_./-]+/", stripped):
                if tree.is_folder(join(folder, word)):
                    section = join(folder, word)
            previous_was_table = False
            continue
        cells = [stripped]
        row_folder = None
        if stripped.startswith("|"):
            cells = [cell.strip() for cell in stripped.strip("|").split("|")]
            if not previous_was_table:
                columns = cells
                previous_was_table = True
                continue
            previous_was_table = True
            if all(set(cell) <= set("-: ") for cell in cells):
                continue
            first = cells[0].replace("`", "").strip().rstrip("/")
            for base in (folder, section):
                if base is not None and first and tree.is_folder(join(base, first)):
                    row_folder = join(base, first)
                    break
        else:
            previous_was_table = False
            columns = None

        for index, cell in enumerate(cells):
            in_tests = columns is not None and index < len(columns) and columns[index] == "Tests"
            for word in file_words(cell):
                if in_tests:
                    if not names_a_file(word) and not TEST_STEM.match(word):
                        continue
                    patterns = [word] if names_a_file(word) else [word + ".cpp", word + ".h"]
                    base_name = [pattern.rsplit("/", 1)[-1] for pattern in patterns]
                    found = {path for path in test_files
                             if any(fnmatch.fnmatchcase(path.rsplit("/", 1)[-1], name) for name in base_name)}
                    if found:
                        named |= found
                    else:
                        faults.append(f"{map_path}:{number}: names the test {word}, which is no file under a "
                                      f"tests/ folder of {folder}/")
                    continue
                if not names_a_file(word):
                    continue
                found = set()
                for base, recursive in ((row_folder, "/" not in word), (section, "/" not in word),
                                        (folder, False), ("", False)):
                    if base is None:
                        continue
                    found = tree.matching(base, word, recursive)
                    if found:
                        break
                if found:
                    named |= found
                elif EXTENSION.search(word).group(1) in CHECKED_EXTENSIONS | {"*"} or "*" in word:
                    where = f" (looked for in {row_folder or section}/ too)" if row_folder or section else ""
                    faults.append(f"{map_path}:{number}: names {word}, which matches no file{where}")
    return named, faults


def check(root):
    tree = Tree(root)
    faults = []
    for folder in MAPPED_FOLDERS:
        named, map_faults = check_map(tree, folder)
        faults += map_faults
        for path in sorted(tree.files):
            if path.startswith(folder + "/") and needs_naming(path) and path not in named:
                inside = path[len(folder) + 1:]
                faults.append(f"{path}: named nowhere in {folder}/README.md (name it there, e.g. as {inside})")
    return faults


# A small tree with a map of each way of naming, for the self-test.
SAMPLE_MAPS = {
    "gui": """| Folder | What it holds |
|---|---|
| common/system | shell commands (shell_commands.*), dialogs (dlg_*.*) |

| Form | Files | Tests |
|---|---|---|
| `DlgGetItem` | main/dlg_get_item.* | pickers_test, form_walk_test.cpp |
""",
    "engine": """schema/application.sql, as engine/README.md says.

## The files of src/ by kind

| Kind | Files |
|---|---|
| aliases | vumo_link.* |
""",
    "native": "include/vumo/vumo.h and vumo.map\n",
    "platform": """## The ODBC core (odbc/)

| Kind | Files |
|---|---|
| handles | handle.* |
""",
}
SAMPLE_FILES = [
    "gui/common/system/shell_commands.cpp", "gui/common/system/shell_commands.h", "gui/common/system/dlg_a.cpp",
    "gui/main/dlg_get_item.cpp", "gui/main/tests/pickers_test.cpp", "gui/app/tests/form_walk_test.cpp",
    "gui/main/tests/unnamed_test.cpp", "gui/CMakeLists.txt", "engine/src/vumo_link.h", "engine/src/vumo_link.cpp",
    "engine/schema/application.sql", "engine/fuzz/corpus/seed", "native/include/vumo/vumo.h", "native/vumo.map",
    "platform/odbc/include/odbc/handle.h", "platform/odbc/src/handle.cpp",
]


def self_test():
    """On a small tree of its own: the maps as written pass; a file added and a named file
    removed are each reported, and nothing else."""
    scratch = tempfile.mkdtemp(prefix="check_maps.")
    try:
        for path in SAMPLE_FILES + [f"{folder}/README.md" for folder in SAMPLE_MAPS]:
            os.makedirs(os.path.dirname(os.path.join(scratch, path)), exist_ok=True)
            with open(os.path.join(scratch, path), "w", encoding="utf-8") as file:
                file.write(SAMPLE_MAPS.get(path.split("/")[0], "") if path.endswith("README.md") else "")
        faults = []
        if check(scratch):
            faults.append(f"self-test: the sample tree fails: {check(scratch)}")

        added = os.path.join(scratch, "platform/odbc/src/left_out.cpp")
        open(added, "w").close()
        expected = ["platform/odbc/src/left_out.cpp: named nowhere in platform/README.md "
                    "(name it there, e.g. as odbc/src/left_out.cpp)"]
        if check(scratch) != expected:
            faults.append(f"self-test: a file added gives {check(scratch)}")
        os.remove(added)

        for removed, expected in (
                ("engine/schema/application.sql", ["engine/README.md:1: names schema/application.sql, which "
                                                   "matches no file"]),
                ("gui/main/tests/pickers_test.cpp", ["gui/README.md:7: names the test pickers_test, which is no "
                                                     "file under a tests/ folder of gui/"]),
                ("gui/common/system/dlg_a.cpp", ["gui/README.md:3: names dlg_*.*, which matches no file "
                                                 "(looked for in gui/common/system/ too)"])):
            os.remove(os.path.join(scratch, removed))
            if check(scratch) != expected:
                faults.append(f"self-test: {removed} removed gives {check(scratch)}")
            open(os.path.join(scratch, removed), "w").close()
        return faults
    finally:
        shutil.rmtree(scratch)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("--self-test", action="store_true")
    arguments = parser.parse_args()
    faults = self_test() if arguments.self_test else check(arguments.root)
    if faults:
        print("check_maps: the maps do not say what is so:", file=sys.stderr)
        for fault in faults:
            print(fault, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
