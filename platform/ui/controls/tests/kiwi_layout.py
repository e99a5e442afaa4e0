"""Solves a view tree's layout records with kiwisolver and prints the placed views' frames as JSON.

The records are read from the file named by the first argument: views (id, parent, whether the frame is
their own, frame, bounds origin, intrinsic size, hugging and compression per axis) and constraints (holder,
items, attributes, relation, multiplier, constant, priority). Frames the views keep are numbers here;
placed views get four variables each. Attributes are compared in the holder's coordinates: bounds origins
count, transforms do not.
"""
import json
import sys

import kiwisolver as kiwi

records = json.load(open(sys.argv[1]))
views = {v["id"]: v for v in records["views"]}
solver = kiwi.Solver()
frames = {}
for v in records["views"]:
    if v["translates"]:
        frames[v["id"]] = tuple(v["frame"])
    else:
        n = str(v["id"])
        frames[v["id"]] = tuple(kiwi.Variable(k + n) for k in ("x", "y", "w", "h"))


def strength(priority):
    return "required" if priority >= 1000 else max(priority, 0.0)


def origin_in(view_id, holder_id, horizontal):
    """The view's left (or top) edge in the holder's coordinates."""
    i = 0 if horizontal else 1
    if view_id == holder_id:
        return views[view_id]["origin"][i]
    edge = frames[view_id][i]
    p = views[view_id]["parent"]
    while p != holder_id:
        edge = edge + frames[p][i] - views[p]["origin"][i]
        p = views[p]["parent"]
    return edge


def attribute(view_id, name, holder_id):
    horizontal = name in ("left", "right", "leading", "trailing", "width", "centerX")
    size = frames[view_id][2 if horizontal else 3]
    if name in ("width", "height"):
        return size
    edge = origin_in(view_id, holder_id, horizontal)
    if name in ("right", "trailing", "bottom"):
        return edge + size
    if name in ("centerX", "centerY"):
        return edge + size * 0.5
    return edge


for c in records["constraints"]:
    lhs = attribute(c["first"], c["firstAttribute"], c["holder"])
    rhs = c["constant"]
    if c["second"] is not None:
        rhs = attribute(c["second"], c["secondAttribute"], c["holder"]) * c["multiplier"] + c["constant"]
    if c["relation"] == "==":
        cn = lhs == rhs
    elif c["relation"] == "<=":
        cn = lhs <= rhs
    else:
        cn = lhs >= rhs
    solver.addConstraint(cn | strength(c["priority"]))

for v in records["views"]:
    if v["translates"]:
        continue
    for axis in (0, 1):
        length = v["intrinsic"][axis]
        if length < 0:
            continue
        size = frames[v["id"]][2 + axis]
        solver.addConstraint((size <= length) | strength(v["hugging"][axis]))
        solver.addConstraint((size >= length) | strength(v["compression"][axis]))

solver.updateVariables()
out = {}
for v in records["views"]:
    if not v["translates"]:
        out[str(v["id"])] = [var.value() for var in frames[v["id"]]]
print(json.dumps(out))
