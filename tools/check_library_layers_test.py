#!/usr/bin/env python3
"""The layering check finds each kind of breach in a small graph, and passes a sound one."""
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

    def test_reads_the_files_the_build_writes(self):
        with tempfile.TemporaryDirectory() as d:
            graph = os.path.join(d, "graph")
            with open(graph, "w") as f:
                f.write("# comment\nhouse: medium_x\nmedium_x: core_a\ncore_a:\n")
            self.assertEqual(layers.read_graph(graph), {"house": ["medium_x"], "medium_x": ["core_a"], "core_a": []})


if __name__ == "__main__":
    unittest.main()
