#!/usr/bin/env python3
"""Shows the dependency cycles among the program's own modules and folders.

A module is a source file with its header (view/painter_win.cpp with view/painter_win.h). Two graphs are
read: the includes between the sources, and, when a build folder is given, the calls between the object
files (the symbols one object uses that another defines, read with nm). A cycle in either graph is printed
as the set of modules or folders that reach each other. With --check the exit status is 1 when any cycle
exists. It needs no network and nothing beyond Python and binutils.

A nested folder (import/containers) is one layer inside its parent folder: the parent's own modules and
the nested folder taken as one node have no cycle, so each of the parent's modules sits wholly below or
wholly above it. Towards the other folders it counts as part of its parent.

    tools/layers.py                       # the include graph of the sources
    tools/layers.py --objects build/win32 # and the call graph of a built tree (all of it, and the core's)
    tools/layers.py --check ...           # fail on any cycle
    tools/layers.py --levels ...          # and each folder's modules by layer, bottom first
"""
import argparse
import os
import re
import subprocess
import sys

FOLDERS = ("app", "import", "import/containers", "settings", "view", "base")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
NM_LINE = re.compile(r"^\s*(?:[0-9a-fA-F]+\s+)?([A-Za-z])\s+(.+)$")


def module_of(path):
    """view/painter_win.cpp and view/painter_win.h are one module: view/painter_win."""
    return os.path.splitext(path)[0]


def folder_of(module):
    """The folder a module is in: import/loader is in import, import/containers/zip in import/containers."""
    return module.rsplit("/", 1)[0] if "/" in module else ""


def top_folder_of(module):
    return module.split("/", 1)[0]


def unit_in(module, folder):
    """What a module is within `folder`: itself when it is one of the folder's own modules, the nested
    folder when it is inside one (import/containers for import/containers/zip in import), else None."""
    own = folder_of(module)
    if own == folder:
        return module
    if own.startswith(folder + "/"):
        return folder + "/" + own[len(folder) + 1:].split("/", 1)[0]
    return None


def nested_folders():
    return [folder for folder in FOLDERS if "/" in folder]


def sources(top):
    for folder in FOLDERS:
        for name in sorted(os.listdir(os.path.join(top, folder))):
            if name.endswith((".cpp", ".h", ".inc")):
                yield f"{folder}/{name}"


def include_graph(top):
    graph = {}
    for path in sources(top):
        with open(os.path.join(top, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        node = module_of(path)
        graph.setdefault(node, set())
        for target in INCLUDE.findall(text):
            if folder_of(target) in FOLDERS and module_of(target) != node:
                graph[node].add(module_of(target))
    return graph


def nm_symbols(obj):
    out = subprocess.run(["nm", "-C", "--no-sort", obj], capture_output=True, text=True).stdout
    defined, used = set(), set()
    for line in out.splitlines():
        # "ADDRESS TYPE NAME", or "TYPE NAME" for an undefined symbol; a demangled name holds spaces.
        match = NM_LINE.match(line)
        if not match:
            continue
        kind, name = match.group(1), match.group(2)
        if kind == "U":
            used.add(name)
        elif kind in ("T", "D", "B", "R"):
            defined.add(name)
    return defined, used


def call_graph(build, top):
    """Which module's object uses a symbol that another module's object defines. An object whose source
    is gone (a module moved or removed since that tree was built) is passed over."""
    objects = {}
    for root, _, files in os.walk(build):
        for name in files:
            if not name.endswith((".cpp.obj", ".cpp.o")):
                continue
            full = os.path.join(root, name)
            rel = full.replace(os.sep, "/")
            for folder in FOLDERS:
                marker = f"/{folder}/"
                if marker in rel and ("tevrano_core.dir" in rel or "tevrano_shell.dir" in rel or
                                      "tevrano.dir" in rel):
                    module = folder + "/" + rel.split(marker, 1)[1][: -len(".obj" if name.endswith(".obj") else ".o")]
                    if os.path.exists(os.path.join(top, module)):
                        objects[module_of(module)] = full
                    break
    defines, uses = {}, {}
    for module, obj in objects.items():
        defines[module], uses[module] = nm_symbols(obj)
    owner = {}
    for module, symbols in defines.items():
        for symbol in symbols:
            owner.setdefault(symbol, module)
    graph = {module: set() for module in objects}
    for module, symbols in uses.items():
        for symbol in symbols:
            target = owner.get(symbol)
            if target and target != module:
                graph[module].add(target)
    return graph


def strongly_connected(graph):
    """Tarjan's algorithm, written as a loop; returns the components of more than one node."""
    index, low, on_stack, stack, result = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph.get(start, ()))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph.get(child, ())))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    result.append(sorted(component))
    return result


