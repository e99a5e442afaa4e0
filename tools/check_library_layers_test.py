#!/usr/bin/env python3
"""The layering check finds each kind of breach in a small graph, and passes a sound one.

Given the graph the build writes and the tree's layers files (check_library_layers_test.py GRAPH LAYERS...), it
also shows that each file catches a deliberate upward link made in a copy of that graph."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_library_layers as layers  # noqa: E402

LAYERS = """
0 core_a core_b
1 apart medium_x medium_y
2 house
"""

SOUND = {
    "house": ["medium_x", "medium_y", "outside"],
    "medium_x": ["core_a", "core_b"],
    "medium_y": ["core_a"],
    "core_a": ["outside"],
    "core_b": [],
    "outside": [],
}


class LibraryLayersTest(unittest.TestCase):
    def check(self, graph):
        with tempfile.TemporaryDirectory() as d:
            with open(os.path.join(d, "layers"), "w") as f:
                f.write(LAYERS)
            ranks, apart = layers.read_layers(os.path.join(d, "layers"))
        return layers.breaches(graph, ranks, apart)

    def test_each_breach_is_named(self):
        cases = [
            ("sound", {}, []),
            ("medium to medium", {"medium_x": ["core_a", "medium_y"]}, ["medium to medium: medium_x links medium_y"]),
            ("core to medium", {"core_b": ["medium_y"]}, ["upward: core_b links medium_y"]),
            ("medium to house", {"medium_y": ["house"]}, ["cycle: house -> medium_y -> house",
                                                          "upward: medium_y links house"]),
            ("cycle outside the house", {"outside": ["core_a"]}, ["cycle: core_a -> outside -> core_a"]),
            ("cores side by side", {"core_a": ["core_b"]}, []),
        ]
        for name, change, expected in cases:
            with self.subTest(name):
                graph = {k: list(v) for k, v in SOUND.items()}
                graph.update(change)
                self.assertEqual(self.check(graph), expected)

    def test_patterns_rank_what_no_name_ranks(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "layers")
            with open(path, "w") as f:
                f.write("0 low_*\n1 high_* low_special\n2 apart top_*\n")
            ranks, apart = layers.read_layers(path)
        graph = {"low_a": [], "low_special": ["high_b"], "high_b": [], "top_x": ["high_b"], "top_y": [],
                 "other": ["top_x"]}
        self.assertEqual(layers.breaches(graph, ranks, apart), [])
        cases = [
            ("pattern below links pattern above", {"low_a": ["high_b"]}, ["upward: low_a links high_b"]),
            ("a name outranks its pattern", {"low_a": ["low_special"]}, ["upward: low_a links low_special"]),
            ("apart by pattern", {"top_y": ["top_x"]}, ["medium to medium: top_y links top_x"]),
        ]
        for name, change, expected in cases:
            with self.subTest(name):
                changed = {k: list(v) for k, v in graph.items()}
                changed.update(change)
                self.assertEqual(layers.breaches(changed, ranks, apart), expected)

    def test_the_trees_layers_catch_an_upward_link(self):
        if not TREE:
            self.skipTest("no graph given")
        graph = layers.read_graph(TREE[0])
        for path in TREE[1:]:
            with self.subTest(path):
                ranks, apart = layers.read_layers(path)
                self.assertEqual(layers.breaches(graph, ranks, apart), [])
                resolved, _ = layers.resolve(graph, ranks, apart)
                lowest = min(resolved, key=lambda name: (resolved[name], name))
                highest = max(resolved, key=lambda name: (resolved[name], name))
                self.assertLess(resolved[lowest], resolved[highest])
                copy = {k: list(v) for k, v in graph.items()}
                copy[lowest].append(highest)
                self.assertIn(f"upward: {lowest} links {highest}", layers.breaches(copy, ranks, apart))

    def test_reads_the_files_the_build_writes(self):
        with tempfile.TemporaryDirectory() as d:
            graph = os.path.join(d, "graph")
            with open(graph, "w") as f:
                f.write("# comment\nhouse: medium_x\nmedium_x: core_a\ncore_a:\n")
            self.assertEqual(layers.read_graph(graph), {"house": ["medium_x"], "medium_x": ["core_a"], "core_a": []})


TREE = sys.argv[1:]

if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
