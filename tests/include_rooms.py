#!/usr/bin/env python3
"""Checks the #include lines of the project's sources against its rooms.

The engine's rooms read in the order the data flows, each including only
rooms before it (and itself):

    public (include/alembra) → support → numbers → text → gas → elements →
    grammar → compounds → amounts → query → selftest → session → api

The public headers include nothing but each other. Every other room is a
front end (io, console, batch, sqlite, web, ...) and sees the engine only
through the public headers: it includes only the public headers, io, and its
own room. No chain of includes between files comes back to where it started.

    include_rooms.py SOURCE_DIR    checks the tree, listing every fault
    include_rooms.py --self-test   checks the checker on small trees of its own
"""

import os
import re
import sys
import tempfile

CORE_ORDER = [
    "public", "support", "numbers", "text", "gas", "elements", "grammar",
    "compounds", "amounts", "query", "selftest", "session", "api",
]
# What a front end, any room outside the engine's order, may include besides
# its own room.
FRONT_END_SEES = {"public", "io"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.MULTILINE)
SOURCE_SUFFIXES = (".hpp", ".cpp", ".h", ".c")


def room_of(rel):
    """The room of a file, by its path from the top of the tree; None for
    files outside the rooms (tests, fuzz targets, benchmarks)."""
    parts = rel.split("/")
    if parts[0] == "include" and len(parts) > 2 and parts[1] == "alembra":
        return "public"
    if parts[0] == "src" and len(parts) > 2:
        return parts[1]
    if parts[0] == "web":
        return "web"
    return None


def may_include(source, target):
    if source == target:
        return True
    if source not in CORE_ORDER:
        return target in FRONT_END_SEES
    return target in CORE_ORDER and CORE_ORDER.index(target) < CORE_ORDER.index(source)


def project_files(root):
    for top in ("include", "src", "web"):
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                if name.endswith(SOURCE_SUFFIXES):
                    path = os.path.join(folder, name)
                    yield os.path.relpath(path, root).replace(os.sep, "/")


def resolve(root, including, kind, name):
    """The file an include names, from the top of the tree: beside the
    including file (quoted form only), then under src/ and include/. The
    configured version header counts as the public header it becomes. None
    for a header from outside the project."""
    candidates = []
    if kind == '"':
        candidates.append(os.path.normpath(os.path.join(os.path.dirname(including), name)))
    candidates += ["src/" + name, "include/" + name]
    for c in candidates:
        if os.path.isfile(os.path.join(root, c)):
            return c.replace(os.sep, "/")
    if name == "alembra/version.hpp":
        return "include/alembra/version.hpp"
    return None


def check(root):
    """Every fault in the tree, as lines of text."""
    faults = []
    graph = {}
    for rel in project_files(root):
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            text = f.read()
        room = room_of(rel)
        edges = graph.setdefault(rel, [])
        for kind, name in INCLUDE.findall(text):
            target = resolve(root, rel, kind, name)
            if target is None:
                if kind == '"':
                    faults.append(f"{rel}: includes \"{name}\", which is no file of the project")
                continue
            edges.append(target)
            target_room = room_of(target)
            if not may_include(room, target_room):
                faults.append(f"{rel}: room {room} includes {target} of room {target_room}")
    faults += cycles(graph)
    return faults


def cycles(graph):
    """A line for each include cycle found, naming its files in order."""
    found = []
    state = {}  # absent: unvisited; 1: on the path; 2: done
    path = []

    def visit(node):
        state[node] = 1
        path.append(node)
        for nxt in graph.get(node, []):
            if state.get(nxt) == 1:
                loop = path[path.index(nxt):] + [nxt]
                found.append("include cycle: " + " -> ".join(loop))
            elif nxt not in state:
                visit(nxt)
        path.pop()
        state[node] = 2

    for node in sorted(graph):
        if node not in state:
            visit(node)
    return found


def self_test():
    """Small trees with one fault each (and one with none): the checker must
    report exactly the fault that each holds."""
    cases = [
        ("a clean tree", {
            "include/alembra/alembra.hpp": '#include "alembra/version.hpp"\n#include <string>\n',
            "src/numbers/number.hpp": "#include <cstdint>\n",
            "src/query/query.cpp": '#include "numbers/number.hpp"\n#include "alembra/alembra.hpp"\n',
            "src/console/main.cpp": '#include <alembra/alembra.hpp>\n#include "io/reader.hpp"\n',
            "src/io/reader.hpp": "",
        }, []),
        ("a lower room including a higher one", {
            "src/numbers/number.cpp": '#include "query/query.hpp"\n',
            "src/query/query.hpp": "",
        }, ["src/numbers/number.cpp: room numbers includes src/query/query.hpp of room query"]),
        ("a front end including an internal header", {
            "src/console/console.cpp": '  #  include <numbers/number.hpp>\n',
            "src/numbers/number.hpp": "",
        }, ["src/console/console.cpp: room console includes src/numbers/number.hpp of room numbers"]),
        ("sibling front ends", {
            "src/batch/main.cpp": '#include "console/output.hpp"\n',
            "src/console/output.hpp": "",
        }, ["src/batch/main.cpp: room batch includes src/console/output.hpp of room console"]),
        ("a public header reaching inside", {
            "include/alembra/alembra.hpp": '#include "numbers/number.hpp"\n',
            "src/numbers/number.hpp": "",
        }, ["include/alembra/alembra.hpp: room public includes src/numbers/number.hpp of room numbers"]),
        ("an include cycle inside a room", {
            "src/text/a.hpp": '#include "text/b.hpp"\n',
            "src/text/b.hpp": '#include "a.hpp"\n',
        }, ["include cycle: src/text/a.hpp -> src/text/b.hpp -> src/text/a.hpp"]),
        ("a stale include", {
            "src/gas/gas.cpp": '#include "gas/gone.hpp"\n',
        }, ['src/gas/gas.cpp: includes "gas/gone.hpp", which is no file of the project']),
    ]
    failed = 0
    for title, files, expected in cases:
        with tempfile.TemporaryDirectory() as root:
            for rel, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
                with open(os.path.join(root, rel), "w", encoding="utf-8") as f:
                    f.write(text)
            got = check(root)
        if got != expected:
            failed += 1
            print(f"{title}: expected {expected}, got {got}")
    print(f"{len(cases) - failed} passed, {failed} failed")
    return failed == 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return 0 if self_test() else 1
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[-2].strip())
        return 2
    faults = check(argv[1])
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print("every include points to a room before its own, and none forms a cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
