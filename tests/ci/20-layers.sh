#!/usr/bin/env bash
# The layers of src/ in one direction, as the README's layout states them: every #include of a
# file of src/ names a header of its own folder or of a layer below it, core's machinery never
# includes a header of its run-state layer, no two front ends include each other, and no units
# (a header with its source) of the core and varnex-cli include each other in a cycle. (The
# windows are left out of the last: each window and its UI port call each other.)
set -euo pipefail
cd "$(dirname "$0")/../.."
python3 - <<'PY'
import collections
import pathlib
import re
import sys

# The run-state layer of core; every other unit of core is its text and I/O machinery.
CORE_STATE = {"run_state", "window_values", "window_design", "ui_port", "outcome", "clock",
              "repaint_pacer"}
# Lower layers first; the front ends share the top layer and do not include each other.
RANK = {"port": 0, "core-io": 1, "core-state": 2, "label": 3, "detail": 4, "taxil": 5,
        "app": 6, "win": 6, "cli": 6}


def layer(folder, unit):
    if folder == "core":
        return "core-state" if unit in CORE_STATE else "core-io"
    return folder


faults = []
graph = collections.defaultdict(set)
for path in sorted(pathlib.Path("src").glob("*/*")):
    if path.suffix not in (".h", ".cpp"):
        continue
    folder, unit = path.parent.name, path.stem
    here = layer(folder, unit)
    for number, line in enumerate(path.read_text().splitlines(), 1):
        found = re.match(r'#include "([a-z]+)/([a-z_0-9]+)\.h"', line)
        if not found:
            continue
        there = layer(found.group(1), found.group(2))
        if there not in RANK:
            continue
        if folder not in ("app", "win"):
            graph[(folder, unit)].add((found.group(1), found.group(2)))
        if here == there:
            continue
        if RANK[there] > RANK[here] or (RANK[there] == RANK[here] and RANK[here] == 6):
            faults.append(f"{path}:{number}: {here} includes {there}: {line.strip()}")

# Cycles among units (Tarjan's strongly connected components).
index, low, stack, on_stack, cycles = {}, {}, [], set(), []


def visit(v):
    index[v] = low[v] = len(index)
    stack.append(v)
    on_stack.add(v)
    for w in graph[v]:
        if w not in index:
            visit(w)
            low[v] = min(low[v], low[w])
        elif w in on_stack:
            low[v] = min(low[v], index[w])
    if low[v] == index[v]:
        component = []
        while True:
            w = stack.pop()
            on_stack.discard(w)
            component.append(w)
            if w == v:
                break
        if len(component) > 1:
            cycles.append(sorted("/".join(u) for u in component))


sys.setrecursionlimit(10000)
for v in list(graph):
    if v not in index:
        visit(v)
faults += ["units that include each other: " + ", ".join(c) for c in cycles]
for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
PY
echo "layers: in one direction, no cycle"
