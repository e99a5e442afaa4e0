#pragma once

// The start of a python script that reads one of our saved theme lists with plistlib: `root` is the file (its
// path in argv[1]) and `archived(node)` yields every archived object below a node, each a dict with its class
// under "$class" and its keys under "$fields", in the order they were written.
inline constexpr const char* kTintaraArchiveReader = R"PY(
import plistlib, sys
root = plistlib.load(open(sys.argv[1], 'rb'))
def archived(node):
    if isinstance(node, dict):
        if isinstance(node.get('$class'), str):
            yield node
        for value in node.values():
            yield from archived(value)
    elif isinstance(node, list):
        for value in node:
            yield from archived(value)
)PY";
