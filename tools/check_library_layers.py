#!/usr/bin/env python3
"""Checks the library graph the build writes (one line a library: "name: dep dep ...", direct links only).

- The graph has no cycle.
- No library links one of a higher layer (a layers file ranks the libraries of a house, such as
  engine/operators/LAYERS.txt: its cores, its media, the registration on top, or the whole tree's, LAYERS.txt,
  whose names are patterns such as "engine_*"); unranked libraries are not compared.
- No medium links another medium (the libraries of one rank that the house marks "apart").

Prints every breach and exits 1 when there is one.
"""
import fnmatch
import sys


def read_graph(path):
    graph = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            name, _, deps = line.partition(":")
            graph[name.strip()] = [d for d in deps.split() if d]
    return graph


def read_layers(path):
    """Lines "RANK [apart] library...": a higher rank sits above; "apart" libraries never link each other.
    A name may be a shell pattern ("model_*"), which ranks every library it matches that no name ranks itself."""
    ranks, apart = {}, set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            words = line.split("#", 1)[0].split()
            if not words:
                continue
            rank = int(words[0])
            names = words[1:]
            if names and names[0] == "apart":
                names = names[1:]
                apart.update(names)
            for name in names:
                ranks[name] = rank
    return ranks, apart


def find_cycle(graph):
    state, stack = {}, []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for dep in graph.get(node, []):
            if dep not in graph:
                continue
            if state.get(dep) == 1:
                return stack[stack.index(dep):] + [dep]
            if dep not in state:
                found = visit(dep)
                if found:
                    return found
        stack.pop()
        state[node] = 2
        return None

    sys.setrecursionlimit(100000)
    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def is_pattern(name):
    return any(c in name for c in "*?[")


def resolve(graph, ranks, apart):
    """The ranks and the apart set for the graph's libraries, patterns expanded (exact names first, then the
    first pattern listed that matches)."""
    resolved = {name: rank for name, rank in ranks.items() if not is_pattern(name)}
    resolved_apart = {name for name in apart if not is_pattern(name)}
    patterns = [name for name in ranks if is_pattern(name)]
    for library in graph:
        if library in resolved:
            continue
        for pattern in patterns:
            if fnmatch.fnmatchcase(library, pattern):
                resolved[library] = ranks[pattern]
                if pattern in apart:
                    resolved_apart.add(library)
                break
    return resolved, resolved_apart


def breaches(graph, ranks, apart):
    found = []
    ranks, apart = resolve(graph, ranks, apart)
    cycle = find_cycle(graph)
    if cycle:
        found.append("cycle: " + " -> ".join(cycle))
    for name in sorted(graph):
        for dep in graph[name]:
            if name in ranks and dep in ranks:
                if ranks[dep] > ranks[name]:
                    found.append(f"upward: {name} links {dep}")
                elif name in apart and dep in apart and ranks[dep] == ranks[name]:
                    found.append(f"medium to medium: {name} links {dep}")
    return found


def main():
    if len(sys.argv) != 3:
        print("usage: check_library_layers.py GRAPH LAYERS", file=sys.stderr)
        return 2
    graph = read_graph(sys.argv[1])
    ranks, apart = read_layers(sys.argv[2])
    missing = sorted(name for name in ranks
                     if not (any(fnmatch.fnmatchcase(library, name) for library in graph) if is_pattern(name)
                             else name in graph))
    found = breaches(graph, ranks, apart)
    found += [f"missing: {name} is listed but has no target" for name in missing]
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