def folder_graph(graph):
    """The graph among the top folders (a nested folder counts as part of its parent)."""
    folders = {}
    for node, targets in graph.items():
        folders.setdefault(top_folder_of(node), set())
        for target in targets:
            if top_folder_of(target) != top_folder_of(node):
                folders[top_folder_of(node)].add(top_folder_of(target))
    return folders


def units_graph(graph, folder):
    """The graph inside `folder` among its own modules and its nested folders, each nested folder one
    node."""
    units = {}
    for node, targets in graph.items():
        unit = unit_in(node, folder)
        if unit is None:
            continue
        units.setdefault(unit, set())
        for target in targets:
            other = unit_in(target, folder)
            if other is not None and other != unit:
                units[unit].add(other)
    return units


def print_edges(graph, cycle, place):
    for node, targets in sorted(graph.items()):
        for target in sorted(targets):
            a, b = place(node), place(target)
            if a in cycle and b in cycle and a != b:
                print(f"    {node} -> {target}")


def core_of(graph):
    """The graph among the core modules alone (no _win in their names)."""
    return {node: {t for t in targets if not t.endswith("_win")}
            for node, targets in graph.items() if not node.endswith("_win")}


def report(title, graph):
    cycles = strongly_connected(graph)
    folder_cycles = [(cycle, top_folder_of) for cycle in strongly_connected(folder_graph(graph))]
    for parent in sorted({nested.rsplit("/", 1)[0] for nested in nested_folders()}):
        place = lambda module, parent=parent: unit_in(module, parent)  # noqa: E731
        folder_cycles += [(cycle, place) for cycle in strongly_connected(units_graph(graph, parent))]
    print(f"{title}: {len(graph)} modules, {len(cycles)} module cycles, {len(folder_cycles)} folder cycles")
    for cycle in cycles:
        print("  modules: " + " <-> ".join(cycle))
    for cycle, place in folder_cycles:
        print("  folders: " + " <-> ".join(cycle))
        print_edges(graph, cycle, place)
    return len(cycles) + len(folder_cycles)


def levels(graph, folder):
    """Each unit's layer within `folder` (its own modules, and each nested folder as one): 0 when it uses
    no other unit of the folder, else one above the highest it uses. Only meaningful without cycles."""
    units = units_graph(graph, folder)
    level = {}

    def of(node, seen=()):
        if node in level:
            return level[node]
        inner = [t for t in units.get(node, ()) if t not in seen]
        level[node] = 1 + max((of(t, seen + (node,)) for t in inner), default=-1)
        return level[node]

    for node in units:
        of(node)
    return level


def print_levels(graph):
    for folder in FOLDERS:
        print(f"{folder}:")
        level = levels(graph, folder)
        for n in range(max(level.values(), default=-1) + 1):
            row = sorted(m[len(folder) + 1:] + ("/" if m in FOLDERS else "") for m in level if level[m] == n)
            print(f"  {n}: " + " ".join(row))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--objects", help="a built tree whose object files give the call graph")
    parser.add_argument("--check", action="store_true", help="exit 1 when any cycle exists")
    parser.add_argument("--levels", action="store_true",
                        help="print each folder's modules by layer (includes and calls together)")
    args = parser.parse_args()
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    includes = include_graph(top)
    found = report("includes", includes)
    found += report("core includes", core_of(includes))
    if args.objects:
        calls = call_graph(args.objects, top)
        found += report("calls", calls)
        found += report("core calls", core_of(calls))
    if args.levels:
        union = {node: set(targets) for node, targets in includes.items()}
        if args.objects:
            for node, targets in calls.items():
                union.setdefault(node, set()).update(targets)
        print_levels(union)
    return 1 if args.check and found else 0


if __name__ == "__main__":
    sys.exit(main())
